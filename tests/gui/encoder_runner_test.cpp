// The runner against small fake encoders: progress and completion arrive on
// the UI thread, in order, once, whatever the chunks look like.
#include "convert/encoder_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>

#include "convert/command_line.h"
#include "convert/queue_job.h"
#include "fixtures/processes.h"
#include "names/host_mark.h"
#include "names/temporary_name.h"

namespace fp {
namespace {

// Fixture that writes small shell scripts as encoders into a temporary folder, builds jobs that
// point into that folder, and records every hook call in its own fields, so each test can compare
// the sequence the runner produced.
class EncoderRunnerTest : public ::testing::Test {
 protected:
  // The shebang goes first and the mode 0755 is set, so the runner can execute the path directly.
  // Writing a name that already exists replaces the earlier script.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = dir_.path().toStdString() + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
  }

  // Each hook appends to the fixture's vectors or counters. ShowProgress and JobFinished also
  // check which thread they run on, so the order and the thread of delivery can both be asserted.
  TRunnerHooks Hooks() {
    TRunnerHooks hooks;
    hooks.ShowProgress = [this](int points) {
      OnUiThread();
      events_.push_back("progress " + std::to_string(points));
    };
    hooks.JobFinished = [this](const TJobOutcome& outcome) {
      OnUiThread();
      events_.push_back("finished");
      outcomes_.push_back(outcome);
    };
    // base_ is read each time the hook is called, not when Hooks() runs. A test can therefore set
    // it after building the runner, as the first test does with 100.
    hooks.ProgressBase = [this] { return base_; };
    hooks.StopCreep = [this] { ++creep_stops_; };
    hooks.ReportMissing = [this](const std::string& message) { reports_.push_back(message); };
    return hooks;
  }

  // off_thread_ is never reset, so a single hook call from a worker thread fails the test, however
  // many calls arrived on the UI thread.
  void OnUiThread() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) off_thread_ = true;
  }

  // The input name holds a space, to exercise argument passing. total_seconds is the divisor for
  // the progress points; 0 is tested separately.
  intputrec Job(const std::string& encoder, int total_seconds = 10) {
    intputrec job;
    job.encoder_path = encoder;
    job.work_dir = dir_.path().toStdString() + "/";
    job.input = dir_.path().toStdString() + "/in put.mp4";
    job.output = dir_.path().toStdString() + "/out.avi";
    job.total_seconds = total_seconds;
    return job;
  }

  // The count is cumulative because outcomes_ is never cleared, so a second job must wait for 2.
  bool WaitForFinished(size_t count, int timeout_ms = 10000) {
    return PumpEventsUntil([&] { return outcomes_.size() >= count; }, timeout_ms);
  }

  QTemporaryDir dir_;
  std::vector<std::string> events_;
  std::vector<TJobOutcome> outcomes_;
  std::vector<std::string> reports_;
  int base_ = 0;
  int creep_stops_ = 0;
  bool off_thread_ = false;
};

// The output is cut mid-line, split across reads, and joined two lines per read, and the script
// ends with a failure exit.
TEST_F(EncoderRunnerTest, ProgressInAwkwardChunksThenOneCompletion) {
  const std::string encoder = Script("enc", R"(
printf 'time=1.00 bit'; sleep 0.2
printf 'rate=1\r'; sleep 0.2
printf 'time=2.00 bitrate=1\r\n'; sleep 0.2
printf 'time=3.00 bitrate=1\rtime=4.00 bitrate=1\r'; sleep 0.2
printf 'time=9.00 bitrate=1\r'; sleep 0.2
echo "Conversion failed!"
exit 3
)");
  TEncoderRunner runner(Hooks());
  base_ = 100;
  runner.StartEncoder(Job(encoder));
  ASSERT_TRUE(WaitForFinished(1));
  // The predicate is never true, so this only pumps events for 300 ms, letting any late duplicate
  // progress or completion arrive before the checks.
  PumpEventsUntil([] { return false; }, 300);  // nothing more may arrive

  // MulDiv(n, 10000 - 100, 10): one read with two lines shows the older time twice.
  EXPECT_EQ(events_,
            (std::vector<std::string>{"progress 990", "progress 1980", "progress 2970",
                                      "progress 2970", "progress 8910", "progress 0", "finished"}));
  EXPECT_FALSE(off_thread_);
  const TJobOutcome& outcome = outcomes_.at(0);
  EXPECT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_status, 3);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(outcome.last_lines, (std::vector<std::string>{"Conversion failed!"}));
  // At least one stop is required rather than an exact count, because the first progress line ends
  // the creep and later lines may also call the hook.
  EXPECT_GE(creep_stops_, 1);
  EXPECT_TRUE(reports_.empty());
}

