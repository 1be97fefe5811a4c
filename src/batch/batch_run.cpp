#include "batch/batch_run.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "batch/batch_choices.h"
#include "batch/batch_progress.h"
#include "convert/encoder_output.h"
#include "convert/encoder_runner.h"
#include "convert/file_job.h"
#include "convert/probe_tracks.h"
#include "convert/queue_job.h"
#include "convert/queue_progress.h"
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

void Print(FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

// One line on stderr; the names in it are the user's and are shown escaped.
void Tell(const std::string& line) {
  Print(stderr, ShownText(line) + "\n");
}

std::string Absolute(const std::string& path) {
  return QDir::current().absoluteFilePath(QString::fromLocal8Bit(path.c_str())).toStdString();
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

// One item of the queue: a probed file or a listed DVD title.
struct TBatchItem {
  std::string shown;  // the name on its lines
  std::string caption;
  Toriginalinfo info;
  std::optional<TDvdJobItem> dvd;
  std::string not_added;  // why a file could not be read as a video
};

class TBatch {
 public:
  TBatch(const TBatchRequest& request, const std::string& exe_name,
         const std::string& program_folder)
      : request_(request),
        exe_name_(exe_name),
        name_(DropExeSuffix(exe_name)),
        file_edition_(IsFileEdition(exe_name)),
        terminal_(isatty(STDOUT_FILENO) != 0) {
    job_.encoder_path = program_folder + "/register.dat";
    job_.work_dir = program_folder + "/";
    TRunnerHooks hooks;
    hooks.ShowProgress = [this](int points) { ShowProgress(points); };
    hooks.ShowTimeDone = [this](int64_t seconds) { ShowTimeDone(static_cast<double>(seconds)); };
    hooks.JobFinished = [this](const TJobOutcome& outcome) {
      outcome_ = outcome;
      job_ended_ = true;
    };
    // A missing part is told on the line of each item it fails.
    runner_ = std::make_unique<TEncoderRunner>(std::move(hooks));
  }

  int Run(const std::string& program_folder);

 private:
  // Fills items_; an exit status when there is nothing to convert.
  std::optional<int> FileItems();
  std::optional<int> DvdItems();
  std::string OutputFolder() const;
  // One item's job; true when it made its file.
  bool Convert(int index, const std::string& folder);
  void ShowProgress(int points);
  void ShowTimeDone(double seconds);
  void ShowLine(const TItemProgress& progress);
  std::string Head(int index) const;
  // Text that ends a live bar's line before other text is printed.
  std::string EndLive() {
    if (!live_) return {};
    live_ = false;
    return "\r\x1b[K";
  }
  int TerminalWidth() const {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col - 1;
    return 79;
  }

  const TBatchRequest& request_;
  const std::string exe_name_;
  const std::string name_;
  const bool file_edition_;
  const bool terminal_;
  TProfile profile_;
  intputrec job_;
  std::unique_ptr<TEncoderRunner> runner_;
  std::vector<TBatchItem> items_;
  TQueueProgress queue_{SteadySeconds};
  int running_ = -1;    // the item under way
  int next_tenth_ = 0;  // plain lines: the next tenth (the next minute done) to print
  bool live_ = false;   // a live bar is on the terminal's last line
  bool job_ended_ = false;
  bool keep_shape_ = false;
  TDeinterlace deinterlace_ = TDeinterlace::Automatic;
  TJobOutcome outcome_;
};

std::string TBatch::Head(int index) const {
  return "[" + std::to_string(index + 1) + "/" + std::to_string(items_.size()) + "] " +
         items_[index].shown;
}

// A track choice of the command line for a file, numbered as the window's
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

std::optional<int> TBatch::FileItems() {
  std::vector<std::string> paths;
  for (const std::string& path : request_.paths) paths.push_back(Absolute(path));
  for (const std::string& file : FilesToAdd(paths)) {
    if (interrupted) return kBatchSomeFailed;
    TBatchItem item;
    item.shown = ShownText(std::filesystem::path(file).filename().string());
    item.caption = ItemName(file);
    runner_->ProbeMedia(file, job_.encoder_path, job_.work_dir);
    runner_->WaitForProbe();
    if (const std::optional<Toriginalinfo> info = SourceFromProbe(file, runner_->probe)) {
      item.info = *info;
      // The tracks a file offers, for a chosen audio track or subtitle.
      ReadProbeTracks(runner_->LastProbe().output, item.info);
      AddSubtitleFiles(item.info);
      item.not_added = ChooseFileTracks(request_, item.info);
    } else
      item.not_added =
          NotAddedReason(runner_->LastProbe(), TEncoderRunner::kProbeDeadlineMs / 1000);
    items_.push_back(std::move(item));
  }
  if (items_.empty()) {
    Tell(name_ + ": the folders named hold no video files");
    return kBatchSomeFailed;
  }
  return std::nullopt;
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

std::string Trimmed(const std::string& caption) {
  const size_t first = caption.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : caption.substr(first);
}

// Lists the request's DVD; an exit status, with the reason printed, when
// there is none to list.
std::optional<int> ListBatchDvd(const TBatchRequest& request, const std::string& name,
                                TBatchDvd& out) {
  std::vector<std::string> paths;
  for (const std::string& path : request.paths) paths.push_back(Absolute(path));
  const TDvdPaths sorted = SortDvdPaths(paths);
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
std::string ChooseTracks(const TBatchRequest& request, int title_number, TDvdTitles& dvd, int i) {
  const TTrackLists lists = dvd.TrackLists(i);
  const std::string title = "title " + std::to_string(title_number);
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
      if (const std::string error = ChooseTracks(request_, k + 1, disc.dvd, i); !error.empty()) {
        Tell(name_ + ": " + error);
        return kBatchBadArguments;
      }
      TBatchItem item;
      // A title is named as in the title view, a chapter as in the chapter view.
      item.caption =
          disc.dvd.cell_map[i].title ? shown_title : Trimmed(disc.listed.items[i].caption);
      item.shown = disc.dvd.cell_map[i].title ? item.caption : shown_title + " " + item.caption;
      TListedItem listed = disc.listed.items[i];
      listed.caption = item.caption;
      item.info = ListedItemInfo(listed);
      item.dvd = DvdJobItemOf(disc.dvd.items[i], item.caption);
      items_.push_back(std::move(item));
    }
  }
  return std::nullopt;
}

std::string TBatch::OutputFolder() const {
  const std::string home = QDir::homePath().toStdString();
  if (request_.output.empty())
    return AbsoluteOutputFolder(ReadOutputFolder(exe_name_, DefaultOutputFolder()), home);
  // Typed on a command line, the folder is taken as given, spaces and all
  // (the shell has already parsed it); a relative one is the current folder's.
  const std::string& given = request_.output;
  if (given == "~" || given.rfind("~/", 0) == 0)
    return std::filesystem::path(home + given.substr(1)).lexically_normal().string();
  return Absolute(given);
}

// Why folder cannot hold the outputs, or empty: it, or the nearest of its
// parents that exists, is not a folder.
std::string OutputFolderFault(const std::string& folder) {
  namespace fs = std::filesystem;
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

void TBatch::ShowProgress(int points) {
  if (running_ < 0) return;
  const int seconds = HmsToSeconds(items_[running_].info.duration);
  if (seconds <= 0) return ShowTimeDone(0);
  const double fraction = std::clamp(points, 0, 10000) / 10000.0;
  queue_.RowProgress(running_, fraction * seconds);
  // Plain lines: one at each tenth passed, none for the end's own report.
  if (!terminal_ && (points >= 10000 || static_cast<int>(fraction * 10) < next_tenth_)) return;
  next_tenth_ = static_cast<int>(fraction * 10) + 1;
  ShowLine({Head(running_), fraction, queue_.RowSpeed(), queue_.RowSecondsLeft()});
}

void TBatch::ShowTimeDone(double seconds) {
  if (running_ < 0) return;
  // Plain lines: one as it starts, then one at each minute of the source.
  const int minute = static_cast<int>(seconds / 60);
  if (!terminal_ && minute < next_tenth_) return;
  next_tenth_ = minute + 1;
  TItemProgress progress{Head(running_)};
  progress.done = seconds;
  ShowLine(progress);
}

void TBatch::ShowLine(const TItemProgress& progress) {
  if (terminal_) {
    Print(stdout, "\r" + ProgressLine(progress, kBarWidth, TerminalWidth()) + "\x1b[K");
    live_ = true;
    return;
  }
  Print(stdout, ProgressLine(progress, 0) + "\n");
}

bool TBatch::Convert(int index, const std::string& folder) {
  const TBatchItem& item = items_[index];
  auto fail = [&](const std::string& why) {
    Print(stdout, EndLive() + Head(index) + "  failed: " + ShownText(why) + "\n");
    return false;
  };
  if (!item.not_added.empty()) return fail(item.not_added);
  const TJobChoices choices{
      {profile_.number, profile_.extension, file_edition_, &profile_.lists, &profile_.rate_slots,
       &item.info, QLocale::system().decimalPoint().at(0).toLatin1()},
      keep_shape_,
      deinterlace_,
      ReadKeepLocation(exe_name_)};
  std::string reason;
  const bool prepared = item.dvd ? PrepareDvdRowJob(choices, *item.dvd, folder, job_, reason)
                                 : PrepareFileRowJob(choices, item.caption, folder, job_, reason);
  if (!prepared) return fail(reason);
  running_ = index;
  next_tenth_ = 0;  // a line names the item as soon as it starts
  job_ended_ = false;
  queue_.RowStarted(index);
  const double started = SteadySeconds();
  runner_->StartEncoder(job_);
  ShowProgress(0);
  bool stopping = false;
  PumpEventsUntil(
      [&] {
        if (interrupted && !stopping) {
          stopping = true;
          runner_->TerminateJob();
        }
        return job_ended_;
      },
      -1);
  running_ = -1;
  queue_.RowEnded(index);
  if (stopping) {
    Print(stdout, EndLive() + Head(index) + "  stopped\n");
    return false;
  }
  if (!JobMadeOutput(outcome_, job_.output)) return fail(FailureDetails(outcome_).back());
  const double took = SteadySeconds() - started;
  const int seconds = HmsToSeconds(item.info.duration);
  char speed[32] = "";
  if (took > 0 && seconds > 0) std::snprintf(speed, sizeof speed, ", %.1fx", seconds / took);
  Print(stdout, EndLive() + Head(index) + "  converted: " + ShownText(FinalOutput(outcome_, job_.output)) +
                    " (" + ClockText(took) + speed + ")\n");
  return true;
}

int TBatch::Run(const std::string& program_folder) {
  if (!LoadBatchProfile(request_.profile, exe_name_, program_folder, profile_))
    return kBatchSomeFailed;
  job_.format_opt = profile_.format_opt;
  if (const std::string error = ApplyTypedChoices(request_, profile_.lists); !error.empty()) {
    Tell(name_ + ": " + error);
    return kBatchBadArguments;
  }
  const std::string folder = OutputFolder();
  // A file in the folder's place would fail every item, after each was probed.
  if (const std::string error = request_.output.empty() ? "" : OutputFolderFault(folder);
      !error.empty()) {
    Tell(name_ + ": --output " + request_.output + ": " + error);
    return kBatchBadArguments;
  }
  if (const std::optional<int> status = file_edition_ ? FileItems() : DvdItems()) return *status;
  keep_shape_ = request_.keep_shape.value_or(ReadKeepShape(exe_name_));
  std::string chosen = ChosenText(profile_.lists);
  if (keep_shape_ && profile_.lists.size.enabled) chosen += ", keeping the picture's shape";
  deinterlace_ = request_.deinterlace.value_or(ReadDeinterlace(exe_name_));
  if (deinterlace_ != TDeinterlace::Automatic && profile_.lists.size.enabled)
    chosen += std::string(", deinterlacing ") + DeinterlaceWord(deinterlace_);
  Print(stdout, "Profile " + std::to_string(profile_.number) + ": " + profile_.name + "\n" +
                    (chosen.empty() ? "" : "Choices: " + chosen + "\n") +
                    "Output folder: " + ShownText(WithTrailingSlash(folder)) + "\n");
  std::vector<int> seconds;
  for (const TBatchItem& item : items_) seconds.push_back(HmsToSeconds(item.info.duration));
  queue_.Start(seconds, std::vector<bool>(items_.size(), true));
  int converted = 0, failed = 0, stopped = 0;
  int index = 0;
  for (; index < static_cast<int>(items_.size()) && !interrupted; ++index) {
    if (Convert(index, folder))
      ++converted;
    else if (interrupted)
      ++stopped;
    else
      ++failed;
  }
  const int not_started = static_cast<int>(items_.size()) - index;
  Print(stdout, BatchSummary(converted, failed, stopped, not_started) + "\n");
  return converted == static_cast<int>(items_.size()) ? kBatchAllConverted : kBatchSomeFailed;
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
  Print(stdout, text);
  return kBatchAllConverted;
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
            TimeText(title.seconds) + (k == main_title ? "  (the main title)" : "") + "\n";
    for (const int chapter : disc.ChaptersOf(k))
      text += "    " + Trimmed(disc.listed.items[chapter].caption) + "  " +
              TimeText(disc.listed.items[chapter].seconds) + "\n";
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
  Print(stdout, text);
  return kBatchAllConverted;
}

int ConvertBatch(const TBatchRequest& request, const std::string& exe_name,
                 const std::string& program_folder) {
  // Ctrl-C or a kill stops the running job as Stop would, so no half file
  // stays behind and no encoder outlives the batch.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  // A reader of the lines that goes away must not cut the queue short.
  std::signal(SIGPIPE, SIG_IGN);
  TBatch batch(request, exe_name, program_folder);
  return batch.Run(program_folder);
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
