// The queue on its own, with no window and no terminal: slots, stop,
// planned names, progress over items of different lengths, items that join
// a running queue, and items that cannot start.
#include "core/queue.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/journal.h"
#include "fixtures/processes.h"
#include "platform/tthread.h"
#include "profiles/profile_setup.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// Probes answer with a 10 s banner (a name holding "notmedia" is refused);
// conversions are logged in commands.log beside it, tell 5 s done, wait for
// "<input>.go" when the input's name holds "wait", end as a run that left
// the joining of its segments to another when it holds "shared", and
// write their output.
constexpr const char* kFakeEncoder = R"(#!/bin/sh
if [ "$#" -eq 2 ]; then
  case "$2" in
    *notmedia*) printf 'register.dat: not a media file\r\n'; exit 1 ;;
  esac
  printf 'Input #0, mov:\r\n  Duration: 00:00:10.00, start: 0.0, bitrate: 1100 kb/s\r\n    Stream #0:0: Video: h264, yuv420p, 640x480, 1000 kb/s, 30 fps\r\n    Stream #0:1: Audio: aac, 44100 Hz, stereo, 100 kb/s\r\n'
  exit 1
fi
for last; do :; done
printf '%s\n' "$*" >> "${0%/*}/commands.log"
printf 'frame=1 time=5.00 bitrate=800.0kbits/s\r'
case "$3" in
  *shared*) printf 'another run joins the segments\r\n'; exit 75 ;;
esac
case "$3" in
  *wait*) while [ ! -e "$3.go" ]; do sleep 0.02; done ;;
esac
echo converted > "$last"
)";

// Records what a view hears, in order.
class TRecorder : public IQueueListener {
 public:
  explicit TRecorder(TQueue& queue) : queue_(queue) { queue.AddListener(this); }
  void ItemStarted(int row, const TQueueSlot&) override {
    events.push_back("start " + std::to_string(row));
    running = std::max(running, Running());
  }
  void ItemEnded(int row, const TQueueSlot&) override {
    events.push_back("end " + std::to_string(row));
  }
  void QueueEnded(bool ran_to_end) override {
    events.push_back(ran_to_end ? "queue ran" : "queue stopped");
  }
  int Running() const {
    int n = 0;
    for (const TQueueItem& item : queue_.Items()) n += item.state == TItemState::Running;
    return n;
  }
  std::vector<std::string> events;
  int running = 0;  // the most items running at once

 private:
  TQueue& queue_;
};

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = program_.path().toStdString();
    std::ofstream qel(folder + "/profiles.qel");
    for (int n = 1; n <= 131; ++n)
      qel << "b\n176x144 320x240 480x320 640x480 1280x720\n300 500 800 1200 1600\n -f avi\n";
    qel.close();
    LoadProfile(folder + "/profiles.qel", 103, ".avi", true, "queue-test.ini", lists_, slots_,
                format_opt_);
    queue_.job.encoder_path = folder + "/register.dat";
    queue_.job.work_dir = folder + "/";
    queue_.job.format_opt = format_opt_;
    std::ofstream(queue_.job.encoder_path) << fixtures::AnsweringEachProbe(kFakeEncoder);
    chmod(queue_.job.encoder_path.c_str(), 0755);
    queue_.choices = [this](const TQueueItem& item) {
      return TJobChoices{{103, ".avi", true, &lists_, &slots_, &item.source, '.'}};
    };
    queue_.output_folder = [this] { return out_.path().toStdString(); };
  }

  // A source file and its item.
  TQueueItem Item(const std::string& name, const std::string& duration = "00:00:10") {
    const std::string path = sources_.path().toStdString() + "/" + name;
    std::ofstream(path) << "x";
    TQueueItem item;
    item.path = path;
    item.caption = fs::path(name).stem().string();
    item.shown = name;
    item.source = {path, "640x480", duration, "1000", "100", ""};
    return item;
  }

  void Release(int row) { std::ofstream(queue_.Item(row).path + ".go") << ""; }

  bool WaitIdle(int timeout_ms = 15000) {
    return PumpEventsUntil([&] { return !queue_.Converting() && !queue_.JobsRunning(); },
                           timeout_ms);
  }

  std::vector<std::string> Outputs() const {
    std::vector<std::string> names;
    for (const TQueueItem& item : queue_.Items())
      names.push_back(fs::path(item.output).filename().string());
    return names;
  }

  QTemporaryDir program_, sources_, out_;
  TOptionLists lists_;
  TVideoRateSlots slots_;
  std::string format_opt_;
  TQueue queue_;
};

