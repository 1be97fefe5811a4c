// Output names under pressure: a source whose name takes all the bytes a
// folder allows, and two machines (two PID namespaces) converting files of
// one name into one shared folder at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "convert/encoder_runner.h"
#include "convert/option_builders.h"
#include "convert/queue_job.h"
#include "e2e/encoder_support.h"
#include "e2e/profile_job.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "names/host_mark.h"
#include "names/temporary_name.h"
#include "names/utf8.h"
#include "profiles/catalogue.h"
#include "profiles/choices.h"
#include "profiles/option_lists.h"
#include "profiles/profile_table.h"

namespace fp {
namespace {

namespace fs = std::filesystem;
using e2e::TScratchDir;

const std::vector<std::string> kQuickAvi = {"-s", "160x120", "-vcodec", "mpeg4", "-acodec", "mp2"};

// The file names in folder, hidden ones included, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A 255-byte file name: "é" over and over, then "x.mp4".
std::string LongestName() {
  std::string stem;
  while (stem.size() + 2 <= 250) stem += "\xc3\xa9";
  return stem + "x.mp4";
}

// The source converts to its end and its file is there: the output name
// was shortened when the job was prepared, never after the encode, and the
// job's log says so first.
TEST(LongNames, ASourceNameOfTheFullLengthConvertsWhole) {
  TScratchDir dir;
  const std::string name = LongestName();
  ASSERT_EQ(name.size(), 255u);
  fs::create_directory(dir / "in");
  const std::string source_path = dir / "in" + "/" + name;
  fs::copy_file(fixtures::Clip("half_second.mp4"), source_path);  // 30 fps
  const Toriginalinfo source = e2e::ProbedSource(source_path);
  ASSERT_EQ(source.frame_size, "320x240");

  // Profile 2 (AVI) as the window prepares a file row's job.
  const int profile = 2;
  TOptionLists lists;
  TVideoRateSlots slots;
  intputrec job;
  const std::string extension = ProfileExtension(ProfileDisplayName(profile));
  ApplyCatalogueBlock(profile, extension, true,
                      ReadCatalogueBlock(fixtures::BinDir() + "/profiles.qel", profile), lists,
                      slots, job.format_opt);
  RestoreChoices(profile, true, "pro output names test.ini", lists);
  TJobChoices choices;
  choices.context = {.profile = profile,
                     .extension = extension,
                     .file_mode = true,
                     .lists = &lists,
                     .rate_slots = &slots,
                     .source = &source};
  job.encoder_path = fixtures::EncoderPath();
  job.work_dir = fixtures::BinDir() + "/";
  std::string reason;
  const std::string caption = name.substr(0, name.size() - 4);
  ASSERT_TRUE(PrepareFileRowJob(choices, caption, dir / "out", job, reason)) << reason;
  EXPECT_EQ(job.output_note, kShortenedNameNote);
  const std::string output_name = fs::path(job.output).filename().string();
  EXPECT_LT(output_name.size(), 255u - 30);
  EXPECT_EQ(name.compare(0, output_name.size() - 4, output_name, 0, output_name.size() - 4), 0);

  std::vector<TJobOutcome> outcomes;
  TRunnerHooks hooks;
  hooks.JobFinished = [&](const TJobOutcome& outcome) { outcomes.push_back(outcome); };
  TEncoderRunner runner(hooks);
  runner.StartEncoder(job);
  ASSERT_TRUE(PumpEventsUntil([&] { return !outcomes.empty(); }, 120000));
  const TJobOutcome& outcome = outcomes[0];
  ASSERT_TRUE(JobMadeOutput(outcome, job.output)) << outcome.log;
  EXPECT_EQ(outcome.log.rfind(std::string(kShortenedNameNote) + "\n", 0), 0u) << outcome.log;
  EXPECT_FALSE(e2e::Ffprobe(job.output, "v:0", "stream=width")["width"].empty());
  EXPECT_NEAR(e2e::Duration(job.output), 0.5, 0.1);
  EXPECT_EQ(FilesIn(dir / "out"), std::vector<std::string>{output_name});
}

// register.dat given the long name straight (no preparation) says at once
// that the folder cannot hold it, before it encodes anything.
TEST(LongNames, ANameTooLongIsRefusedBeforeTheEncode) {
  TScratchDir dir;
  const std::string name = LongestName();
  const e2e::TRunResult r = e2e::Convert(fixtures::Clip("half_second.mp4"), kQuickAvi,
                                         dir / (name.substr(0, 252) + ".avi"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("File name too long"), std::string::npos) << r.out;
  EXPECT_LT(r.seconds, 5);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// register.dat given a name of all 255 bytes, taken by another file: the
// number takes the place of the stem's last characters, whole ones, where
// it would fail after the whole encode.
TEST(LongNames, ANameAtTheLimitThatIsTakenIsNumberedWithinIt) {
  TScratchDir dir;
  std::string name = LongestName();
  name.replace(name.size() - 4, 4, ".avi");
  std::ofstream(dir / name) << "the user's";
  const e2e::TRunResult r = e2e::Convert(fixtures::Clip("half_second.mp4"), kQuickAvi, dir / name);
  ASSERT_EQ(r.status, 0) << r.out;
  // "_1" takes the place of "x" and of the last "é", whole: 253 bytes.
  const std::string numbered = name.substr(0, 248) + "_1.avi";
  EXPECT_NE(r.out.find("Output: " + dir / numbered), std::string::npos) << r.out;
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{numbered, name}));
}

// A stand-in ffmpeg that waits before the real one encodes, so that the
// runs overlap; its looks at the source pass straight through.
std::string SlowFfmpeg(const TScratchDir& dir) {
  const std::string path = dir / "slow-ffmpeg";
  std::ofstream(path) << "#!/bin/sh\ncase \"$*\" in *file:*) sleep 2;; esac\nexec ffmpeg \"$@\"\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

bool CanMakePidNamespaces() {
  return e2e::Run({"unshare", "--pid", "--fork", "--mount-proc", "true"}).status == 0;
}

// Two containers (each its own PID namespace, where register.dat is pid 1
// in both) convert "clip.mp4" into one folder at once: each writes its own
// temporary file, neither removes the other's, and both finish.
TEST(SharedFolder, TwoPidNamespacesConvertOneNameIntoOneFolder) {
  if (!CanMakePidNamespaces()) GTEST_SKIP() << "no PID namespaces here (needs root)";
  TScratchDir dir;
  TScratchDir tools;
  const std::string clip = dir / "clip.mp4";
  fs::copy_file(fixtures::Clip("half_second.mp4"), clip);
  fs::create_directory(dir / "out");
  const e2e::TEnv env = {{"FRAMEPRESS_FFMPEG", SlowFfmpeg(tools)}};
  auto command = [&] {
    std::vector<std::string> argv = {
        "unshare", "--pid", "--fork", "--mount-proc", fixtures::EncoderPath(), "-y", "-i", clip};
    argv.insert(argv.end(), kQuickAvi.begin(), kQuickAvi.end());
    argv.push_back(dir / "out/clip.avi");
    return argv;
  };
  e2e::TProcess first(command(), env);
  // The first run's temporary file is there before the second starts.
  for (int i = 0; i < 200 && FilesIn(dir / "out").empty(); ++i) usleep(50000);
  const std::vector<std::string> marks = FilesIn(dir / "out");
  ASSERT_EQ(marks.size(), 1u);
  const std::optional<names::TMark> mark = names::ParseMark(marks[0]);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->pid, 1);
  EXPECT_NE(mark->host, names::HostMark());
  e2e::TProcess second(command(), env);
  const e2e::TRunResult a = first.Wait();
  const e2e::TRunResult b = second.Wait();
  EXPECT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(b.status, 0) << b.out;
  EXPECT_EQ(FilesIn(dir / "out"), (std::vector<std::string>{"clip.avi", "clip_1.avi"}));
  for (const char* name : {"clip.avi", "clip_1.avi"})
    EXPECT_EQ(e2e::Ffprobe(dir / "out/" + name, "v:0", "stream=width")["width"], "160");
}

// Where namespaces cannot be made, and beside them: a run of another
// machine under a pid that is dead here, holding the lock on its file, is
// left alone, and this machine's run finishes beside it.
TEST(SharedFolder, ALockedRunOfAnotherMachineIsLeftAlone) {
  TScratchDir dir;
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string foreign = names::TemporaryNameFor(dir / "clip.avi", "feedf00d", gone);
  int fd = -1;
  ASSERT_EQ(names::ReserveMarkedFile(foreign, fd), 0);
  ASSERT_EQ(write(fd, "half", 4), 4);
  const e2e::TRunResult r =
      e2e::Convert(fixtures::Clip("half_second.mp4"), kQuickAvi, dir / "clip.avi");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(fs::exists(dir / "clip.avi"));
  close(fd);
}

}  // namespace
}  // namespace fp