// An encoder killed outright leaves its hidden half-written file and a
// broken program's bytes behind: the runner knows its pid and cleans up, and
// the failure tells the kill, in printable text.
TEST_F(EncoderRunnerTest, AKilledEncoderLeavesNoTemporaryFileAndTheFailureSaysSo) {
  // The encoder path is left empty here and set later; this job only supplies the output name that
  // the temporary name is derived from.
  const intputrec job = Job("");
  // The name register.dat would write, its pid the shell's.
  std::string temp = names::TemporaryNameFor(job.output, names::HostMark(), 999999999);
  temp.replace(temp.find("999999999"), 9, "$$");
  // The script writes half a file, one progress line, then a line with an escape byte and byte
  // 0xE9, and then kills itself with SIGKILL.
  const std::string encoder = Script("enc", "printf 'half' > \"" + temp + "\"\n" + R"(
printf 'time=1.00 bitrate=1\r'
printf 'bad \033[2J\351\r\n'
kill -9 $$
)");
  TEncoderRunner runner(Hooks());
  intputrec killed = job;
  killed.encoder_path = encoder;
  runner.StartEncoder(killed);
  ASSERT_TRUE(WaitForFinished(1));
  const TJobOutcome& outcome = outcomes_.at(0);
  EXPECT_EQ(outcome.signal, SIGKILL);
  // QDir::Hidden is included, so a leftover hidden temporary file would show up. Only the script
  // itself may remain.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"enc"});
  const std::vector<std::string> details = FailureDetails(outcome);
  ASSERT_EQ(details.size(), 2u);
  // The escape byte and the non-ASCII byte are rendered as \x1B and \xE9, so the detail is
  // printable.
  EXPECT_EQ(details[0], "bad \\x1B[2J\\xE9");
  // rfind at position 0 acts as a prefix test; the rest of the line is not fixed.
  EXPECT_EQ(details[1].rfind("The encoder was killed by signal 9", 0), 0u) << details[1];
}

// What the preparation had to tell (a shortened name) heads the job's log,
// and a job without a note has none.
TEST_F(EncoderRunnerTest, TheJobsNoteHeadsItsLog) {
  const std::string encoder = Script("enc", "printf 'encoder line\\r\\n'\n");
  TEncoderRunner runner(Hooks());
  intputrec job = Job(encoder);
  job.output_note = kShortenedNameNote;
  runner.StartEncoder(job);
  ASSERT_TRUE(WaitForFinished(1));
  // The note and a "\n" come first, then the encoder's bytes unchanged, including its CRLF.
  EXPECT_EQ(outcomes_[0].log, std::string(kShortenedNameNote) + "\nencoder line\r\n");
  // The same job is reused with its note cleared, so only the note differs between the two runs.
  job.output_note.clear();
  runner.StartEncoder(job);
  ASSERT_TRUE(WaitForFinished(2));
  EXPECT_EQ(outcomes_[1].log, "encoder line\r\n");
}

