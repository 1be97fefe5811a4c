// The runner with the real register.dat and ffmpeg: a probe, a conversion
// with its progress, and a Stop that leaves nothing of the job behind.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>

#include "convert/encoder_runner.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"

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

}  // namespace
}  // namespace fp
