// The probe pool against a fake encoder that keeps a record of what runs:
// results in the order given whatever order the probes end in, never more
// probes at once than slots, nothing left running once it is stopped.
#include "convert/probe_pool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fixtures/processes.h"
#include "sources/file_sources.h"

namespace fp {
namespace {

// The encoder reads one path after another, each ended by a zero byte, and
// answers each with a banner ended by a zero byte. Each probe writes its
// process's pid to pids, leaves a mark in run/ while it lasts and logs
// "start NAME RUNNING" as it begins, RUNNING being the probes under way then.
// A name's digits are its duration's seconds. Names holding
//   waitlast  wait until a name holding "last" has been probed;
//   wave      wait until one of them has seen three probes run at once;
//   gate      wait until gate.open exists;
//   hang      never end by themselves;
//   crash     end the process half-way through the banner;
//   broken    are no media.
constexpr const char* kRecordingEncoder = R"sh(#!/bin/bash
dir="${0%/*}"
[ "$1" = --probe-each ] || exit 2
echo $$ >> "$dir/processes"
while IFS= read -r -d '' path; do
name="${path##*/}"
echo $$ >> "$dir/pids"
: > "$dir/run/$$"
echo "start $name $(ls "$dir/run" | wc -l)" >> "$dir/log"
case "$name" in
  *waitlast*) while [ ! -e "$dir/last.probed" ]; do sleep 0.02; done ;;
  *last*) : > "$dir/last.probed" ;;
esac
case "$name" in
  *wave*) while [ ! -e "$dir/wave.open" ]; do
      [ "$(ls "$dir/run" | wc -l)" -ge 3 ] && : > "$dir/wave.open"
      sleep 0.02
    done ;;
  *gate*) while [ ! -e "$dir/gate.open" ]; do sleep 0.02; done ;;
  *hang*) sleep 60 ;;
  *crash*) rm "$dir/run/$$"; printf 'Input #0, avi:\r\n  Duration: 00:00:09.00, start'; kill -SEGV $$ ;;
  *broken*) rm "$dir/run/$$"; printf 'register.dat: not a media file\r\n\0'; continue ;;
esac
seconds=$(echo "$name" | tr -cd 0-9)
rm "$dir/run/$$"
printf 'Input #0, avi:\r\n  Duration: 00:00:%02d.00, start: 0.0, bitrate: 900 kb/s\r\n    Stream #0:0: Video: h264, yuv420p, 640x480, 800 kb/s, 25 fps\r\n\0' "$((10#${seconds:-0}))"
done
)sh";

class ProbePoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Dir() + "/run");
    std::ofstream(Encoder()) << kRecordingEncoder;
    chmod(Encoder().c_str(), 0755);
  }
  std::string Dir() const { return dir_.path().toStdString(); }
  std::string Encoder() const { return Dir() + "/register.dat"; }

  // Probes names (as paths in a folder of their own) and keeps what comes back.
  void ProbeEach(TProbePool& pool, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back("/videos/" + name);
    pool.ProbeEach(paths, Encoder(), Dir(), [&](TProbed& probed) {
      taken_.push_back(probed);
      return true;
    });
  }

  std::vector<std::string> TakenNames() const {
    std::vector<std::string> names;
    for (const TProbed& probed : taken_) names.push_back(probed.path.substr(8));
    return names;
  }

  // The log's "start" lines, as names and the probes running then.
  std::vector<std::pair<std::string, int>> Starts() const {
    std::vector<std::pair<std::string, int>> starts;
    std::ifstream log(Dir() + "/log");
    std::string word, name;
    int running = 0;
    while (log >> word >> name >> running) starts.emplace_back(name, running);
    return starts;
  }

  // The process of each probe, in the order the probes began.
  std::vector<pid_t> Pids(const char* file_name = "pids") const {
    std::vector<pid_t> pids;
    std::ifstream file(Dir() + "/" + file_name);
    for (pid_t pid; file >> pid;) pids.push_back(pid);
    return pids;
  }
  // The encoder processes that were started.
  std::vector<pid_t> Processes() const { return Pids("processes"); }

  QTemporaryDir dir_;
  std::vector<TProbed> taken_;
  std::vector<std::string> reports_;
};

