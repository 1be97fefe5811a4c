#include "batch/batch_run.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "batch/batch_choices.h"
#include "batch/batch_output.h"
#include "batch/batch_progress.h"
#include "convert/encoder_output.h"
#include "convert/encoder_runner.h"
#include "convert/file_job.h"
#include "convert/probe_tracks.h"
#include "convert/queue_job.h"
#include "core/queue.h"
#include "names/utf8.h"
#include "platform/paths.h"
#include "platform/program_info.h"
#include "platform/tthread.h"
#include "profiles/profile_setup.h"
#include "profiles/profile_table.h"
#include "profiles/settings_file.h"
#include "sources/dvd_location.h"
#include "sources/dvd_titles.h"
#include "sources/file_sources.h"
#include "sources/file_tracks.h"
#include "sources/ifo_library.h"

namespace fp {

namespace {

// A drive that has not answered by then is read anyway, as the window does.
constexpr int kDriveWaitMs = 60000;
constexpr int kBarWidth = 24;

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted = true;
}

// A signal that the caller ignores stays ignored: under nohup the batch
// outlives its terminal, and started in the background it is not the one
// Ctrl-C stops.
void StopOnSignal(int signal) {
  struct sigaction action = {};
  if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void Print(FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

// One line on stderr; the names in it are the user's and are shown escaped.
void Tell(const std::string& line) {
  Print(stderr, ShownText(line) + "\n");
}

// The paths named, made absolute with their bytes as given; nullopt, with
// the reason told, when a relative one cannot be resolved here.
std::optional<std::vector<std::string>> AbsolutePaths(const std::vector<std::string>& given,
                                                      const std::string& name) {
  std::vector<std::string> paths;
  for (const std::string& path : given) {
    const std::optional<std::string> absolute = AbsoluteFromHere(path);
    if (!absolute) {
      Tell(name + ": " + TooDeepText(path));
      return std::nullopt;
    }
    paths.push_back(*absolute);
  }
  return paths;
}

// A profile as its jobs need it.
struct TProfile {
  int number = 0;
  std::string name;
  std::string extension;
  TOptionLists lists;
  TVideoRateSlots rate_slots;
  std::string format_opt;
};

// False, with the reason printed, when the catalogue cannot be read.
bool LoadBatchProfile(int n, const std::string& exe_name, const std::string& program_folder,
                      TProfile& profile) {
  profile.number = n;
  profile.name = ProfileDisplayName(n) ? ProfileDisplayName(n) : "";
  profile.extension = ProfileExtension(profile.name);
  try {
    LoadProfile(program_folder + "/profiles.qel", n, profile.extension, IsFileEdition(exe_name),
                ProfileSettingsFileName(exe_name), profile.lists, profile.rate_slots,
                profile.format_opt);
  } catch (const TCatalogueError& error) {
    Tell(DropExeSuffix(exe_name) + ": " + error.what());
    return false;
  }
  return true;
}

// A run of the batch: the queue's items read or listed, converted by the
// queue, and its events printed as lines, a live bar and a report.
class TBatch : public IQueueListener {
 public:
  TBatch(const TBatchRequest& request, const std::string& exe_name,
         const std::string& program_folder)
      : request_(request),
        exe_name_(exe_name),
        program_folder_(program_folder),
        name_(DropExeSuffix(exe_name)),
        file_edition_(IsFileEdition(exe_name)),
        // With a report on standard output, what a person reads goes to standard error.
        lines_(request.json_report ? stderr : stdout),
        terminal_(isatty(fileno(lines_)) != 0),
        report_(stdout, name_) {
    queue_.job.encoder_path = program_folder + "/register.dat";
    queue_.job.work_dir = program_folder + "/";
    queue_.SetJobsAtOnce(request.jobs);
    // A task that a scheduler runs again finds what its first run made;
    // --no-resume converts afresh.
    queue_.skip_done = !request.no_resume;
    queue_.AddListener(this);
  }

  int Run();

 private:
  // The files named, or the DVD's items into the queue; an exit status
  // when there is nothing to convert.
  std::optional<int> NamedFiles();
  std::optional<int> DvdItems();
  // nullopt, with the reason told, when a relative one cannot be resolved.
  std::optional<std::string> OutputFolder() const;
  // Reads the files into the queue, which converts them as they come.
  void ReadFiles();
  void Failed(int index, const std::string& why);
  void ShowTimeDone(int index, double seconds);
  void ShowLine(const TItemProgress& progress);
  void ShowQueueProgress();
  void Report(int index);
  std::string Head(int index) const;
  // The queue's events.
  void ItemsInserted(int first, int last) override;
  void ItemStarted(int row, const TQueueSlot& slot) override;
  void ItemProgress(int row, const TQueueSlot& slot) override;
  void ItemEnded(int row, const TQueueSlot& slot) override;
  // Text that ends a live bar's line before other text is printed.
  std::string EndLive() {
    if (!live_) return {};
    live_ = false;
    return "\r\x1b[K";
  }
  int TerminalWidth() const {
    winsize size{};
    if (ioctl(fileno(lines_), TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col - 1;
    return 79;
  }
  int Seconds(int index) const { return HmsToSeconds(queue_.Item(index).source.duration); }
  int Total() const { return std::max(queue_.Count(), static_cast<int>(files_.size())); }

  const TBatchRequest& request_;
  const std::string exe_name_;
  const std::string program_folder_;
  const std::string name_;
  const bool file_edition_;
  FILE* const lines_;
  const bool terminal_;
  TRecordStream report_;  // the JSON report
  TProfile profile_;
  TQueue queue_;
  std::vector<std::string> files_;  // the files named, in order; empty for a DVD
  std::string dvd_source_;          // the DVD named, as the report names it
  std::vector<int> next_tenth_;     // plain lines: per item, the next tenth (minute) to print
  bool live_ = false;               // a live bar is on the terminal's last line
  bool keep_shape_ = false;
  TDeinterlace deinterlace_ = TDeinterlace::Automatic;
  std::string crop_ = "auto";  // the encoder's -crop word
};

std::string TBatch::Head(int index) const {
  return "[" + std::to_string(index + 1) + "/" + std::to_string(Total()) + "] " +
         ShownText(queue_.Item(index).shown);
}


// lists number them; why not when the file has no such track.
std::string ChooseFileTracks(const TBatchRequest& request, Toriginalinfo& info) {
  if (request.audio_track) {
    const int n = *request.audio_track;
    if (n > static_cast<int>(info.audio_tracks.size()))
      return "--audio-track " + std::to_string(n) + ": the file has " +
             std::to_string(info.audio_tracks.size()) + " audio tracks";
    info.audio_choice = n - 1;
  }
  if (request.subtitle) {
    const int n = *request.subtitle;
    if (n > static_cast<int>(info.subtitles.size()))
      return "--subtitle " + std::to_string(n) + ": the file has " +
             std::to_string(info.subtitles.size()) + " subtitles";
    info.subtitle_choice = n;
  }
  return {};
}

// The items a list file names; why not when it cannot be read.
std::string ReadListFile(const std::string& name, std::vector<std::string>& items) {
  std::string text;
  std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (!file) return "cannot be read: " + std::string(std::strerror(errno));
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  if (file != stdin) std::fclose(file);
  if (failed) return "cannot be read: " + std::string(std::strerror(error));
  items = ListFileItems(text);
  return {};
}

std::optional<int> TBatch::NamedFiles() {
  std::vector<std::string> named = request_.paths;
  if (!request_.list_file.empty()) {
    std::vector<std::string> listed;
    if (const std::string error = ReadListFile(request_.list_file, listed); !error.empty()) {
      Tell(name_ + ": --list-file " + request_.list_file + ": " + error);
      return kBatchBadArguments;
    }
    named.insert(named.end(), listed.begin(), listed.end());
  }
  const std::optional<std::vector<std::string>> paths = AbsolutePaths(named, name_);
  if (!paths) return kBatchBadArguments;
  files_ = FilesToAdd(*paths);
  if (files_.empty()) {
    Tell(name_ + ": the folders named hold no video files");
    return kBatchSomeFailed;
  }
  return std::nullopt;
}


void TBatch::ReadFiles() {
  // Reading stops at Ctrl-C even while a probe hangs.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [this] {
    if (interrupted) queue_.EndAdding();
  });
  watch.start(100);
  queue_.SetMoreComing(true);
  queue_.Start();
  // Unreadable files stay items: each fails in its turn, with why.
  queue_.AddFiles(files_, [] { return !interrupted.load(); }, true);
  queue_.SetMoreComing(false);
}

void TBatch::ItemsInserted(int first, int last) {
  next_tenth_.resize(queue_.Count(), 0);
  for (int row = first; row <= last; ++row) {
    TQueueItem& item = queue_.Edit(row);
    if (item.dvd_row >= 0) continue;
    item.shown = std::filesystem::path(item.path).filename().string();
    // The tracks a file offers, for a chosen audio track or subtitle.
    if (item.not_added.empty()) item.not_added = ChooseFileTracks(request_, item.source);
  }
}


// The listing tells each item as it comes.
class TListedItems : public IDvdItemSink {
 public:
  void AppendItem(int, const TListedItem& item) override { items.push_back(item); }
  std::vector<TListedItem> items;
};

// A DVD named on the command line, listed in the chapter view: every title
// with its chapters after it.
struct TBatchDvd {
  TDvdTitles dvd;
  TListedItems listed;
  std::vector<int> titles;  // the items that are titles, in title order

  // The items of title k's chapters (k counts from 0).
  std::vector<int> ChaptersOf(int k) const {
    std::vector<int> rows;
    const int end = k + 1 < static_cast<int>(titles.size()) ? titles[k + 1]
                                                            : static_cast<int>(dvd.items.size());
    for (int i = titles[k] + 1; i < end; ++i) rows.push_back(i);
    return rows;
  }
  // The title the window selects first: the one of the greatest sector span.
  int MainTitle() const {
    const int row = fp::MainTitle(dvd.items);
    const auto found = std::find(titles.begin(), titles.end(), row);
    return found == titles.end() ? 0 : static_cast<int>(found - titles.begin());
  }
};

// "Chapter_03" (a chapter's caption, its cell's place in the chain) as 3.
int ChapterNumber(const std::string& caption) {
  const size_t mark = caption.find('_');
  return mark == std::string::npos ? 0 : std::atoi(caption.c_str() + mark + 1);
}

// Lists the request's DVD; an exit status, with the reason printed, when
// there is none to list.
std::optional<int> ListBatchDvd(const TBatchRequest& request, const std::string& name,
                                TBatchDvd& out) {
  const std::optional<std::vector<std::string>> paths = AbsolutePaths(request.paths, name);
  if (!paths) return kBatchBadArguments;
  const TDvdPaths sorted = SortDvdPaths(*paths);
  if (!sorted.others.empty() || (!sorted.disc.empty() && !sorted.ifo_files.empty())) {
    const std::string& odd =
        sorted.others.empty() ? sorted.ifo_files.front() : sorted.others.front();
    std::error_code error;
    Tell(name + ": " + odd +
         (std::filesystem::exists(odd, error)
              ? " is not a DVD: give one folder that holds a DVD, a disc image (.iso), or .ifo "
                "files"
              : " is not found"));
    return kBatchBadArguments;
  }
  const auto list = [&](const std::string& path) {
    out.dvd.AddSource(path);
    out.dvd.ListLastSource(IfoLibrary(), out.listed, false);
  };
  if (!sorted.disc.empty()) {
    if (const std::optional<std::string> mount = OpticalMountOf(sorted.disc, ReadMountTable()))
      WaitForDrive(*mount, kDriveWaitMs, [] { return interrupted.load(); });
    if (!SearchDvdFolder(sorted.disc, list, [] {})) {
      Tell(name + ": Can't find DVD disc. (" + sorted.disc + ")");
      return kBatchSomeFailed;
    }
  } else {
    for (const std::string& file : sorted.ifo_files) list(file);
  }
  for (int i = 0; i < static_cast<int>(out.dvd.cell_map.size()); ++i)
    if (out.dvd.cell_map[i].title) out.titles.push_back(i);
  if (out.titles.empty()) {
    Tell(name + ": the DVD holds no title to convert");
    return kBatchSomeFailed;
  }
  if (request.title > static_cast<int>(out.titles.size())) {
    Tell(name + ": --title " + std::to_string(request.title) + ": the DVD has " +
         std::to_string(out.titles.size()) + " titles");
    return kBatchBadArguments;
  }
  return std::nullopt;
}

// A track choice of the command line for item i, made as the window's
// lists make it; the error text when the title has no such track.
std::string ChooseTracks(const TBatchRequest& request, int title_number, TDvdTitles& dvd, int i,
                         int title_row) {
  const TTrackLists lists = dvd.TrackLists(i);
  const std::string title = "title " + std::to_string(title_number);
  if (request.angle > 0) {
    // A chapter without the title's angle block plays alike at any angle.
    const int n = request.angle, angles = dvd.items[title_row].angles;
    if (n > angles)
      return "--angle " + std::to_string(n) + ": " + title +
             (angles > 1 ? " has " + std::to_string(angles) + " angles" : " has no angle block");
    dvd.ChooseAngleOf(i, std::min(n, dvd.items[i].angles) - 1);
  }
  if (request.audio_track) {
    const int n = *request.audio_track;
    if (n > static_cast<int>(lists.audio.size()))
      return "--audio-track " + std::to_string(n) + ": " + title + " has " +
             std::to_string(lists.audio.size()) + " audio tracks";
    // The window's list has no entry for none: no text, no stream.
    dvd.ChooseAudio(i, n - 1, n == 0 ? std::string_view() : lists.audio[n - 1]);
  }
  if (request.subtitle) {
    const int n = *request.subtitle;
    if (n >= static_cast<int>(lists.subtitles.size()))
      return "--subtitle " + std::to_string(n) + ": " + title + " has " +
             std::to_string(lists.subtitles.size() - 1) + " subtitles";
    dvd.ChooseSubtitle(i, n, lists.subtitles[n]);
  }
  return {};
}


std::optional<int> TBatch::DvdItems() {
  TBatchDvd disc;
  if (const std::optional<int> status = ListBatchDvd(request_, name_, disc)) return status;
  std::vector<int> titles;  // counted from 0
  if (request_.all_titles) {
    for (int k = 0; k < static_cast<int>(disc.titles.size()); ++k) titles.push_back(k);
  } else {
    titles.push_back(request_.title > 0 ? request_.title - 1 : disc.MainTitle());
  }
  dvd_source_ = AbsoluteFromHere(request_.paths.front()).value_or(request_.paths.front());
  std::vector<TQueueItem> chosen;
  for (const int k : titles) {
    std::vector<int> rows = {disc.titles[k]};
    std::string shown_title = "Title_" + ItemNumberText(k + 1);
    if (!request_.chapters.empty()) {
      const std::vector<int> chapters = disc.ChaptersOf(k);
      rows.clear();
      for (const int wanted : request_.chapters) {
        const auto found = std::find_if(chapters.begin(), chapters.end(), [&](int row) {
          return ChapterNumber(disc.listed.items[row].caption) == wanted;
        });
        if (found == chapters.end()) {
          std::string have;
          for (const int row : chapters)
            have += (have.empty() ? "" : ", ") +
                    std::to_string(ChapterNumber(disc.listed.items[row].caption));
          Tell(name_ + ": --chapter " + std::to_string(wanted) + ": " + shown_title +
               (have.empty() ? " has no chapters" : " has the chapters " + have));
          return kBatchBadArguments;
        }
        rows.push_back(*found);
      }
    }
    for (const int i : rows) {
      if (const std::string error = ChooseTracks(request_, k + 1, disc.dvd, i, disc.titles[k]);
          !error.empty()) {
        Tell(name_ + ": " + error);
        return kBatchBadArguments;
      }
      TQueueItem item;
      // A title is named as in the title view, a chapter as in the chapter view.
      item.caption = disc.dvd.cell_map[i].title ? shown_title
                                                : names::CaptionStem(disc.listed.items[i].caption);
      item.shown = disc.dvd.cell_map[i].title ? item.caption : shown_title + " " + item.caption;
      TListedItem listed = disc.listed.items[i];
      listed.caption = item.caption;
      item.source = ListedItemInfo(listed);
      item.dvd_row = i;
      chosen.push_back(std::move(item));
    }
  }
  queue_.dvd = std::move(disc.dvd);
  for (TQueueItem& item : chosen) queue_.Append(std::move(item));
  return std::nullopt;
}

std::optional<std::string> TBatch::OutputFolder() const {
  const std::string home = QDir::homePath().toStdString();
  if (request_.output.empty())
    return AbsoluteOutputFolder(ReadOutputFolder(exe_name_, DefaultOutputFolder()), home);
  // Typed on a command line, the folder is taken as given, spaces and all
  // (the shell has already parsed it); a relative one is the current folder's.
  const std::string& given = request_.output;
  if (given == "~" || given.rfind("~/", 0) == 0)
    return std::filesystem::path(home + given.substr(1)).lexically_normal().string();
  const std::optional<std::string> folder = AbsoluteFromHere(given);
  if (!folder) Tell(name_ + ": --output " + TooDeepText(given));
  return folder;
}

// Why folder cannot hold the outputs, or empty: it, or the nearest of its
// parents that exists, is not a folder, or is a link to nothing.
std::string OutputFolderFault(const std::string& folder) {
  namespace fs = std::filesystem;
  if (std::string fault = DanglingLinkFault(folder); !fault.empty()) return fault;
  for (fs::path path = folder; !path.empty(); path = path.parent_path()) {
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    if (type == fs::file_type::not_found) {
      if (path == path.parent_path()) return {};
      continue;
    }
    // A folder, or one that cannot be looked into: the job tells why then.
    if (type == fs::file_type::directory || type == fs::file_type::none) return {};
    return path == fs::path(folder) ? "it is not a folder" : path.string() + " is not a folder";
  }
  return {};
}


void TBatch::ItemStarted(int row, const TQueueSlot& slot) {
  // One that could not be prepared ends next, as failed.
  if (!slot.prepared) return;
  // What the job told before it started (a name shortened to fit) is told first.
  if (!slot.job.output_note.empty())
    Print(lines_, EndLive() + Head(row) + "  " + ShownText(slot.job.output_note) + "\n");
  // A line names the item as soon as it starts.
  next_tenth_[row] = 0;
  ItemProgress(row, slot);
}

void TBatch::ItemProgress(int row, const TQueueSlot& slot) {
  if (!slot.prepared) return;
  const TQueueItem& item = queue_.Item(row);
  const int seconds = Seconds(row);
  if (seconds <= 0) return ShowTimeDone(row, std::max(item.seconds_done, 0.0));
  const int points = std::max(item.points, 0);
  const double fraction = std::min(points, 10000) / 10000.0;
  if (queue_.JobsAtOnce() > 1 && terminal_) return ShowQueueProgress();
  std::optional<double> speed, left;
  if (queue_.JobsAtOnce() == 1) {
    speed = queue_.Progress().RowSpeed(row);
    left = queue_.Progress().RowSecondsLeft(row);
  }
  // Plain lines: one as it starts and at each tenth passed, none for the
  // end's own report; each names its item, as lines of items side by side
  // interleave.
  if (!terminal_ && (points >= 10000 || static_cast<int>(fraction * 10) < next_tenth_[row])) return;
  next_tenth_[row] = static_cast<int>(fraction * 10) + 1;
  ShowLine({Head(row), fraction, speed, left});
}

void TBatch::ShowTimeDone(int index, double seconds) {
  if (queue_.JobsAtOnce() > 1 && terminal_) return ShowQueueProgress();
  // Plain lines: one as it starts, then one at each minute of the source.
  const int minute = static_cast<int>(seconds / 60);
  if (!terminal_ && minute < next_tenth_[index]) return;
  next_tenth_[index] = minute + 1;
  TItemProgress progress{Head(index)};
  progress.done = seconds;
  ShowLine(progress);
}

void TBatch::ShowLine(const TItemProgress& progress) {
  if (terminal_) {
    Print(lines_, "\r" + ProgressLine(progress, kBarWidth, TerminalWidth()) + "\x1b[K");
    live_ = true;
    return;
  }
  Print(lines_, ProgressLine(progress, 0) + "\n");
}

// Items side by side share one live bar: the queue's, weighted by duration.
void TBatch::ShowQueueProgress() {
  int running = 0, ended = 0;
  for (const TQueueItem& item : queue_.Items()) {
    running += item.state == TItemState::Running;
    ended += item.state != TItemState::Running && item.state != TItemState::Waiting;
  }
  const TItemProgress progress{std::to_string(ended) + " of " + std::to_string(Total()) +
                                   " done, " + std::to_string(running) + " converting",
                               queue_.Progress().Fraction(), std::nullopt,
                               queue_.Progress().SecondsLeft()};
  Print(lines_, "\r" + ProgressLine(progress, kBarWidth, TerminalWidth()) + "\x1b[K");
  live_ = true;
}

void TBatch::Failed(int index, const std::string& why) {
  Print(lines_, EndLive() + Head(index) + "  failed: " + ShownText(why) + "\n");
  Report(index);
}

void TBatch::ItemEnded(int row, const TQueueSlot&) {
  const TQueueItem& item = queue_.Item(row);
  switch (item.state) {
    case TItemState::Stopped:
      Print(lines_, EndLive() + Head(row) + "  stopped\n");
      return Report(row);
    case TItemState::Failed:
      return Failed(row, item.details.back());
    case TItemState::Finished: {
      if (item.left_to_others) {
        Print(lines_, EndLive() + Head(row) + "  segments made; another run joins them into: " +
                          ShownText(item.output) + "\n");
        return Report(row);
      }
      if (item.done_before) {
        Print(lines_,
              EndLive() + Head(row) + "  already converted: " + ShownText(item.output) + "\n");
        return Report(row);
      }
      const int seconds = Seconds(row);
      char speed[32] = "";
      if (item.took > 0 && seconds > 0)
        std::snprintf(speed, sizeof speed, ", %.1fx", seconds / item.took);
      Print(lines_, EndLive() + Head(row) + "  converted: " + ShownText(item.output) + " (" +
                        ClockText(item.took) + speed + ")\n");
      return Report(row);
    }
    case TItemState::Waiting:
    case TItemState::Running:
      return;
  }
}

// One line of the report: an item of the queue, or (index past the queue)
// a file named that was not read before the run was stopped.
void TBatch::Report(int index) {
  if (!request_.json_report) return;
  std::string source, caption, output, status = "not started", reason;
  double took = 0;
  if (index < queue_.Count()) {
    const TQueueItem& item = queue_.Item(index);
    source = item.dvd_row >= 0 ? dvd_source_ : item.path;
    caption = item.caption;
    output = item.output;
    took = item.took;
    switch (item.state) {
      case TItemState::Finished:
        status = item.left_to_others ? "shared" : item.done_before ? "done" : "converted";
        break;
      case TItemState::Failed:
        status = "failed";
        reason = item.details.empty() ? std::string() : item.details.back();
        break;
      case TItemState::Stopped:
        status = "stopped";
        break;
      case TItemState::Waiting:
      case TItemState::Running:
        took = 0;
        break;
    }
  } else {
    source = files_.at(index);
    caption = ItemName(source);
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", took);
  report_.Write("{\"source\": " + JsonString(source) + ", \"item\": " + JsonString(caption) +
                ", \"output\": " + JsonString(output) + ", \"status\": \"" + status +
                "\", \"reason\": " + JsonString(reason) + ", \"seconds\": " + seconds + "}\n");
}

int TBatch::Run() {
  if (!LoadBatchProfile(request_.profile, exe_name_, program_folder_, profile_))
    return kBatchSomeFailed;
  queue_.job.format_opt = profile_.format_opt;
  if (const std::string error = ApplyTypedChoices(request_, profile_.lists); !error.empty()) {
    Tell(name_ + ": " + error);
    return kBatchBadArguments;
  }
  const std::optional<std::string> output = OutputFolder();
  if (!output) return kBatchBadArguments;
  const std::string folder = *output;
  // A file in the folder's place would fail every item, after each was probed.
  if (const std::string error = request_.output.empty() ? "" : OutputFolderFault(folder);
      !error.empty()) {
    Tell(name_ + ": --output " + request_.output + ": " + error);
    return kBatchBadArguments;
  }
  if (file_edition_) {
    if (const std::optional<int> status = NamedFiles()) return *status;
  } else if (const std::optional<int> status = DvdItems()) {
    return *status;
  }
  keep_shape_ = request_.keep_shape.value_or(ReadKeepShape(exe_name_));
  std::string chosen = ChosenText(profile_.lists);
  if (keep_shape_ && profile_.lists.size.enabled) chosen += ", keeping the picture's shape";
  deinterlace_ = request_.deinterlace.value_or(ReadDeinterlace(exe_name_));
  if (deinterlace_ != TDeinterlace::Automatic && profile_.lists.size.enabled)
    chosen += std::string(", deinterlacing ") + DeinterlaceWord(deinterlace_);
  crop_ = request_.crop.value_or(CropWord(ReadCrop(exe_name_)));
  if (crop_ != "auto" && profile_.lists.size.enabled) chosen += ", cropping " + crop_;
  Print(lines_, "Profile " + std::to_string(profile_.number) + ": " + profile_.name + "\n" +
                    (chosen.empty() ? "" : "Choices: " + chosen + "\n") +
                    "Output folder: " + ShownText(WithTrailingSlash(folder)) + "\n");
  const bool keep_location = ReadKeepLocation(exe_name_);
  queue_.choices = [this, keep_location](const TQueueItem& item) {
    return TJobChoices{{profile_.number, profile_.extension, file_edition_, &profile_.lists,
                        &profile_.rate_slots, &item.source,
                        QLocale::system().decimalPoint().at(0).toLatin1()},
                       keep_shape_,
                       deinterlace_,
                       keep_location,
                       crop_,
                       request_.no_resume};
  };
  queue_.output_folder = [folder] { return folder; };
  if (file_edition_)
    ReadFiles();
  else
    queue_.Start();
  // Ctrl-C, a kill or a hang-up stops the jobs under way as Stop would.
  PumpEventsUntil(
      [this] {
        if (interrupted) queue_.Stop();
        return !queue_.Converting() && !queue_.JobsRunning();
      },
      -1);
  int converted = 0, done = 0, failed = 0, stopped = 0, not_started = 0;
  for (int i = 0; i < Total(); ++i) {
    const TItemState state = i < queue_.Count() ? queue_.Item(i).state : TItemState::Waiting;
    switch (state) {
      case TItemState::Finished:
        ++(queue_.Item(i).done_before ? done : converted);
        break;
      case TItemState::Failed:
        ++failed;
        break;
      case TItemState::Stopped:
        ++stopped;
        break;
      case TItemState::Waiting:
      case TItemState::Running:
        ++not_started;
        Report(i);
        break;
    }
  }
  Print(lines_, EndLive() + BatchSummary(converted, failed, stopped, not_started, done) + "\n");
  return report_.Status(converted + done == Total() ? kBatchAllConverted : kBatchSomeFailed);
}


// "  2 angles" (--angle chooses one) for an item with an angle block.
std::string AnglesText(int angles) {
  return angles > 1 ? "  " + std::to_string(angles) + " angles" : "";
}

}  // namespace

int ListProfiles(const std::string& exe_name, const std::string& program_folder) {
  // Told whole or not at all: a damaged catalogue lists nothing.
  std::string text =
      "Profiles by number, with the choices of --size, --quality, --audio and\n"
      "--channels (* marks the one taken when none is given):\n";
  for (int n = kFirstProfile; n <= kLastProfile; ++n) {
    if (!ProfileDisplayName(n)) continue;
    TProfile profile;
    if (!LoadBatchProfile(n, exe_name, program_folder, profile)) return kBatchSomeFailed;
    text += std::to_string(n) + "  " + profile.name + "\n";
    for (size_t i = 0; i < kChoiceOptions.size(); ++i)
      if (const TOptionList& list = *ListsInOrder(profile.lists)[i]; list.enabled)
        text += "     " + std::string(kChoiceOptions[i]) + ": " + ChoiceLine(list) + "\n";
  }
  TRecordStream out(stdout, DropExeSuffix(exe_name));
  out.Write(text);
  return out.Status(kBatchAllConverted);
}

int ListDvd(const TBatchRequest& request, const std::string& exe_name) {
  const std::string name = DropExeSuffix(exe_name);
  TBatchDvd disc;
  if (const std::optional<int> status = ListBatchDvd(request, name, disc)) return *status;
  const int main_title = disc.MainTitle();
  std::string text;
  for (int k = 0; k < static_cast<int>(disc.titles.size()); ++k) {
    if (request.title > 0 && k != request.title - 1) continue;
    const int row = disc.titles[k];
    const TListedItem& title = disc.listed.items[row];
    text += "Title_" + ItemNumberText(k + 1) + "  " + title.frame_size +
            (title.display_aspect.empty() ? "" : " " + title.display_aspect) + "  " +
            TimeText(title.seconds) + AnglesText(title.angles) +
            (k == main_title ? "  (the main title)" : "") + "\n";
    for (const int chapter : disc.ChaptersOf(k))
      text += "    " + names::CaptionStem(disc.listed.items[chapter].caption) + "  " +
              TimeText(disc.listed.items[chapter].seconds) +
              AnglesText(disc.listed.items[chapter].angles) + "\n";
    const TTrackLists tracks = disc.dvd.TrackLists(row);
    text += "  --audio-track:";
    if (tracks.audio.empty()) text += " none";
    text += "\n";
    for (size_t n = 0; n < tracks.audio.size(); ++n)
      text += "    " + std::to_string(n + 1) + "  " + ShownText(tracks.audio[n]) + "\n";
    text += "  --subtitle:\n";
    for (size_t n = 0; n < tracks.subtitles.size(); ++n)
      text += "    " + std::to_string(n) + "  " + ShownText(tracks.subtitles[n]) + "\n";
  }
  TRecordStream out(stdout, name);
  out.Write(text);
  return out.Status(kBatchAllConverted);
}

int ConvertBatch(const TBatchRequest& request, const std::string& exe_name,
                 const std::string& program_folder) {
  // Ctrl-C, a kill or a dropped connection stops the running jobs as Stop
  // would, so no half file stays behind and no encoder outlives the batch.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) StopOnSignal(signal);
  // A reader of the lines that goes away must not cut the queue short.
  std::signal(SIGPIPE, SIG_IGN);
  TBatch batch(request, exe_name, program_folder);
  return batch.Run();
}

std::optional<int> BatchMain(int argc, char** argv, std::vector<std::string>& window_paths) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string exe_name = ExecutableName();
  const bool file_edition = IsFileEdition(exe_name);
  const TBatchRequest request = ParseBatchArguments(args, file_edition);
  const std::string name = DropExeSuffix(exe_name);
  switch (request.action) {
    case TBatchAction::Window:
      window_paths = request.paths;
      return std::nullopt;
    case TBatchAction::Help:
      Print(stdout, BatchUsage(name, file_edition));
      return kBatchAllConverted;
    case TBatchAction::Bad:
      Print(stderr, ShownText(name + ": " + request.error) + "\n\n" +
                        BatchUsage(ShownText(name), file_edition));
      return kBatchBadArguments;
    case TBatchAction::ListProfiles:
    case TBatchAction::ListDvd:
    case TBatchAction::Convert:
      break;
  }
  QCoreApplication app(argc, argv);
  if (request.action == TBatchAction::ListDvd) return ListDvd(request, exe_name);
  if (request.action == TBatchAction::ListProfiles) return ListProfiles(exe_name, ProgramFolder());
  return ConvertBatch(request, exe_name, ProgramFolder());
}

}  // namespace fp