// With a total of 0 seconds the progress hook receives -1 instead of a division result, and exit
// status 0 still counts as success.
TEST_F(EncoderRunnerTest, ZeroDurationGivesMinusOne) {
  const std::string encoder = Script("enc", "printf 'time=5.00 bitrate=1\\r'\n");
  TEncoderRunner runner(Hooks());
  runner.StartEncoder(Job(encoder, 0));
  ASSERT_TRUE(WaitForFinished(1));
  EXPECT_EQ(events_.front(), "progress -1");
  EXPECT_TRUE(outcomes_[0].Succeeded());
}

TEST_F(EncoderRunnerTest, TheArgumentsReachTheEncoderWhole) {
  // One bracketed argument per line shows any splitting, globbing or variable expansion of the
  // arguments.
  const std::string encoder = Script("enc", R"(for a in "$@"; do printf '[%s]\n' "$a"; done)");
  TEncoderRunner runner(Hooks());
  intputrec job = Job(encoder);
  // Quotes, $HOME and * would all be altered if a shell reparsed this argument.
  job.input = "/in/\"q\" $HOME *.mp4";
  job.output = "-out ü.avi";
  // The leading space separates the option; it must arrive as the two arguments "-ac" and "2".
  job.channels_opt = " -ac 2";
  runner.StartEncoder(job);
  // This is checked right after the start and before completion: the shown text equals
  // JobCommandLine's rendering.
  EXPECT_EQ(runner.LastCommandLine(), JobCommandLine(job));  // the text shown, not what runs
  ASSERT_TRUE(WaitForFinished(1));
  EXPECT_EQ(outcomes_[0].last_lines,
            (std::vector<std::string>{"[-y]", "[-i]", "[/in/\"q\" $HOME *.mp4]", "[-ac]", "[2]",
                                      "[-out ü.avi]"}));
}

TEST_F(EncoderRunnerTest, TheNextJobStartsFromTheCompletion) {
  const std::string encoder = Script("enc", "printf 'time=1.00 bitrate=1\\r'\n");
  TEncoderRunner* runner_ptr = nullptr;
  TRunnerHooks hooks = Hooks();
  int started = 1;
  // This replaces the default hook, so no "finished" event or thread check is recorded. Each
  // completion starts the next job from inside the callback, up to three runs.
  hooks.JobFinished = [&](const TJobOutcome& outcome) {
    outcomes_.push_back(outcome);
    if (started < 3) {
      ++started;
      runner_ptr->StartEncoder(Job(encoder));
    }
  };
  TEncoderRunner runner(hooks);
  runner_ptr = &runner;
  runner.StartEncoder(Job(encoder));
  ASSERT_TRUE(WaitForFinished(3));
  // Pumping for another 200 ms confirms that no fourth completion follows.
  PumpEventsUntil([] { return false; }, 200);
  EXPECT_EQ(outcomes_.size(), 3u);
}