TEST_F(ProbePoolTest, ResultsComeInTheOrderGivenWhenLaterProbesEndFirst) {
  TProbePool pool(3, nullptr);
  pool.SetProbeDeadline(20000);  // a pool that runs one at a time fails, not hangs
  const std::vector<std::string> names = {"01waitlast.avi", "02.avi",     "03broken.avi",
                                          "04.avi",         "05last.avi", "06.avi"};
  ProbeEach(pool, names);
  EXPECT_EQ(TakenNames(), names);
  // Each result is its own file's, not the one that ended before it.
  std::vector<std::string> durations;
  for (const TProbed& probed : taken_) durations.push_back(probed.probe.probe_duration);
  EXPECT_EQ(durations, std::vector<std::string>(
                           {"00:00:01", "00:00:02", "", "00:00:04", "00:00:05", "00:00:06"}));
  EXPECT_EQ(taken_[0].probe.probe_total_kbps, "900");
  EXPECT_EQ(taken_[2].probe.probe_total_kbps, "");
  EXPECT_EQ(taken_[2].outcome.output, "register.dat: not a media file\r\n");
  EXPECT_TRUE(taken_[2].outcome.started);
  // The first file's probe ran on until the last one's had ended.
  EXPECT_FALSE(taken_[0].outcome.timed_out);
  EXPECT_EQ(Starts().size(), names.size());
  EXPECT_FALSE(pool.Probing());
}

TEST_F(ProbePoolTest, NeverMoreProbesAtOnceThanSlots) {
  // The first three wait for each other: they pass only when three run at once.
  TProbePool pool(3, nullptr);
  pool.SetProbeDeadline(20000);  // a pool that runs fewer fails, not hangs
  std::vector<std::string> names = {"1wave.avi", "2wave.avi", "3wave.avi"};
  for (int n = 4; n <= 12; ++n) names.push_back(std::to_string(n) + ".avi");
  ProbeEach(pool, names);
  EXPECT_EQ(TakenNames(), names);
  int most = 0;
  for (const auto& [name, running] : Starts()) {
    EXPECT_LE(running, 3) << name;
    most = std::max(most, running);
  }
  EXPECT_EQ(most, 3);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(taken_[i].outcome.timed_out);
}

// A file whose probe holds on holds back only the lookahead's files after it.
TEST_F(ProbePoolTest, ProbesStartNoFurtherThanTheLookaheadPastTheNextResult) {
  TProbePool pool(2, nullptr);
  pool.SetLookahead(4);
  std::vector<std::string> names = {"0gate.avi"};
  for (int n = 1; n <= 9; ++n) names.push_back(std::to_string(n) + ".avi");
  size_t started_while_held = 0;
  QTimer user;
  user.setInterval(5);
  QObject::connect(&user, &QTimer::timeout, [&] {
    // Only the gate's probe runs: the pool has started all it may.
    const auto starts = Starts();
    const bool gate_logged = std::any_of(
        starts.begin(), starts.end(), [](const auto& start) { return start.first == "0gate.avi"; });
    if (pool.Busy() != 1 || !gate_logged) return;
    user.stop();
    started_while_held = Starts().size();
    EXPECT_TRUE(taken_.empty());
    std::ofstream(Dir() + "/gate.open") << "";
  });
  user.start();
  ProbeEach(pool, names);
  EXPECT_EQ(started_while_held, 4u);
  EXPECT_EQ(TakenNames(), names);
}

TEST_F(ProbePoolTest, AProbeThatHangsIsEndedAtItsDeadlineAndTheRestFollowInOrder) {
  TProbePool pool(2, nullptr);
  pool.SetProbeDeadline(500);
  ProbeEach(pool, {"1.avi", "2hang.avi", "3.avi", "4.avi"});
  EXPECT_EQ(TakenNames(), std::vector<std::string>({"1.avi", "2hang.avi", "3.avi", "4.avi"}));
  EXPECT_TRUE(taken_[1].outcome.timed_out);
  EXPECT_EQ(taken_[1].probe.probe_total_kbps, "");
  for (size_t i : {0u, 2u, 3u}) {
    EXPECT_FALSE(taken_[i].outcome.timed_out) << i;
    EXPECT_EQ(taken_[i].probe.probe_total_kbps, "900") << i;
  }
}

