// Every command of the skin and of the popup menus, with its guards.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyle>

#include "app/fm_main.h"
#include "platform/paths.h"
#include "ui/deferred_icon.h"
#include "ui/fm_about.h"
#include "ui/fm_set.h"
#include "ui/help_icon.h"
#include "ui/hint_line.h"
#include "ui/web_pages.h"

namespace fp {

// Each guard names one state under which a command is refused; Refused turns the guard that holds
// into a warning for the user.
enum class TGuard { kPlaying, kConverting, kChapterView, kAdding };

// One command, as named by a skin object or a popup menu item, with the guards that can refuse it
// and the member function it runs.
struct TFmMain::TRoute {
  const char* name;
  std::vector<TGuard> guards;  // checked in this order
  // Null only for "profiles", which RunCommand sends to OpenPicker on the applied profile instead.
  void (TFmMain::*operation)();
};

// Built once, on the first call, and shared by RunCommand and RefusedLike; both look names up in
// order, so only the first entry with a given name is ever used.
const std::vector<TFmMain::TRoute>& TFmMain::Routes() {
  using G = TGuard;
  static const std::vector<TRoute> routes = {
      {"profiles", {G::kConverting}, nullptr},  // opens the picker on the applied profile
      {"openfiles", {G::kConverting, G::kAdding}, &TFmMain::AddFiles},
      {"chapter", {G::kPlaying, G::kConverting}, &TFmMain::SwitchView},
      {"ifoopen", {G::kConverting, G::kPlaying}, &TFmMain::AddIfo},
      {"dvdopen", {G::kConverting, G::kPlaying}, &TFmMain::AddDvd},
      {"openfolder", {G::kConverting, G::kAdding}, &TFmMain::AddFolder},
      {"converter", {G::kPlaying, G::kConverting}, &TFmMain::StartQueue},
      {"remove", {G::kPlaying, G::kConverting, G::kAdding}, &TFmMain::RemoveItems},
      {"clear", {G::kPlaying, G::kConverting, G::kAdding}, &TFmMain::ClearItems},
      {"stopconverter", {}, &TFmMain::StopQueue},
      {"browse", {}, &TFmMain::ChooseOutputFolder},
      {"open", {}, &TFmMain::OpenOutputFolder},
      {"help", {}, &TFmMain::PopUpHelp},
      {"file", {}, &TFmMain::PopUpFile},
      {"dvdfile", {}, &TFmMain::PopUpDvd},
      {"play", {G::kConverting}, &TFmMain::PlayPreview},
      {"stopplay", {}, &TFmMain::StopPlay},
      {"pause", {}, &TFmMain::PausePlay},
      {"settings", {}, &TFmMain::ShowSettings},
      {"cutter", {G::kPlaying, G::kConverting, G::kChapterView}, &TFmMain::Cutter},
  };
  return routes;
}

// Walks the guards in their listed order and shows only the first warning that applies; "remove"
// while both playing and converting warns "Please first stop play!" and nothing else. A route with
// no guards is never refused.
bool TFmMain::Refused(const TRoute& route) {
  for (TGuard guard : route.guards) {
    const char* message = nullptr;
    if (guard == TGuard::kPlaying && state.playing) message = "Please first stop play!";
    if (guard == TGuard::kConverting && state.converting) message = "Please first stop convert!";
    if (guard == TGuard::kChapterView && !state.title_view) message = "Please change title mode!";
    // Adding() is asked afresh each time, unlike the other three guards, which read fields of
    // state.
    if (guard == TGuard::kAdding && Adding()) message = "Please wait until the files are added!";
    if (message) {
      services_.dialogs.Warning(this, "", message);
      return true;
    }
  }
  return false;
}

// Applies a command's guards by name without running it; a name that no route has is never
// refused.
bool TFmMain::RefusedLike(const char* name) {
  for (const TRoute& route : Routes())
    if (QLatin1String(route.name) == QLatin1String(name)) return Refused(route);
  return false;
}

// The single entry point for skin clicks and for the popup menu items that name a command, so both
// get the same guards.
void TFmMain::RunCommand(const QString& name) {
  // The list is being filled; its rows are not there to act on yet.
  if (Listing()) return;
  // Files are still being added: the queue starts once the list is whole,
  // unless Stop takes the click back first.
  if (Adding() && (name == QLatin1String("converter") || name == QLatin1String("stopconverter"))) {
    // Neither command runs or warns here: "converter" marks the queue to start once adding ends,
    // and "stopconverter" withdraws that mark.
    convert_waits_ = name == QLatin1String("converter");
    return;
  }
  // A name that matches no route does nothing.
  for (const TRoute& route : Routes()) {
    if (name != QLatin1String(route.name)) continue;
    if (Refused(route)) return;
    // The line that told how the last queue went gives way to what comes next.
    if (!queue_line_.isEmpty()) {
      queue_line_.clear();
      held.SetHint(WelcomeText(state.exe_name));
    }
    if (route.operation)
      (this->*route.operation)();
    else
      OpenPicker(state.applied_profile);
    return;
  }
}

// A click without a source object is ignored; otherwise the object's name is the command.
void TFmMain::Skin1Click(skin::TSkin*, skin::ISkinObject* source) {
  if (source) RunCommand(source->GetName());
}

void TFmMain::CreateMenus() {
  // The image list: Add Files, Remove, Convert, About, Help, Add DVD, Select All.
  for (QStyle::StandardPixmap pixmap :
       {QStyle::SP_FileIcon, QStyle::SP_TrashIcon, QStyle::SP_MediaPlay,
        QStyle::SP_MessageBoxInformation, QStyle::SP_DialogHelpButton, QStyle::SP_DriveDVDIcon,
        QStyle::SP_DialogApplyButton})
    // Made when a menu first shows them, by the style the window has now.
    image_list_.push_back(DeferredIcon([pixmap, style = QPointer<QStyle>(style())] {
      // The help icon is drawn in a fixed colour rather than taken from the style.
      if (pixmap == QStyle::SP_DialogHelpButton) return HelpIcon(QColor(0x2f6feb));
      // The QPointer becomes null if the style is destroyed first, and the icon then comes out
      // empty rather than using a dangling style.
      return style ? style->standardIcon(pixmap) : QIcon();
    }));

  struct TItem {
    const char* text;  // "-" is a separator
    int icon;          // position in the image list, or -1
    std::function<void()> action;
  };
  // Each menu is parented to the window, so Qt deletes it with the window.
  auto build = [this](const char* name, const std::vector<TItem>& items) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    for (const TItem& item : items) {
      if (QLatin1String(item.text) == QLatin1String("-")) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromLatin1(item.text));
      // The index points into image_list_ in the order pushed above: 0 Add Files, 1 Remove, 2
      // Convert, 3 About, 4 Help, 5 Add DVD, 6 Select All.
      if (item.icon >= 0) action->setIcon(image_list_[item.icon]);
      connect(action, &QAction::triggered, this, item.action);
    }
    return menu;
  };
  // Only the pointer to name is captured, so every name passed here must outlive the menus; the
  // string literals used below do.
  auto command = [this](const char* name) { return [this, name] { RunCommand(name); }; };
  auto exit = [this] { close(); };
  pop_file = build("pop_file", {{"Add Files", 0, command("openfiles")},
                                {"Add Folder", -1, command("openfolder")},
                                {"-", -1, {}},
                                {"Remove", 1, command("remove")},
                                {"Clear", -1, command("clear")},
                                {"-", -1, {}},
                                {"Convert", 2, command("converter")},
                                {"Stop", -1, command("stopconverter")},
                                {"-", -1, {}},
                                {"Exit", -1, exit}});
  // Select All and Unselect ALL call their functions directly, so they skip the route guards and
  // the Listing check.
  pop_dvd = build("pop_dvd", {{"Add DVD", 5, command("dvdopen")},
                              {"Add IFO", -1, command("ifoopen")},
                              {"-", -1, {}},
                              {"Select All", 6, [this] { SelectAll(); }},
                              {"Unselect ALL", -1, [this] { UnselectAll(); }},
                              {"-", -1, {}},
                              {"Convert", 2, command("converter")},
                              {"Stop", -1, command("stopconverter")},
                              {"-", -1, {}},
                              {"Exit", -1, exit}});
  // When the shell cannot open the page, the warning quotes the address that failed.
  auto page = [this](const char* url) {
    return [this, url] {
      if (!services_.shell.OpenPage(url)) services_.dialogs.Warning(this, "", NoBrowserText(url));
    };
  };
  pop_help = build("pop_help", {{"Help", 4, page(kHomePage)},
                                {"Support", -1, page(kContactPage)},
                                {"Our Website", -1, page(kHomePage)},
                                {"Contact us", -1, page(kContactPage)},
                                {"-", -1, {}},
                                {"About", 3, [this] { ShowAbout(); }}});
}

