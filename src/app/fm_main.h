// The main window: owns the main state, the job record and the encoder
// runner, routes every command and lays itself out for its edition.
#pragma once

#include <QIcon>
#include <QWidget>
#include <memory>
#include <set>
#include <vector>

#include "app/main_state.h"
#include "app/queue_model.h"
#include "convert/encoder_runner.h"
#include "convert/intputrec.h"
#include "convert/probe_pool.h"
#include "convert/queue_job.h"
#include "core/journal.h"
#include "core/queue.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "preview/preview_driver.h"
#include "profiles/catalogue.h"
#include "profiles/crop_setting.h"
#include "profiles/deinterlace.h"
#include "profiles/option_lists.h"
#include "skin/skin.h"
#include "skin/skin_file.h"
#include "sources/dvd_titles.h"
#include "sources/toriginalinfo.h"
#include "ui/skin_setup.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;
class QTreeView;

namespace fp {

class TFmAbout;
class TLogWindow;
struct TSettings;
class TFmSet;
class TProfilePicker;

// What the window reaches the machine through; tests pass fakes.
struct TServices {
  IDialogs& dialogs;
  IShell& shell;
  QString program_folder;  // holds skn.skn, register.dat, profiles.qel, images
  std::string exe_name;    // the name as started
};

// The after-finish power-off is announced this long before it is ordered.
constexpr int kPowerOffSeconds = 60;
std::string PowerOffCountdownText(int seconds_left);

class TFmMain : public QWidget, private IQueueListener {
  Q_OBJECT

 public:
  // Columns of lv, and where a row keeps the reasons it failed.
  static constexpr int kOutputSizeColumn = TQueueModel::kOutputSize;
  static constexpr int kStatusColumn = TQueueModel::kStatus;
  static constexpr int kDetailsRole = TQueueModel::kDetailsRole;
  static constexpr int kLogRole = TQueueModel::kLogRole;  // the row's encoder log

  explicit TFmMain(TServices services, QWidget* parent = nullptr);
  ~TFmMain() override;

  // Set when the skin could not be put on; the error was shown.
  bool SkinFailed() const { return skin_failed_; }

  // A command by the name of its skin object; unknown names do nothing.
  void RunCommand(const QString& name);
  // The skin's events.
  void Skin1Click(skin::TSkin* sender, skin::ISkinObject* source);
  void Skin1MouseDown(skin::TSkin* sender, skin::ISkinObject* source, int button, int x, int y);
  void Skin1MouseUp(skin::TSkin* sender, skin::ISkinObject* source, int button, int x, int y);
  void Skin1MouseMove(skin::TSkin* sender, skin::ISkinObject* source, int x, int y);
  // Closing is refused while a preview or a conversion runs.
  bool FormCloseQuery();
  // The desktop session ends: the settings are kept as a close that is
  // allowed would keep them, without asking anything.
  void SessionEnding();

  TMainState state;
  bool video_page = true;  // the picker shows page 1 of the video category
  bool audio_page = true;
  bool formats_page = true;  // and of the category of today's formats
  bool keep_shape = false;                             // jobs fit pictures with black bars
  TDeinterlace deinterlace = TDeinterlace::Automatic;  // jobs' and the preview's
  TCrop crop = TCrop::Automatic;                       // jobs' black bars
  bool keep_location = false;                          // jobs carry a phone's place tags
  // The current profile: its name, the lists it offers and its rate slots.
  std::string display_name;
  TOptionLists lists;
  TVideoRateSlots rate_slots;
  // The queue: one item per list row, shown through the list's model.
  TQueue queue;
  TQueueModel* model = nullptr;
  bool lv_checkboxes = false;  // the title mode's rows carry check boxes
  // The DVD edition's sources and items, row for row with the list.
  TDvdTitles& dvd = queue.dvd;
  intputrec& job = queue.job;  // what jobs start from; then the job last started
  THeldSkinObjects held;

  skin::TSkin* Skin1 = nullptr;
  QTreeView* lv = nullptr;
  QComboBox* cb_size = nullptr;
  QComboBox* cb_videobitrate = nullptr;
  QComboBox* cb_audiobitrate = nullptr;
  QComboBox* cb_channel = nullptr;
  QComboBox* cb_audio = nullptr;
  QComboBox* cb_subtitle = nullptr;
  QComboBox* cb_angle = nullptr;  // shown for a DVD item with an angle block
  QLineEdit* ed_output = nullptr;
  QFrame* pl_play = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QTimer* Timer1 = nullptr;  // ends a preview
  QTimer* Timer2 = nullptr;  // creeps a DVD job's progress
  QMenu* pop_file = nullptr;
  QMenu* pop_dvd = nullptr;
  QMenu* pop_help = nullptr;