// Stopped by End (the window closes) or by its taker: every probe under way
// ends with its whole group, and nothing more is taken.
TEST_F(ProbePoolTest, StoppingEndsEveryProbeUnderWay) {
  for (const bool by_taker : {false, true}) {
    SCOPED_TRACE(by_taker ? "the taker says stop" : "End");
    std::filesystem::remove(Dir() + "/pids");
    std::filesystem::remove(Dir() + "/log");
    TProbePool pool(2, nullptr);
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
      if (Starts().size() < 3 || pool.Busy() != 2) return;
      user.stop();
      if (!by_taker) pool.End();
    });
    user.start();
    std::vector<std::string> taken;
    pool.ProbeEach({"/v/1.avi", "/v/2hang.avi", "/v/3hang.avi", "/v/4.avi"}, Encoder(), Dir(),
                   [&](TProbed& probed) {
                     taken.push_back(probed.path);
                     // The first result arrives while two probes still hang.
                     if (!by_taker) return true;
                     return !PumpEventsUntil([&] { return !user.isActive(); }, 10000);
                   });
    EXPECT_EQ(taken, std::vector<std::string>({"/v/1.avi"}));
    EXPECT_FALSE(pool.Probing());
    const std::vector<pid_t> pids = Pids();
    EXPECT_EQ(pids.size(), 3u) << "the fourth file is never probed";
    for (pid_t pid : pids)
      EXPECT_TRUE(
          PumpEventsUntil([&] { return fixtures::LiveProcessesInGroup(pid).empty(); }, 5000))
          << pid;
  }
}

TEST_F(ProbePoolTest, ManyFilesGoThroughOneProcessPerSlotThatEndsWithTheAdding) {
  TProbePool pool(2, nullptr);
  std::vector<std::string> names;
  for (int n = 1; n <= 30; ++n) names.push_back(std::to_string(n % 60) + ".avi");
  names[7] = "8broken.avi";
  ProbeEach(pool, names);
  EXPECT_EQ(TakenNames(), names);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(taken_[i].probe.probe_total_kbps, i == 7 ? "" : "900") << names[i];
  EXPECT_EQ(taken_[7].outcome.output, "register.dat: not a media file\r\n");
  EXPECT_EQ(taken_[29].probe.probe_duration, "00:00:30");
  EXPECT_EQ(pool.ProcessStarts(), 2);
  const std::vector<pid_t> processes = Processes();
  ASSERT_EQ(processes.size(), 2u);
  // Nothing is left waiting for files that will not come.
  for (pid_t pid : processes)
    EXPECT_TRUE(PumpEventsUntil([&] { return !fixtures::ProcessAlive(pid); }, 5000)) << pid;
  // The next adding starts its own.
  ProbeEach(pool, {"31.avi"});
  EXPECT_EQ(pool.ProcessStarts(), 3);
}

// A file that ends the encoder (a crash in the reader, or the deadline) fails
// alone with what was said of it; a new process reads the files after it.
TEST_F(ProbePoolTest, AFileThatEndsTheProcessFailsAloneAndTheNextStartsAnother) {
  for (const std::string kind : {"crash", "hang"}) {
    SCOPED_TRACE(kind);
    taken_.clear();
    TProbePool pool(1, nullptr);
    pool.SetProbeDeadline(kind == "hang" ? 500 : 20000);
    const std::vector<std::string> names = {"1.avi", "2" + kind + ".avi", "3.avi", "4.avi"};
    ProbeEach(pool, names);
    ASSERT_EQ(TakenNames(), names);
    const TProbed& failed = taken_[1];
    EXPECT_TRUE(failed.outcome.started);
    EXPECT_EQ(failed.outcome.timed_out, kind == "hang");
    EXPECT_EQ(failed.probe.probe_total_kbps, "");
    EXPECT_FALSE(SourceFromProbe(failed.path, failed.probe));
    if (kind == "crash") {
      // Only the lines it finished count.
      EXPECT_EQ(failed.outcome.output, "Input #0, avi:\r\n");
      EXPECT_EQ(NotAddedReason(failed.outcome, 35),
                "it holds no video or audio that can be converted");
    } else {
      EXPECT_EQ(NotAddedReason(failed.outcome, 35), "reading it took longer than 35 seconds");
    }
    for (size_t i : {0u, 2u, 3u}) {
      EXPECT_FALSE(taken_[i].outcome.timed_out) << i;
      EXPECT_EQ(taken_[i].probe.probe_total_kbps, "900") << i;
      EXPECT_EQ(taken_[i].probe.probe_duration, "00:00:0" + std::to_string(i + 1)) << i;
    }
    EXPECT_EQ(pool.ProcessStarts(), 2);
  }
}

