// The main window's side of the profiles: applying one, its option lists,
// the Output Size column, and the settings file.
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <algorithm>

#include "app/fm_main.h"
#include "convert/encoder_output.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/program_info.h"
#include "profiles/choices.h"
#include "profiles/estimate.h"
#include "profiles/picker.h"
#include "profiles/profile_setup.h"
#include "profiles/profile_table.h"
#include "profiles/settings_file.h"
#include "ui/eliding_combo.h"
#include "ui/main_anchors.h"

namespace fp {

namespace {

void Show(QComboBox* box, const TOptionList& list) {
  RefillSilently(box, list.entries, list.selected);
  box->setEnabled(list.enabled);
}

}  // namespace

std::string TFmMain::ProfileIni() const {
  return ProfileSettingsFileName(state.exe_name);
}

std::string TFmMain::CurrentExtension() const {
  return ProfileExtension(display_name);
}

void TFmMain::SetDisplayName(int n) {
  if (const char* name = ProfileDisplayName(n)) display_name = name;
  held.SetProfileText(QString::fromStdString(display_name));
}

void TFmMain::ShowLists() {
  Show(cb_size, lists.size);
  Show(cb_videobitrate, lists.video);
  Show(cb_audiobitrate, lists.audio);
  Show(cb_channel, lists.channel);
}

void TFmMain::ReadListChoices() {
  lists.size.selected = cb_size->currentIndex();
  lists.video.selected = cb_videobitrate->currentIndex();
  lists.audio.selected = cb_audiobitrate->currentIndex();
  lists.channel.selected = cb_channel->currentIndex();
}

bool TFmMain::ApplyProfile(int n) {
  state.selected_profile = n;
  SetCategoryIcon();
  SetDisplayName(n);
  ReadListChoices();
  if (!SaveChoices(state.applied_profile, ProfileIni(), lists)) WarnSaveFailed(ProfileIni());
  try {
    LoadProfile(services_.program_folder.toStdString() + "/profiles.qel", n, CurrentExtension(),
                state.FileMode(), ProfileIni(), lists, rate_slots, job.format_opt);
  } catch (const TCatalogueError& error) {
    services_.dialogs.Error(this, "", error.what());
    return false;
  }
  state.applied_profile = n;
  ShowLists();
  RefreshOutputSize();
  return true;
}

int TFmMain::BitrateEstimateOf(int row) const {
  // The profile the lists belong to, never the entry under the pointer.
  const TEstimateInput input{state.applied_profile, CurrentExtension(), state.FileMode(), &lists,
                             &rate_slots};
  return BitrateEstimate(input, queue.Item(row).source);
}

void TFmMain::RefreshOutputSize() {
  for (int row = 0; row < queue.Count(); ++row)
    if (!RefreshOutputSize(row)) return;
}

bool TFmMain::RefreshOutputSize(int row) {
  const char point = QLocale::system().decimalPoint().at(0).toLatin1();
  try {
    const std::string text =
        OutputSizeText(BitrateEstimateOf(row), queue.Item(row).source.duration, point);
    queue.Edit(row).estimate = text;
    queue.Changed(row);
    return true;
  } catch (const TNumberError& error) {
    services_.dialogs.Error(this, "", error.what());
    return false;
  }
}

void TFmMain::cb_sizeChange() {
  ReadListChoices();
  RefreshOutputSize();
}

void TFmMain::cb_videobitrateChange() {
  ReadListChoices();
  RefreshOutputSize();
}

void TFmMain::cb_audiobitrateChange() {
  ReadListChoices();
  RefreshOutputSize();
}

void TFmMain::LoadSettings() {
  const TSettings settings = ReadSettings(state.exe_name, DefaultOutputFolder());
  video_page = settings.video_page;
  audio_page = settings.audio_page;
  formats_page = settings.formats_page;
  keep_shape = settings.keep_shape;
  deinterlace = settings.deinterlace;
  crop = settings.crop;
  SetPreviewDeinterlace(deinterlace);
  keep_location = settings.keep_location;
  jobs_at_once = settings.jobs_at_once;
  RestoreWindowSize(settings);
  state.output_folder = settings.output_folder;
  ed_output->setText(PathText(settings.output_folder));
  state.selected_category = settings.category;
  state.selected_profile = settings.profile;
  // On a failure (shown) the after-finish action keeps its start value.
  if (!ApplyProfile(settings.profile)) return;
  state.finish_action = ReadFinishAction(state.exe_name);
}

void TFmMain::SaveSettings() {
  // What is stored is what was chosen: an open picker gives back the entry
  // under the pointer first.
  picker_->Close();
  // The current profile's choices survive the run too.
  ReadListChoices();
  const bool choices_saved = SaveChoices(state.applied_profile, ProfileIni(), lists);
  TSettings settings;
  settings.output_folder = state.output_folder;
  settings.profile = state.selected_profile;
  settings.category = state.selected_category;
  settings.finish_action = state.finish_action;
  settings.video_page = video_page;
  settings.audio_page = audio_page;
  settings.formats_page = formats_page;
  settings.keep_shape = keep_shape;
  settings.deinterlace = deinterlace;
  settings.crop = crop;
  settings.keep_location = keep_location;
  settings.jobs_at_once = std::clamp(jobs_at_once, 1, ProcessorCores());
  // The size to come back to from maximised, not the screen's.
  const QSize normal = isMaximized() ? normalGeometry().size() : size();
  settings.window_width = normal.width();
  settings.window_height = normal.height();
  settings.window_maximized = isMaximized();
  if (!WriteSettings(state.exe_name, settings))
    WarnSaveFailed(SettingsFileName(state.exe_name));
  else if (!choices_saved)
    WarnSaveFailed(ProfileIni());
}

// A kept size below the least is taken up to it; one larger than this
// screen's free room, or a place off it, is fitted to it.
void TFmMain::RestoreWindowSize(const TSettings& settings) {
  if (settings.window_width > 0 && settings.window_height > 0)
    resize(QSize(settings.window_width, settings.window_height).expandedTo(minimumSize()));
  if (const QScreen* shown_on = screen()) {
    const QSize margins = frameGeometry().size() - geometry().size();
    const QRect frame(frameGeometry().topLeft(), size() + margins);
    const QRect fitted =
        layout::FitToRoom(frame, shown_on->availableGeometry(), minimumSize() + margins);
    if (fitted.size() != frame.size()) resize(fitted.size() - margins);
    if (fitted.topLeft() != frame.topLeft()) move(fitted.topLeft());
  }
  if (settings.window_maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TFmMain::WarnSaveFailed(const std::string& file_name) {
  // Once a run: a folder that refuses one save refuses the next ones too.
  if (save_warned_) return;
  save_warned_ = true;
  services_.dialogs.Warning(this, "", SaveFailedText(IniPath(file_name)));
}

}  // namespace fp
