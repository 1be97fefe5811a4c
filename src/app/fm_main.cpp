#include "app/fm_main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

#include "platform/paths.h"
#include "platform/program_info.h"
#include "profiles/picker.h"
#include "ui/combo_accessible.h"
#include "ui/eliding_combo.h"
#include "ui/fm_about.h"
#include "ui/fm_set.h"
#include "ui/hint_line.h"
#include "ui/main_anchors.h"
#include "ui/main_layout.h"

namespace fp {

namespace {

// The local files and folders of a drag.
std::vector<std::string> DroppedPaths(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    // Decoded from the URL's own bytes: toLocalFile() makes a name that is
    // not UTF-8 into another.
    if (url.isLocalFile())
      paths.push_back(
          QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
  return paths;
}

struct TColumn {
  const char* caption;
  int width;
};

constexpr TColumn kColumns[] = {
    {"File Name", 150}, {"Width * Height", 100}, {"Time", 80}, {"Output Size", 80}, {"Status", 98},
};

QComboBox* MakeList(QWidget* parent) {
  return new TElidingCombo(parent);
}

}  // namespace

TFmMain::TFmMain(TServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  FormCreate();
}

TFmMain::~TFmMain() {
  // Jobs still under way end with the window; the list lets go of the queue
  // before the queue goes.
  state.converting = false;
  if (journal_ && !keep_journal_) journal_->End();
  journal_.reset();
  queue.Close();
  if (lv) lv->setModel(nullptr);
  delete model;
  model = nullptr;
}

void TFmMain::FormCreate() {
  state.selected_profile = -1;
  state.selected_category = -1;
  state.title_view = true;
  state.playing = false;
  state.converting = false;
  state.seek_drag = false;
  state.paused = false;

  // The encoder sits beside the executable and runs in its folder.
  ConnectQueue();

  InstallComboAccessibility();
  Skin1 = new skin::TSkin(this);
  CreateControls();
  CreateMenus();
  CreatePicker();
  CreatePreview();
  try {
    SetupSkin(*Skin1, this, services_.program_folder, held);
  } catch (const skin::TSkinError& error) {
    skin_failed_ = true;
    services_.dialogs.Error(this, "", error.what());
  }
  connect(Skin1, &skin::TSkin::OnClick, this, &TFmMain::Skin1Click);
  connect(Skin1, &skin::TSkin::OnMouseDown, this, &TFmMain::Skin1MouseDown);
  connect(Skin1, &skin::TSkin::OnMouseUp, this, &TFmMain::Skin1MouseUp);
  connect(Skin1, &skin::TSkin::OnMouseMove, this, &TFmMain::Skin1MouseMove);
  setStyleSheet(Skin1->StyleSheet());
  FitColumnsToCaptions();
  name_column_width_ = lv->columnWidth(0);
  ClosePicker();
  CreateShortcuts();
  DescribeSkin();
}

void TFmMain::Place(QWidget* widget, const QRect& rect, const skin::TAnchor& anchor) {
  auto placed = std::find_if(placements_.begin(), placements_.end(),
                             [&](const TPlacement& p) { return p.widget == widget; });
  if (placed == placements_.end())
    placements_.push_back({widget, rect, anchor});
  else
    *placed = {widget, rect, anchor};
  widget->setGeometry(layout::Placed(rect, anchor, size()));
}

void TFmMain::LayOut() {
  for (const TPlacement& p : placements_)
    p.widget->setGeometry(layout::Placed(p.rect, p.anchor, size()));
  // The names take what the list gains in width.
  if (name_column_width_ > 0) {
    const int gained = lv->width() - layout::kListTitleMode.width();
    lv->setColumnWidth(0, name_column_width_ + std::max(gained, 0));
  }
  if (picker_) picker_->MoveBy(layout::PickerOffset(size()));
}

void TFmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TFmMain::CreateControls() {
  lv = new QTreeView(this);
  model = new TQueueModel(queue, this);
  lv->setModel(model);
  Place(lv, layout::kListFileMode, layout::kListAnchor);
  for (int i = 0; const TColumn& column : kColumns) {
    model->SetHeader(i, QString::fromLatin1(column.caption));
    lv->setColumnWidth(i++, column.width);
  }
  lv->header()->setSectionsClickable(false);
  lv->header()->setSectionsMovable(false);
  lv->header()->setStretchLastSection(false);
  lv->setRootIsDecorated(false);
  lv->setUniformRowHeights(true);
  lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lv->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv->setEditTriggers(QAbstractItemView::NoEditTriggers);

  cb_audio = MakeList(this);
  cb_subtitle = MakeList(this);
  Place(cb_audio, layout::kAudioList, layout::kAudioListAnchor);
  Place(cb_subtitle, layout::kSubtitleList, layout::kSubtitleListAnchor);
  cb_audio->addItem(QStringLiteral("No Audio"));
  cb_subtitle->addItem(QStringLiteral("No Subtitle"));
  cb_audio->hide();
  cb_subtitle->hide();
  cb_angle = MakeList(this);
  Place(cb_angle, layout::kAngleList, layout::kOutputRowAnchor);
  cb_angle->setToolTip(QStringLiteral("The angle of the item's angle block"));
  cb_angle->hide();
  cb_size = MakeList(this);
  cb_videobitrate = MakeList(this);
  cb_audiobitrate = MakeList(this);
  cb_channel = MakeList(this);
  Place(cb_size, layout::kSizeList, layout::kPanelListAnchor);
  Place(cb_videobitrate, layout::kVideoRateList, layout::kPanelListAnchor);
  Place(cb_audiobitrate, layout::kAudioRateList, layout::kPanelListAnchor);
  Place(cb_channel, layout::kChannelList, layout::kPanelListAnchor);
  for (QComboBox* box : {cb_size, cb_channel})
    connect(box, &QComboBox::currentIndexChanged, this, &TFmMain::cb_sizeChange);
  connect(cb_videobitrate, &QComboBox::currentIndexChanged, this, &TFmMain::cb_videobitrateChange);
  connect(cb_audiobitrate, &QComboBox::currentIndexChanged, this, &TFmMain::cb_audiobitrateChange);

  ed_output = new QLineEdit(this);
  Place(ed_output, layout::kOutputFileMode, layout::kOutputPanelAnchor);
  ed_output->setPlaceholderText(QStringLiteral("Output folder"));
  // A long folder does not fit the field: the tooltip tells it whole.
  auto tell_folder = [this](const QString& folder) {
    ed_output->setToolTip(QStringLiteral("Converted files go to this folder:\n") + folder);
  };
  connect(ed_output, &QLineEdit::textChanged, this, tell_folder);
  tell_folder({});

  pl_play = new QFrame(this);
  pl_play->setObjectName("pl_play");
  Place(pl_play, layout::kPreview, layout::kPreviewAnchor);
  pl_play->setAutoFillBackground(true);
  QPalette dark = pl_play->palette();
  dark.setColor(QPalette::Window, Qt::black);
  pl_play->setPalette(dark);

  ProgressBar1 = new QProgressBar(this);
  Place(ProgressBar1, layout::kProgress, layout::kProgressAnchor);
  ProgressBar1->setRange(0, 10000);
  ProgressBar1->setTextVisible(false);

  Timer1 = new QTimer(this);
  Timer1->setInterval(10);
  Timer2 = &queue.CreepTimer();
  // A click may change the selection or a check mark: both are the list's click.
  connect(lv->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFmMain::lvClick);
  connect(model, &TQueueModel::Toggled, this, &TFmMain::lvClick);
  connect(cb_audio, &QComboBox::currentIndexChanged, this, &TFmMain::cb_audioChange);
  connect(cb_subtitle, &QComboBox::currentIndexChanged, this, &TFmMain::cb_subtitleChange);
  connect(cb_angle, &QComboBox::currentIndexChanged, this, &TFmMain::cb_angleChange);
  connect(lv, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& index) { lvDblClick(index.row()); });
}

void TFmMain::CreatePicker() {
  TPickerHost host;
  host.selected_profile = &state.selected_profile;
  host.selected_category = &state.selected_category;
  host.applied_profile = &state.applied_profile;
  host.video_page = &video_page;
  host.audio_page = &audio_page;
  host.formats_page = &formats_page;
  host.sub_panel_offset = &state.sub_panel_offset;
  host.converting = [this] { return state.converting; };
  host.apply_profile = [this](int profile) { ApplyProfile(profile); };
  host.show_preview = [this](bool visible) { pl_play->setVisible(visible); };
  host.warn = [this](const std::string& text) { services_.dialogs.Warning(this, "", text); };
  host.error = [this](const std::string& text) { services_.dialogs.Error(this, "", text); };
  picker_ = std::make_unique<TProfilePicker>(
      this, std::move(host), services_.program_folder + "/images", services_.exe_name);
  Place(picker_->im_mainico, layout::kPickerIcon, layout::kPickerIconAnchor);
  // A press on the list closes the picker, as one on the skin does.
  lv->viewport()->installEventFilter(this);
  // Files and folders dropped on the list are added.
  lv->setAcceptDrops(true);
}

bool TFmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lv->viewport()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) ClosePicker();
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (!DroppedPaths(drag->mimeData()).empty()) drag->acceptProposedAction();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const std::vector<std::string> paths = DroppedPaths(drop->mimeData());
    drop->acceptProposedAction();
    // After the drag has ended: adding may wait and ask.
    QTimer::singleShot(0, this, [this, paths] { AddPaths(paths); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TFmMain::FitColumnsToCaptions() {
  // A caption wider than its column takes the room the list has to spare,
  // in the look the style sheet gives the header; the last column gives
  // back what is missing, down to its own caption.
  lv->header()->ensurePolished();
  lv->verticalScrollBar()->ensurePolished();
  const int last = model->columnCount() - 1;
  int total = 0;
  for (int i = 0; i <= last; ++i) {
    lv->setColumnWidth(i, std::max(lv->columnWidth(i), lv->header()->sectionSizeHint(i)));
    total += lv->columnWidth(i);
  }
  const int room = lv->width() - 2 * lv->frameWidth() - lv->verticalScrollBar()->sizeHint().width();
  if (total > room)
    lv->setColumnWidth(last, std::max(lv->header()->sectionSizeHint(last),
                                      lv->columnWidth(last) - (total - room)));
}

TFmSet& TFmMain::FmSet() {
  if (!fm_set_) fm_set_ = new TFmSet(this);
  return *fm_set_;
}

TFmAbout& TFmMain::FmAbout() {
  if (!fm_about_) fm_about_ = new TFmAbout(services_.shell, services_.dialogs, this);
  return *fm_about_;
}

void TFmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TFmMain::FormShow() {
  state.exe_name = services_.exe_name;
  setWindowTitle(QString::fromStdString(DropExeSuffix(state.exe_name)));
  if (!state.FileMode()) lv->setAccessibleName(QStringLiteral("Titles and chapters to convert"));
  if (state.FileMode())
    ApplyFileModeArrangement();
  else
    ApplyTitleModeArrangement();
  LoadPickerImages();
  LoadSettings();
  lv->hide();
  OpenJournal();
  ProgressBar1->hide();
  held.SetHint(WelcomeText(state.exe_name));
  FocusFirstCommand();
}

bool TFmMain::FormCloseQuery() {
  if (state.playing) {
    services_.dialogs.Information(this, "", "Please first stop play!");
    return false;
  }
  if (state.converting) {
    services_.dialogs.Information(this, "", "Please first stop converting!");
    return false;
  }
  SaveSettings();
  return true;
}

void TFmMain::SessionEnding() {
  // The list comes back at the next start, as after any end without Exit.
  keep_journal_ = true;
  if (journal_) journal_->Write();
  if (closed_ || state.playing || state.converting || Listing() || Adding()) return;
  SaveSettings();
}

void TFmMain::closeEvent(QCloseEvent* event) {
  // A DVD listing under way ends first; the window closes after it.
  if (Listing()) {
    cancel_listing_ = true;
    event->ignore();
    return;
  }
  if (FormCloseQuery()) {
    // A probe still running would keep an add going with no window left.
    closed_ = true;
    Runner().EndProbe();
    ProbePool().End();
    // Exit ends the list, and its journal with it.
    if (journal_ && !keep_journal_) journal_->End();
    event->accept();
  } else
    event->ignore();
}

void TFmMain::Skin1MouseDown(skin::TSkin*, skin::ISkinObject* source, int, int, int) {
  ClosePicker();
  if (source && source->GetName() == QLatin1String("play_bar")) PlayBarMouseDown();
}

void TFmMain::Skin1MouseUp(skin::TSkin*, skin::ISkinObject* source, int, int, int) {
  if (source && source->GetName() == QLatin1String("play_bar")) PlayBarMouseUp();
}

void TFmMain::Skin1MouseMove(skin::TSkin*, skin::ISkinObject* source, int, int) {
  // The queue's own line stays while it runs and, once it has ended, until
  // the next command.
  if (state.converting || !queue_line_.isEmpty()) return;
  held.SetHint(HintText(source ? source->GetName() : QString(), state.exe_name));
}

// Filled in by the parts of the program that own them.
void TFmMain::OpenPicker(int profile) {
  picker_->Open(profile);
}
void TFmMain::ClosePicker() {
  picker_->Close();
}
void TFmMain::SetCategoryIcon() {
  picker_->SetCategoryIcon();
}
void TFmMain::LoadPickerImages() {
  picker_->LoadEntryImages();
}

}  // namespace fp
