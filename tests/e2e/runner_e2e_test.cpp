// The runner with the real register.dat and ffmpeg: a probe, a conversion
// with its progress, a Stop that leaves nothing of the job behind, and the
// watch that ends a stalled encoder the same way.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "convert/encoder_runner.h"
#include "convert/queue_job.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "names/host_mark.h"
#include "names/temporary_name.h"

namespace fp {
namespace {

class RunnerE2eTest : public ::testing::Test {
 protected:
  TRunnerHooks Hooks() {
    TRunnerHooks hooks;
    hooks.ShowProgress = [this](int points) { points_.push_back(points); };
    hooks.JobFinished = [this](const TJobOutcome& outcome) { outcomes_.push_back(outcome); };
    hooks.ReportMissing = [this](const std::string& message) { reports_.push_back(message); };
    return hooks;
  }

  intputrec Job(const std::string& input, const std::string& output, int seconds) {
    intputrec job;
    job.encoder_path = fixtures::EncoderPath();
    job.work_dir = fixtures::BinDir() + "/";
    job.input = input;
    job.output = output;
    job.total_seconds = seconds;
    return job;
  }

  QTemporaryDir out_;
  std::vector<int> points_;
  std::vector<TJobOutcome> outcomes_;
  std::vector<std::string> reports_;
};

TEST_F(RunnerE2eTest, ProbeGivesTheFiveResults) {
  TEncoderRunner runner(Hooks());
  runner.ProbeMedia(fixtures::Clip("h264_aac.mp4"), fixtures::EncoderPath(), fixtures::BinDir());
  runner.WaitForProbe();
  EXPECT_EQ(runner.probe.probe_duration, "00:00:05");
  EXPECT_EQ(runner.probe.probe_size, "640x480");
  EXPECT_GT(std::stoi(runner.probe.probe_total_kbps), 0);
  EXPECT_GT(std::stoi(runner.probe.probe_video_kbps), 0);
  EXPECT_GT(std::stoi(runner.probe.probe_audio_kbps), 0);

  runner.ProbeMedia(fixtures::Clip("notes.txt"), fixtures::EncoderPath(), fixtures::BinDir());
  runner.WaitForProbe();
  EXPECT_EQ(runner.probe.probe_total_kbps, "");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(RunnerE2eTest, AConversionReportsRisingProgressAndSuccess) {
  TEncoderRunner runner(Hooks());
  intputrec job =
      Job(fixtures::Clip("long_640x480.mp4"), out_.path().toStdString() + "/a b.avi", 20);
  job.video_opt = " -r 25 -b 400000";
  job.size_opt = " -s 160x120";
  job.format_opt = " -vcodec mpeg4 -acodec libmp3lame";
  runner.StartEncoder(job);
  ASSERT_TRUE(PumpEventsUntil([&] { return !outcomes_.empty(); }, 120000));
  ASSERT_TRUE(outcomes_[0].Succeeded()) << ::testing::PrintToString(outcomes_[0].last_lines);
  EXPECT_TRUE(std::filesystem::exists(job.output));
  ASSERT_GE(points_.size(), 2u);
  EXPECT_EQ(points_.back(), 0);  // the completion's own call
  EXPECT_GT(*std::max_element(points_.begin(), points_.end()), 5000);
}

TEST_F(RunnerE2eTest, StopLeavesNoProcessOfTheJobAndCompletesOnce) {
  TEncoderRunner runner(Hooks());
  const std::string output = out_.path().toStdString() + "/stopped.mp4";
  intputrec job = Job(fixtures::Clip("long_640x480.mp4"), output, 20);
  job.size_opt = " -s 1280x960";
  job.format_opt = " -vcodec libx264 -preset veryslow";
  runner.StartEncoder(job);
  ASSERT_TRUE(PumpEventsUntil([&] { return !points_.empty(); }, 60000));
  // register.dat names the output; it leads the group that its ffmpeg is in.
  // A child caught between fork and exec still shows register.dat's command
  // line, so only the group's leader counts.
  std::vector<fixtures::TProcessId> encoder;
  for (const fixtures::TProcessId& process : fixtures::ProcessesWith("stopped.mp4")) {
    const std::vector<pid_t> group = fixtures::LiveProcessesInGroup(process.pid);
    if (std::find(group.begin(), group.end(), process.pid) != group.end())
      encoder.push_back(process);
  }
  ASSERT_EQ(encoder.size(), 1u);
  const std::vector<fixtures::TProcessId> job_processes =
      fixtures::ProcessesInGroup(encoder[0].pid);
  ASSERT_GE(job_processes.size(), 2u);  // register.dat and its ffmpeg
  runner.TerminateJob();
  ASSERT_TRUE(PumpEventsUntil([&] { return !outcomes_.empty(); }, 10000));
  PumpEventsUntil([] { return false; }, 300);
  EXPECT_EQ(outcomes_.size(), 1u);
  EXPECT_FALSE(outcomes_[0].Succeeded());
  for (const fixtures::TProcessId& process : job_processes)
    EXPECT_TRUE(PumpEventsUntil([&] { return !fixtures::ProcessAlive(process); }, 3000))
        << fixtures::Describe(process);
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_TRUE(std::filesystem::is_empty(out_.path().toStdString()));
}

// Stand-ins for ffmpeg under the real register.dat: the conversion's run
// does what the case says, every other run (the interlace look) is ffmpeg's.
constexpr const char* kFfmpegHead =
    "#!/bin/sh\n"
    "case \" $* \" in *\" -progress \"*) ;; *) exec ffmpeg \"$@\" ;; esac\n"
    "for a; do out=\"${a#file:}\"; done\n";
// One -progress block of ffmpeg's, at second $1.
constexpr const char* kProgressBlock =
    "block() { printf 'frame=%d\\nout_time_us=%d\\nprogress=continue\\n' $(($1 * 25)) "
    "$(($1 * 1000000)) >&3; }\n";

class RunnerStallTest : public RunnerE2eTest {
 protected:
  ~RunnerStallTest() override {
    if (had_ffmpeg_)
      setenv("FRAMEPRESS_FFMPEG", old_ffmpeg_.c_str(), 1);
    else
      unsetenv("FRAMEPRESS_FFMPEG");
  }
  std::string Script(const std::string& name, const std::string& text) {
    const std::string path = scripts_.path().toStdString() + "/" + name;
    std::ofstream(path) << text;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  // register.dat runs this in ffmpeg's place.
  void UseFfmpeg(const std::string& body) {
    const char* old = std::getenv("FRAMEPRESS_FFMPEG");
    had_ffmpeg_ = old != nullptr;
    if (old) old_ffmpeg_ = old;
    setenv("FRAMEPRESS_FFMPEG",
           Script("ffmpeg", std::string(kFfmpegHead) + kProgressBlock + body).c_str(), 1);
  }
  intputrec ClipJob(const std::string& name) {
    intputrec job =
        Job(fixtures::Clip("h264_aac.mp4"), out_.path().toStdString() + "/" + name, 5);
    job.size_opt = " -s 160x120";
    job.format_opt = " -vcodec mpeg4 -acodec libmp3lame";
    job.channels_opt = " -deinterlace never";
    return job;
  }
  // Runs job under a stall limit of limit_ms; the seconds until its completion.
  double RunJob(const intputrec& job, int limit_ms) {
    TEncoderRunner runner(Hooks());
    runner.SetStallLimit(limit_ms);
    const auto started = std::chrono::steady_clock::now();
    runner.StartEncoder(job);
    EXPECT_TRUE(PumpEventsUntil([&] { return !outcomes_.empty(); }, 120000));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Nothing of the job may run on, or leave its file behind.
    for (const fixtures::TProcessId& process : fixtures::ProcessesWith(job.output))
      EXPECT_TRUE(PumpEventsUntil([&] { return !fixtures::ProcessAlive(process); }, 5000))
          << fixtures::Describe(process);
    for (const fixtures::TProcessId& process :
         fixtures::ProcessesWith(scripts_.path().toStdString()))
      EXPECT_TRUE(PumpEventsUntil([&] { return !fixtures::ProcessAlive(process); }, 5000))
          << fixtures::Describe(process);
    return took;
  }

  QTemporaryDir scripts_;
  bool had_ffmpeg_ = false;
  std::string old_ffmpeg_;
};

// A hang is a hang, wherever it is: the job ends as Stop ends it, after the
// limit and not long after, and fails as stalled with nothing left behind.
TEST_F(RunnerStallTest, AHungEncoderIsEndedAndFailsAsStalled) {
  struct TCase {
    const char* what;
    const char* ffmpeg;   // the stand-in ffmpeg's body; none: the real one
    const char* encoder;  // a stand-in register.dat; none: the real one
    bool progressed;      // progress was shown before the hang
  };
  const TCase cases[] = {
      {"ffmpeg hangs at once", "sleep 600\n", nullptr, false},
      {"ffmpeg writes, shows progress, then hangs",
       "echo half a file >> \"$out\"\nfor s in 1 2 3; do block $s; done\nsleep 600\n",
       nullptr, true},
      // Deaf to the stop as well, with its hidden file beside the output
      // (@TEMP@: the name register.dat would give it).
      {"register.dat hangs", nullptr,
       "#!/bin/sh\ntrap '' TERM\necho half > \"@TEMP@\"\nwhile :; do sleep 1; done\n", false},
  };
  constexpr int kLimitMs = 1500;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    outcomes_.clear();
    points_.clear();
    if (c.ffmpeg) UseFfmpeg(c.ffmpeg);
    intputrec job = ClipJob("hung.avi");
    if (c.encoder) {
      std::string temp = names::TemporaryNameFor(job.output, names::HostMark(), 999999999);
      temp.replace(temp.find("999999999"), 9, "$$");
      std::string script = c.encoder;
      script.replace(script.find("@TEMP@"), 6, temp);
      job.encoder_path = Script("register.dat", script);
    }
    const double took = RunJob(job, kLimitMs);
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_TRUE(outcomes_[0].stalled);
    EXPECT_FALSE(outcomes_[0].Succeeded());
    EXPECT_EQ(FailureDetails(outcomes_[0]).back(), "the encoder stopped making progress");
    EXPECT_GE(took, kLimitMs / 1000.0);
    EXPECT_LT(took, kLimitMs / 1000.0 + 20);
    EXPECT_EQ(std::count_if(points_.begin(), points_.end(), [](int p) { return p > 0; }) > 0,
              c.progressed);
    EXPECT_TRUE(std::filesystem::is_empty(out_.path().toStdString()));
  }
}

// A slow job that keeps moving is never ended: progress lines that advance,
// or an output that grows, each keep it alive well past the limit.
TEST_F(RunnerStallTest, ASlowJobThatKeepsMovingRunsToItsEnd) {
  struct TCase {
    const char* what;
    const char* ffmpeg;
  };
  const TCase cases[] = {
      {"progress only", "for s in $(seq 1 24); do block $s; sleep 0.25; done\nexec ffmpeg \"$@\"\n"},
      {"output growth only",
       "for s in $(seq 1 24); do echo more >> \"$out\"; sleep 0.25; done\nexec ffmpeg \"$@\"\n"},
  };
  constexpr int kLimitMs = 3000;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    outcomes_.clear();
    UseFfmpeg(c.ffmpeg);
    const intputrec job = ClipJob(std::string(c.what) + ".avi");
    const double took = RunJob(job, kLimitMs);
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_FALSE(outcomes_[0].stalled);
    EXPECT_TRUE(outcomes_[0].Succeeded()) << ::testing::PrintToString(outcomes_[0].last_lines);
    EXPECT_GT(took, 6.0);  // it did outlast the limit
    EXPECT_TRUE(std::filesystem::exists(job.output));
  }
}

}  // namespace
}  // namespace fp