  // Profiles: apply one, its name, its extension, the estimate of a row.
  // False when the catalogue could not be read (the error was shown).
  bool ApplyProfile(int n);
  void SetDisplayName(int n);
  std::string CurrentExtension() const;
  int BitrateEstimateOf(int row) const;
  // Recomputes the "Output Size" column of every row, or of one row; a
  // source figure that is not a number is shown as an error and stops it.
  void RefreshOutputSize();
  bool RefreshOutputSize(int row);
  // The lists' change handlers (the channel list shares the size list's).
  void cb_sizeChange();
  void cb_videobitrateChange();
  void cb_audiobitrateChange();

  // Paths dropped on the list or given at start: files and folders in the
  // file edition, a DVD folder or .ifo files in the DVD edition, with the
  // guards and messages of the commands that add them.
  void AddPaths(const std::vector<std::string>& paths);
  // Paths named on the command line, made absolute against the working
  // folder; those that cannot be are told, not resolved elsewhere.
  void AddStartPaths(const std::vector<std::string>& args);

  // Sources: add one probed file (false, and why, when it is not added);
  // the row's Status text and failure details.
  bool AddOneFile(const std::string& path, std::string* why = nullptr);
  QString RowStatus(int row) const;
  QStringList RowDetails(int row) const;

  // The DVD list: a click (check marks, track lists), the track choices.
  void lvClick();
  void cb_audioChange();
  void cb_subtitleChange();
  void cb_angleChange();
  // The first selected row in list order, or -1.
  int FirstSelectedRow() const;
  // True while DVD sources are searched for or listed.
  bool Listing() const { return listing_ > 0; }
  // True while files are probed and added to the list.
  bool Adding() const { return queue.Adding(); }

  // The queue: up to jobs_at_once rows convert side by side, each in a slot
  // of its own; with one slot, one row after another. ShowProgress shows the
  // first slot's job (or the current item's row when it has none).
  int jobs_at_once = 1;
  void ShowProgress(int points);
  void RunAfterFinishAction();
  // Counts a minute down, then asks the system to power off; a refusal is told.
  void PowerOffAnnounced();

  // --- The preview (src/preview, fm_main_preview.cpp) ---
  // What row plays: a file's path, or a DVD item's source address, with the
  // row's duration text.
  virtual TPreviewItem PreviewItem(int row) const;
  TPreviewDriver& Preview() { return *preview_; }
  // --- end of the preview ---

  TEncoderRunner& Runner() { return queue.Runner(); }
  // A job of the queue is under way, or a stopped one still ending.
  bool JobsRunning() const { return queue.JobsRunning(); }
  TProbePool& ProbePool() { return queue.ProbePool(); }  // probes the files added
  TQueueProgress& QueueProgress() { return queue.Progress(); }
  TProfilePicker& Picker() { return *picker_; }
  TFmSet& FmSet();
  // The log window, once a row's log was asked for.
  TLogWindow* LogWindow() const { return log_window_; }
  TFmAbout& FmAbout();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

  // Operations the commands lead to; each belongs to its own part of the program.
  virtual void OpenPicker(int profile);
  virtual void ClosePicker();
  virtual void SetCategoryIcon();
  virtual void LoadPickerImages();
  virtual void LoadSettings();
  virtual void SaveSettings();
  virtual void AddFiles();
  virtual void AddFolder();
  virtual void RemoveItems();
  virtual void ClearItems();
  virtual void SwitchView();
  virtual void AddIfo();
  virtual void AddDvd();
  virtual void SelectAll();
  virtual void UnselectAll();
  virtual void StartQueue();
  virtual void StopQueue();
  virtual void PlayPreview();
  virtual void StopPlay();
  virtual void PausePlay();
  virtual void PlayBarMouseDown();
  virtual void PlayBarMouseUp();

  TServices services_;

 private:
  struct TRoute;
  static const std::vector<TRoute>& Routes();

  void FormCreate();
  void FormShow();
  void CreateControls();
  void CreateMenus();
  void CreatePicker();
  void FitColumnsToCaptions();
  void ApplyFileModeArrangement();
  void ApplyTitleModeArrangement();
  void PlaceListWithTracks();
  void PlaceOutputButtons(const QRect& field);
  void ShowSkinObject(const char* name, bool visible);
  void PopUp(QMenu* menu, int left, int top);
  bool Refused(const TRoute& route);
  // Refused as the command of that name would be.
  bool RefusedLike(const char* name);