// left and top are in window coordinates; popup shows the menu without waiting for a choice.
void TFmMain::PopUp(QMenu* menu, int left, int top) {
  menu->popup(mapToGlobal(QPoint(left, top)));
}

void TFmMain::PopUpHelp() {
  PopUp(pop_help, 362, 54);
}
void TFmMain::PopUpFile() {
  PopUp(pop_file, 76, 54);
}
void TFmMain::PopUpDvd() {
  PopUp(pop_dvd, 76, 54);
}

void TFmMain::ChooseOutputFolder() {
  // A cancelled or empty choice leaves the output folder and the field as they were.
  const std::optional<std::string> folder =
      services_.dialogs.ChooseFolder(this, "Output Directory", state.output_folder);
  if (!folder || folder->empty()) return;
  state.output_folder = *folder;
  ed_output->setText(PathText(*folder));
}

void TFmMain::OpenOutputFolder() {
  services_.shell.OpenFolder(state.output_folder);
}

// Execute gets position by reference, and the value after it returns is stored and applied to the
// preview whether or not the dialog was accepted. The crop choice is taken only on acceptance:
// index 1 means Off, and any other index means Automatic.
void TFmMain::ShowSettings() {
  int position = static_cast<int>(deinterlace);
  FmSet().cb_crop->setCurrentIndex(static_cast<int>(crop));
  state.finish_action =
      FmSet().Execute(state.finish_action, keep_shape, position, keep_location, jobs_at_once);
  if (FmSet().result() == QDialog::Accepted)
    crop = FmSet().cb_crop->currentIndex() == 1 ? TCrop::Off : TCrop::Automatic;
  deinterlace = static_cast<TDeinterlace>(position);
  SetPreviewDeinterlace(deinterlace);
}

void TFmMain::ShowAbout() {
  // The About dialog is given the program name held in state.
  FmAbout().Execute(state.exe_name);
}

}  // namespace fp