// A process that went while it waited for the next file (here it stops
// reading after one) costs that file nothing: another one reads it.
TEST_F(ProbePoolTest, AProcessGoneWhileIdleIsReplacedForTheNextFile) {
  std::ofstream(Encoder()) << R"sh(#!/bin/bash
IFS= read -r -d '' path
exec 0<&-
printf 'Input #0, avi:\r\n  Duration: 00:00:01.00, start: 0.0, bitrate: 900 kb/s\r\n\0'
sleep 0.3
)sh";
  TProbePool pool(1, nullptr);
  ProbeEach(pool, {"1.avi", "2.avi", "3.avi"});
  ASSERT_EQ(taken_.size(), 3u);
  for (const TProbed& probed : taken_)
    EXPECT_EQ(probed.probe.probe_total_kbps, "900") << probed.path;
  EXPECT_EQ(pool.ProcessStarts(), 3);
}

// Paths travel as bytes: a newline, a byte that is no UTF-8, spaces at the
// ends, a name that looks like an option.
TEST_F(ProbePoolTest, PathsReachTheEncoderByteForByte) {
  std::ofstream(Encoder()) << R"sh(#!/bin/bash
while IFS= read -r -d '' path; do
  printf '%s\0' "$path" >> "${0%/*}/paths.$$"
  printf 'Input #0, avi:\r\n  Duration: 00:00:01.00, start: 0.0, bitrate: 900 kb/s\r\n\0'
done
)sh";
  const std::vector<std::string> paths = {
      "/v/two\nlines.avi", "/v/latin1 \xE9t\xE9.avi", " /v/ spaced .avi ", "-i", "",
      "/v/plain.avi"};
  TProbePool pool(2, nullptr);
  std::vector<std::string> taken;
  pool.ProbeEach(paths, Encoder(), Dir(), [&](TProbed& probed) {
    EXPECT_EQ(probed.probe.probe_total_kbps, "900") << probed.path;
    taken.push_back(probed.path);
    return true;
  });
  EXPECT_EQ(taken, paths);
  // One record per process: bash may write a path with a newline in two
  // pieces, which a shared file would interleave.
  std::vector<std::string> received;
  for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
    if (entry.path().filename().string().rfind("paths.", 0) != 0) continue;
    std::ifstream file(entry.path());
    for (std::string path; std::getline(file, path, '\0');) received.push_back(path);
  }
  std::sort(received.begin(), received.end());
  std::vector<std::string> sent = paths;
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(received, sent);
}

TEST_F(ProbePoolTest, AMissingEncoderIsReportedOnceForAllItsProbes) {
  TProbePool pool(3, [&](const std::string& message) { reports_.push_back(message); });
  const std::string missing = Dir() + "/none/register.dat";
  const auto probe = [&] {
    taken_.clear();
    pool.ProbeEach({"/v/1.avi", "/v/2.avi", "/v/3.avi", "/v/4.avi"}, missing, Dir(),
                   [&](TProbed& probed) {
                     taken_.push_back(probed);
                     return true;
                   });
  };
  probe();
  ASSERT_EQ(taken_.size(), 4u);
  for (const TProbed& probed : taken_) {
    EXPECT_FALSE(probed.outcome.started);
    EXPECT_FALSE(probed.outcome.start_error.empty());
  }
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find(missing), std::string::npos);
  probe();
  EXPECT_EQ(reports_.size(), 1u);
  pool.ForgetReports();
  probe();
  EXPECT_EQ(reports_.size(), 2u);
}

}  // namespace
}  // namespace fp