  // The routed operations that live here.
  void ChooseOutputFolder();
  void OpenOutputFolder();
  void ShowSettings();
  void ShowAbout();
  void PopUpHelp();
  void PopUpFile();
  void PopUpDvd();
  void Cutter() {}
  void ShowLists();
  void PreviewStatus(int row, const QString& status);
  // The queue's events, as the window shows them.
  void ConnectQueue();
  void ItemsInserted(int first, int last) override;
  void ItemStarted(int row, const TQueueSlot& slot) override;
  void ItemProgress(int row, const TQueueSlot& slot) override;
  void QueueEnded(bool ran_to_end) override;
  // The queue's progress in the window title and the task bar; a
  // notification when the queue has run to its end.
  void ShowQueueDisplay();
  void EndQueueDisplay(bool ran_to_end);
  // The output field's folder, made absolute, into the main state.
  void TakeOutputFolder();
  // The current profile and choices, for the job of a source row.
  TJobChoices JobChoices(const Toriginalinfo& source) const;
  void lvDblClick(int row);
  // Adds the files in order, probed several at a time (pumping the window's
  // events before each row when pump), then lists in one box those that
  // were not added, with why.
  void AddEach(const std::vector<std::string>& files, bool pump);
  void ReadListChoices();
  std::string ProfileIni() const;
  void WarnSaveFailed(const std::string& file_name);
  void RestoreWindowSize(const TSettings& settings);

  // The DVD list's steps.
  class TListingScope;
  TQueue::TDvdListing DvdListing();
  void SelectFirstWhenNoneIs();
  void LoadDvdFolder(const std::string& folder);
  void LoadIfoFiles(const std::vector<std::string>& files);
  void ClearDvdRows();
  void ResetDvd();
  void ListDvdSource(const std::string& path);
  void ListDvdSources(const std::vector<std::string>& paths);
  void FinishDvdList();
  void ApplyMarks(const std::vector<bool>& marks);
  void SelectRow(int row);
  void FillTrackLists(int p);
  void SetAllChecked(bool checked);

  void CreatePreview();  // the preview
  // The journal (fm_main_journal.cpp): taken at start, with the list a
  // window that ended without Exit left shown again.
  void OpenJournal();
  void RestoreJournal(const TJournalState& left);

  // A control at its place in the window at its least size, carried by
  // its anchor as the window grows; each window size places them anew.
  struct TPlacement {
    QWidget* widget;
    QRect rect;
    skin::TAnchor anchor;
  };
  void Place(QWidget* widget, const QRect& rect, const skin::TAnchor& anchor);
  void LayOut();
  std::vector<TPlacement> placements_;
  int name_column_width_ = 0;  // the first column's at the least size
  // The keyboard (fm_main_keys.cpp): shortcuts, the Tab order over skin
  // objects (by name) and controls, and the skin's names and tooltips.
  struct TTabStop {
    QString object;
    QWidget* widget;
  };
  void CreateShortcuts();
  void ShowMenuKeys();
  std::vector<TTabStop> TabStops() const;
  int CurrentTabStop(const std::vector<TTabStop>& stops) const;
  bool FocusTabStop(const TTabStop& stop, Qt::FocusReason reason);
  skin::ISkinObject* SkinObject(const QString& name) const;
  void DescribeSkin();
  void FocusFirstCommand();

  std::unique_ptr<TPreviewDriver> preview_;  // the preview
  std::unique_ptr<TProfilePicker> picker_;
  std::vector<QIcon> image_list_;
  TFmSet* fm_set_ = nullptr;
  TLogWindow* log_window_ = nullptr;
  TFmAbout* fm_about_ = nullptr;
  bool shown_ = false;
  bool skin_failed_ = false;
  std::string last_dvd_folder_;  // where Add DVD and Add IFO start
  int shown_percent_ = -1;       // on the task bar
  double queue_started_ = 0;     // on the steady clock
  QString queue_line_;           // how the last queue went, until the next command
  int listing_ = 0;              // nested DVD listings under way
  bool convert_waits_ = false;   // Convert was clicked while files were added
  bool cancel_listing_ = false;  // the window was asked to close meanwhile
  bool closed_ = false;          // the window has been closed: adding stops
  bool save_warned_ = false;     // a failed settings save has been told
  std::unique_ptr<TJournal> journal_;
  bool keep_journal_ = false;  // the session ends: the list is to come back
};

}  // namespace fp