TEST_F(EncoderRunnerTest, AMissingEncoderIsReportedOnceAndEveryJobStillCompletes) {
  TRunnerHooks hooks = Hooks();
  TEncoderRunner runner(hooks);
  const std::string missing = dir_.path().toStdString() + "/register.dat";
  runner.StartEncoder(Job(missing));
  // Even a start that fails is completed later through the event loop, never during StartEncoder
  // itself.
  EXPECT_TRUE(outcomes_.empty());  // never inside the starting call
  ASSERT_TRUE(WaitForFinished(1));
  runner.StartEncoder(Job(missing));
  ASSERT_TRUE(WaitForFinished(2));
  EXPECT_FALSE(outcomes_[0].started);
  EXPECT_FALSE(outcomes_[0].start_error.empty());
  // The second failed start adds no report; the report also names the missing path.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find(missing), std::string::npos);

  // A probe with the same missing encoder ends at once, with probing false, and adds no report,
  // because reports stay suppressed until ForgetReports.
  runner.ProbeMedia("/x.mp4", missing, "/");
  EXPECT_FALSE(runner.probing);
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(EncoderRunnerTest, AMissingFfmpegBehindTheEncoderIsReportedOnce) {
  const std::string encoder = Script(
      "enc", "printf 'register.dat: ffmpeg was not found (ffmpeg in PATH)\\r\\n'\nexit 127\n");
  TEncoderRunner runner(Hooks());
  runner.StartEncoder(Job(encoder));
  ASSERT_TRUE(WaitForFinished(1));
  runner.StartEncoder(Job(encoder));
  ASSERT_TRUE(WaitForFinished(2));
  // The CRLF is stripped from the reported line, and the second identical run adds no second
  // report.
  EXPECT_EQ(reports_,
            (std::vector<std::string>{"register.dat: ffmpeg was not found (ffmpeg in PATH)"}));
  EXPECT_EQ(outcomes_[1].exit_status, 127);
}

TEST_F(EncoderRunnerTest, TerminateEndsTheWholeGroupAndCompletesOnce) {
  const std::string pid_file = dir_.path().toStdString() + "/child.pid";
  const std::string encoder = Script(
      "enc", "sleep 60 &\necho $! > '" + pid_file + "'\nprintf 'time=1.00 bitrate=1\\r'\nwait\n");
  TEncoderRunner runner(Hooks());
  runner.StartEncoder(Job(encoder));
  // The pid file is written before the progress line, so the first event guarantees that the file
  // holds the child's pid.
  ASSERT_TRUE(PumpEventsUntil([&] { return !events_.empty(); }, 5000));
  runner.TerminateJob();
  ASSERT_TRUE(WaitForFinished(1));
  PumpEventsUntil([] { return false; }, 200);
  EXPECT_EQ(outcomes_.size(), 1u);
  EXPECT_EQ(outcomes_[0].signal, SIGTERM);
  pid_t child = 0;
  std::ifstream(pid_file) >> child;
  ASSERT_GT(child, 0);
  // The background sleep dying shows that the signal reached the whole group, not only the shell.
  EXPECT_TRUE(PumpEventsUntil([&] { return !fixtures::ProcessAlive(child); }, 2000));
}

TEST_F(EncoderRunnerTest, AnEncoderThatIgnoresTerminateIsKilled) {
  // The script ignores SIGTERM, so only an escalation to SIGKILL can end it.
  const std::string encoder =
      Script("enc", "trap '' TERM\nprintf 'time=1.00 bitrate=1\\r'\nwhile :; do sleep 0.1; done\n");
  TEncoderRunner runner(Hooks());
  runner.StartEncoder(Job(encoder));
  ASSERT_TRUE(PumpEventsUntil([&] { return !events_.empty(); }, 5000));
  runner.TerminateJob();
  ASSERT_TRUE(WaitForFinished(1, 6000));
  EXPECT_EQ(outcomes_[0].signal, SIGKILL);
}

TEST_F(EncoderRunnerTest, ProbeReadsTheBannerAcrossReads) {
  // The banner arrives in two writes 0.2 s apart, with the stream lines in the second write.
  const std::string encoder = Script("enc", R"(
printf 'Input #0, mov:\r\n  Duration: 00:01:05.50, start: 0.000000, bitrate: 1234 kb/s\r\n'
sleep 0.2
printf '    Stream #0:0: Video: h264, yuv420p, 640x480, 1100 kb/s\r\n    Stream #0:1: Audio: aac, 44100 Hz, stereo, 128 kb/s\r\n'
exit 1
)");
  TEncoderRunner runner(Hooks());
  // A stale value is set in advance to show that the probe overwrites previous results.
  runner.probe.probe_total_kbps = "stale";
  runner.ProbeMedia("/v/a b.mp4", encoder, "/");
  // The path with a space is wrapped in double quotes in the shown probe command line.
  EXPECT_EQ(runner.LastProbeCommandLine(), encoder + " -i \"/v/a b.mp4\"");
  runner.WaitForProbe();
  EXPECT_FALSE(runner.probing);
  // 00:01:05.50 is cut to whole seconds, giving 00:01:05.
  EXPECT_EQ(runner.probe.probe_duration, "00:01:05");
  // The last read with line ends decides: it holds no "bitrate:" line.
  EXPECT_EQ(runner.probe.probe_total_kbps, "");
  // 1100 and 640x480 come from the Video stream line, and 128 from the Audio line.
  EXPECT_EQ(runner.probe.probe_video_kbps, "1100");
  EXPECT_EQ(runner.probe.probe_audio_kbps, "128");
  EXPECT_EQ(runner.probe.probe_size, "640x480");
  // A probe reports nothing through the job hooks.
  EXPECT_TRUE(events_.empty());
}

TEST_F(EncoderRunnerTest, ASilentProbeLeavesNoResultOfTheProbeBefore) {
  // One write, as the real banner: the results come from the last read.
  const std::string banner = Script("banner", R"(
printf '  Duration: 00:00:05.00, start: 0.000000, bitrate: 900 kb/s\r\n    Stream #0:0: Video: h264, yuv420p, 640x480, 800 kb/s\r\n'
)");
  const std::string silent = Script("silent", "exit 1\n");
  TEncoderRunner runner(Hooks());
  runner.ProbeMedia("/v/a.mp4", banner, "/");
  runner.WaitForProbe();
  ASSERT_EQ(runner.probe.probe_total_kbps, "900");
  runner.ProbeMedia("/v/b.mp4", silent, "/");
  runner.WaitForProbe();
  // Every field is cleared even though the silent script printed nothing, so no value from a.mp4
  // survives.
  EXPECT_EQ(runner.probe.probe_duration, "");
  EXPECT_EQ(runner.probe.probe_total_kbps, "");
  EXPECT_EQ(runner.probe.probe_video_kbps, "");
  EXPECT_EQ(runner.probe.probe_audio_kbps, "");
  EXPECT_EQ(runner.probe.probe_size, "");
  // The process did start, so the empty output comes from the script, not from a failed launch.
  EXPECT_TRUE(runner.LastProbe().started);
  EXPECT_EQ(runner.LastProbe().output, "");
}

TEST_F(EncoderRunnerTest, AProbeThatHangsIsEndedWithItsGroupAtTheDeadline) {
  const std::string pid_file = dir_.path().toStdString() + "/child.pid";
  const std::string encoder =
      Script("enc", "sleep 60 &\necho $! > '" + pid_file + "'\ntrap '' TERM\nwait\n");
  TEncoderRunner runner(Hooks());
  // A 500 ms deadline makes the timeout happen well inside the 8 s bound checked below.
  runner.SetProbeDeadline(500);
  QElapsedTimer clock;
  clock.start();
  runner.ProbeMedia("/v/fifo.avi", encoder, "/");
  runner.WaitForProbe();
  EXPECT_FALSE(runner.probing);
  EXPECT_TRUE(runner.LastProbe().timed_out);
  EXPECT_LT(clock.elapsed(), 8000);
  pid_t child = 0;
  std::ifstream(pid_file) >> child;
  ASSERT_GT(child, 0);
  EXPECT_TRUE(PumpEventsUntil([&] { return !fixtures::ProcessAlive(child); }, 3000));
}

TEST_F(EncoderRunnerTest, AMissingEncoderIsReportedAgainForTheNextAction) {
  TEncoderRunner runner(Hooks());
  const std::string missing = dir_.path().toStdString() + "/register.dat";
  runner.ProbeMedia("/x.mp4", missing, "/");
  runner.ProbeMedia("/y.mp4", missing, "/");
  // The second probe with the same missing encoder is not reported again.
  EXPECT_EQ(reports_.size(), 1u);
  EXPECT_FALSE(runner.LastProbe().started);
  // ForgetReports clears the suppression, so the next probe reports the same missing encoder
  // again.
  runner.ForgetReports();
  runner.ProbeMedia("/z.mp4", missing, "/");
  EXPECT_EQ(reports_.size(), 2u);
}

}  // namespace
}  // namespace fp