TEST_F(QueueTest, NeverMoreJobsThanAskedAndEveryItemEnds) {
  for (const char* name : {"wait a-10.mp4", "wait b-10.mp4", "wait c-10.mp4", "wait d-10.mp4"})
    queue_.Append(Item(name));
  TRecorder recorder(queue_);
  queue_.SetJobsAtOnce(2);
  queue_.Start();
  ASSERT_TRUE(PumpEventsUntil([&] { return recorder.Running() == 2; }, 5000));
  for (int row = 0; row < 4; ++row) Release(row);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(recorder.running, 2);
  for (const TQueueItem& item : queue_.Items()) EXPECT_EQ(item.state, TItemState::Finished);
  EXPECT_EQ(queue_.ConvertedCount(), 4);
  // The queue ends once, after the last item, not when a slot first finds none left.
  EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "queue ran"), 1);
  EXPECT_EQ(recorder.events.back(), "queue ran");
}

// Items of one name converting side by side plan different files before any
// of them exists: a, a_1, a_2, as the encoder would name them one by one.
TEST_F(QueueTest, SameNamesSideBySidePlanDifferentFiles) {
  fs::create_directory(sources_.path().toStdString() + "/wait");
  for (const char* name : {"wait/a.mp4", "wait/a.mkv", "wait/a.mov"}) {
    TQueueItem item = Item(name);
    item.caption = "a";
    queue_.Append(item);
  }
  queue_.SetJobsAtOnce(2);
  queue_.Start();
  ASSERT_TRUE(PumpEventsUntil([&] { return queue_.Item(1).state == TItemState::Running; }, 5000));
  for (int row = 0; row < 3; ++row) Release(row);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"a.avi", "a_1.avi", "a_2.avi"}));
}

TEST_F(QueueTest, StopEndsTheJobsUnderWayAndStartsNoMore) {
  for (const char* name : {"wait a.mp4", "wait b.mp4", "wait c.mp4", "d.mp4"})
    queue_.Append(Item(name));
  TRecorder recorder(queue_);
  queue_.SetJobsAtOnce(2);
  queue_.Start();
  ASSERT_TRUE(PumpEventsUntil(
      [&] { return queue_.Item(0).points == 5000 && queue_.Item(1).points == 5000; }, 5000));
  queue_.Stop();
  // Told at once, before the processes have ended.
  EXPECT_EQ(queue_.Item(0).state, TItemState::Stopped);
  EXPECT_EQ(queue_.Item(1).state, TItemState::Stopped);
  EXPECT_FALSE(queue_.Converting());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(queue_.Item(2).state, TItemState::Waiting);
  EXPECT_EQ(queue_.Item(3).state, TItemState::Waiting);
  EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "queue stopped"), 1);
  EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "queue ran"), 0);
  // Each stopped item is still heard of when its job has ended, with its log.
  EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), "end 0"),
            recorder.events.end());
  EXPECT_NE(queue_.Item(0).log.find("time=5.00"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(out_.path().toStdString()));
}

// The whole queue's figure weighs each item by its length: half of a 10 s
// item is an eighth of 10 s + 30 s.
TEST_F(QueueTest, ProgressWeighsItemsByTheirLength) {
  queue_.Append(Item("wait short-10.mp4", "00:00:10"));
  queue_.Append(Item("wait long-30.mp4", "00:00:30"));
  queue_.Start();
  ASSERT_TRUE(PumpEventsUntil([&] { return queue_.Item(0).points == 5000; }, 5000));
  EXPECT_DOUBLE_EQ(queue_.Progress().Fraction(), 5.0 / 40);
  Release(0);
  ASSERT_TRUE(PumpEventsUntil([&] { return queue_.Item(1).points >= 0; }, 5000));
  // The long item tells 5 s of its 30.
  EXPECT_NEAR(queue_.Progress().Fraction(), 15.0 / 40, 1e-3);
  Release(1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(queue_.Progress().Running());
}

// The batch converts as it reads: items added while the queue runs join
// it, and the queue waits for the rest until it is told none will come.
TEST_F(QueueTest, ItemsThatComeWhileItRunsJoinIt) {
  TRecorder recorder(queue_);
  queue_.SetMoreComing(true);
  queue_.Start();
  EXPECT_TRUE(queue_.Converting());
  queue_.Append(Item("a-10.mp4"));
  ASSERT_TRUE(PumpEventsUntil([&] { return queue_.Item(0).state == TItemState::Finished; }, 5000));
  EXPECT_TRUE(queue_.Converting()) << "more are coming";
  queue_.Append(Item("b-10.mp4"));
  queue_.SetMoreComing(false);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(queue_.Item(1).state, TItemState::Finished);
  EXPECT_EQ(recorder.events.back(), "queue ran");
}

// A file that cannot be read stays an item when asked, and fails in its
// turn with why; the next goes on.
TEST_F(QueueTest, AnItemThatCannotStartFailsWithWhyAndTheNextGoesOn) {
  const std::vector<TNotAdded> left =
      queue_.AddFiles({Item("notmedia.mp4").path, Item("b-10.mp4").path}, {}, true);
  EXPECT_TRUE(left.empty());
  ASSERT_EQ(queue_.Count(), 2);
  EXPECT_FALSE(queue_.Item(0).not_added.empty());
  EXPECT_EQ(queue_.Item(1).source.duration, "00:00:10");
  queue_.Start();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(queue_.Item(0).state, TItemState::Failed);
  EXPECT_EQ(queue_.Item(0).details.back(), queue_.Item(0).not_added);
  EXPECT_EQ(queue_.Item(1).state, TItemState::Finished);
  EXPECT_EQ(queue_.FailedCount(), 1);
  EXPECT_EQ(queue_.LastFailure(), "notmedia: " + queue_.Item(0).not_added);

  // Without keeping them, the unreadable are left out and told.
  TQueue other;
  other.job = queue_.job;
  const std::vector<TNotAdded> missed = other.AddFiles({Item("notmedia.mp4").path}, {});
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_EQ(other.Count(), 0);
}

// A long job that starts when no item waits takes the free slots for its
// segments side by side; never more than the jobs at once in all.
TEST_F(QueueTest, SegmentsSideBySideTakeOnlySlotsNoItemWaitsFor) {
  setenv("FRAMEPRESS_SEGMENT_SECONDS", "3", 1);
  const struct {
    int jobs;
    std::vector<const char*> durations;
    std::vector<int> workers;  // each item's, in order
  } cases[] = {
      {2, {"00:00:12"}, {2}},
      {4, {"00:00:10"}, {3}},                 // no more than its segments
      {3, {"00:00:10", "00:00:10"}, {1, 2}},  // the first leaves them to the item waiting
      {2, {"00:00:05"}, {1}},                 // one segment: encoded in one piece
      {1, {"00:00:30"}, {1}},
  };
  int n = 0;
  for (const auto& c : cases) {
    queue_.Clear();
    fs::remove(program_.path().toStdString() + "/commands.log");
    for (const char* duration : c.durations)
      queue_.Append(Item("case" + std::to_string(n++) + ".mp4", duration));
    queue_.SetJobsAtOnce(c.jobs);
    queue_.Start();
    ASSERT_TRUE(WaitIdle());
    // Side by side, the jobs log in any order: each item's line by its input.
    std::ifstream log(program_.path().toStdString() + "/commands.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), c.durations.size());
    std::vector<int> workers;
    for (const TQueueItem& item : queue_.Items())
      for (const std::string& line : lines) {
        if (line.find(item.path) == std::string::npos) continue;
        const size_t at = line.find("-segworkers ");
        workers.push_back(at == std::string::npos ? 1 : std::atoi(line.c_str() + at + 12));
      }
    EXPECT_EQ(workers, c.workers) << c.jobs << " jobs at once";
    for (const TQueueItem& item : queue_.Items()) EXPECT_EQ(item.state, TItemState::Finished);
  }
  unsetenv("FRAMEPRESS_SEGMENT_SECONDS");
}

// The slots a job took stay taken: an item added meanwhile waits for it.
TEST_F(QueueTest, ItemsAddedWhileALongJobHoldsTheSlotsWait) {
  setenv("FRAMEPRESS_SEGMENT_SECONDS", "3", 1);
  TRecorder recorder(queue_);
  queue_.Append(Item("wait long.mp4", "00:00:12"));
  queue_.SetJobsAtOnce(2);
  queue_.Start();
  ASSERT_TRUE(PumpEventsUntil([&] { return queue_.Item(0).points > 0; }, 5000));
  queue_.Append(Item("later.mp4"));
  PumpEventsUntil([] { return false; }, 300);
  EXPECT_EQ(queue_.Item(1).state, TItemState::Waiting);
  Release(0);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(queue_.Item(1).state, TItemState::Finished);
  EXPECT_EQ(recorder.running, 1);
  unsetenv("FRAMEPRESS_SEGMENT_SECONDS");
}

// A run that made its share of a job's segments, another run joining
// them, ends well but names no file of its own; the batch's jobs ask the
// encoder to record the job on the output before it is named.
TEST_F(QueueTest, ARunThatLeftTheJoinToAnotherEndsWell) {
  queue_.skip_done = true;
  queue_.Append(Item("shared.mp4"));
  queue_.Start();
  ASSERT_TRUE(WaitIdle());
  const TQueueItem& item = queue_.Item(0);
  EXPECT_EQ(item.state, TItemState::Finished);
  EXPECT_TRUE(item.left_to_others);
  EXPECT_EQ(fs::path(item.output).filename(), "shared.avi");
  EXPECT_FALSE(fs::exists(item.output));
  EXPECT_EQ(queue_.ConvertedCount(), 1);
  std::ifstream log(program_.path().toStdString() + "/commands.log");
  std::string line;
  std::getline(log, line);
  EXPECT_NE(line.find(" -jobrecord"), std::string::npos) << line;
}

// Rows added one by one would each rewrite the whole journal: while files
// are added it keeps a few moments behind instead, and catches up once the
// adding ends, with no further change to set it off.
TEST_F(QueueTest, AddingManyFilesRewritesTheJournalByTheMomentNotByTheRow) {
  QTemporaryDir state;
  const std::string journal_path = state.path().toStdString() + "/queue.json";
  TJournal journal(queue_, journal_path, [] { return true; });
  ASSERT_TRUE(journal.Take());
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  inotify_add_watch(watch, state.path().toUtf8().constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
  // How often the journal was put in place, by rename or by a write of its own.
  int seen = 0;
  const auto rewrites = [&] {
    alignas(inotify_event) char events[8192];
    for (long n; (n = read(watch, events, sizeof events)) > 0;)
      for (long at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string(event->name) == "queue.json") ++seen;
        at += static_cast<long>(sizeof(inotify_event) + event->len);
      }
    return seen;
  };

  std::vector<std::string> files;
  for (int n = 0; n < 120; ++n) files.push_back(Item("clip" + std::to_string(n) + ".mp4").path);
  const auto start = std::chrono::steady_clock::now();
  queue_.AddFiles(files, {});
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_EQ(queue_.Count(), 120);
  EXPECT_LE(rewrites(), spent.count() / 250 + 3) << spent.count() << " ms";

  TJournalState left;
  EXPECT_TRUE(PumpEventsUntil(
      [&] {
        left = {};
        return journal.ReadLeft(left) && left.items.size() == 120u;
      },
      2000))
      << left.items.size();
  close(watch);
}

// A failed item tells why in one plain sentence: the programs' names left
// out, a capital first and a full stop last.
TEST(FailureSentence, TheLastLineAsAPersonReadsIt) {
  const struct {
    std::vector<std::string> details;
    const char* sentence;
  } cases[] = {
      {{"frame=  20", "register.dat: the source ended at 5.70 s of 20.00 s"},
       "The source ended at 5.70 s of 20.00 s."},
      {{"Unknown encoder"}, "Unknown encoder."},
      {{"ffmpeg: Invalid data found when processing input"},
       "Invalid data found when processing input."},
      {{"The encoder was killed by signal 9 (Killed)."},
       "The encoder was killed by signal 9 (Killed)."},
      {{"Is it there?"}, "Is it there?"},
      {{"register.dat:   "}, "The conversion failed."},
      {{}, "The conversion failed."},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureSentence(c.details), c.sentence) << c.sentence;
}

}  // namespace
}  // namespace fp
