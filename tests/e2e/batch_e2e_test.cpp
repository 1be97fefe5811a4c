// The batch front run as a user runs it: the built program without a
// display, its output read line by line, the files it leaves looked at.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "convert/file_job.h"
#include "e2e/encoder_support.h"
#include "fixtures/clips.h"
#include "fixtures/deep_folder.h"
#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "fixtures/rates.h"
#include "names/temporary_name.h"
#include "platform/program_info.h"

namespace fp {
namespace {

namespace fs = std::filesystem;
using e2e::TRunResult;

class BatchTest : public testing::Test {
 protected:
  // The program started under name, with no display to be had and the
  // settings in a folder of the test's own.
  std::vector<std::string> Command(const std::string& name, std::vector<std::string> args) {
    return e2e::BatchCommand(name, config_.path().toStdString(), args);
  }
  TRunResult Run(const std::string& name, const std::vector<std::string>& args) {
    return e2e::Run(Command(name, args), {}, 300);
  }
  std::set<std::string> OutputFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_.path().toStdString()))
      names.insert(entry.path().filename().string());
    return names;
  }
  std::string Out() const { return out_.path().toStdString(); }
  // The program in a folder of its own (found from its own file), beside
  // the encoder and the catalogue given: the built ones when empty.
  std::string OwnProgram(const QTemporaryDir& dir, const std::string& catalogue,
                         const std::string& encoder_script = "") {
    const fs::path folder = dir.path().toStdString();
    std::error_code linked;
    fs::create_hard_link(fixtures::BinDir() + "/framepress", folder / "framepress", linked);
    if (linked) fs::copy_file(fixtures::BinDir() + "/framepress", folder / "framepress");
    if (catalogue.empty())
      fs::copy_file(fixtures::BinDir() + "/profiles.qel", folder / "profiles.qel");
    else
      std::ofstream(folder / "profiles.qel", std::ios::binary) << catalogue;
    if (encoder_script.empty()) {
      fs::create_symlink(fixtures::BinDir() + "/register.dat", folder / "register.dat");
    } else {
      std::ofstream(folder / "register.dat") << encoder_script;
      fs::permissions(folder / "register.dat", fs::perms::owner_all);
    }
    return (folder / "framepress").string();
  }
  TRunResult RunOwn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = Command("framepress", args);
    argv[argv.size() - args.size() - 1] = program;
    return e2e::Run(argv, {}, 300);
  }

  QTemporaryDir config_, out_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST_F(BatchTest, ThreeClipsOneBrokenMakeTwoFilesAndExitOne) {
  const TRunResult run =
      Run("framepress", {"--convert", "--profile", "2", "--size", "320x240", "--output", Out(),
                         fixtures::Clip("h264_aac.mp4"), fixtures::Clip("truncated.mp4"),
                         fixtures::Clip("short_640x480.mp4")});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"h264_aac.avi", "short_640x480.avi"}));
  EXPECT_EQ(e2e::Ffprobe(Out() + "/h264_aac.avi", "v:0", "stream=width")["width"], "320");

  // Every line says something: the profile and its choices, progress, an
  // item's end, the summary; nothing else, no blank line.
  const std::regex choices(
      R"(Choices: size 320x240, quality .+, audio .+, channels (Mono|Stereo), keeping the picture's shape)");
  const std::regex progress(R"(\[[13]/3\] \S+ +\d{1,3}%(  \d+\.\dx)?(  \d+:\d\d left)?)");
  const std::regex converted(R"(\[[13]/3\] (h264_aac|short_640x480)\.mp4  converted: )" + Out() +
                             R"(/\1\.avi \(\d+:\d\d(, \d+\.\dx)?\))");
  const std::regex failed(R"(\[2/3\] truncated\.mp4  failed: \S.*)");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 7u) << run.out;
  EXPECT_EQ(lines[0], "Profile 2: AVI-DivX Movie(*.avi)");
  EXPECT_TRUE(std::regex_match(lines[1], choices)) << lines[1];
  EXPECT_EQ(lines[2], "Output folder: " + Out() + "/");
  EXPECT_EQ(lines.back(), "2 converted, 1 failed");
  int ends = 0;
  for (size_t i = 3; i + 1 < lines.size(); ++i) {
    const bool end = std::regex_match(lines[i], converted) || std::regex_match(lines[i], failed);
    ends += end;
    EXPECT_TRUE(end || std::regex_match(lines[i], progress)) << "line " << i << ": " << lines[i];
  }
  EXPECT_EQ(ends, 3) << run.out;
}

TEST_F(BatchTest, WhatIsNotGivenIsTheWindowsLastChoice) {
  // The window left profile 2 at its second size and its output folder here.
  const fs::path settings = fs::path(config_.path().toStdString()) / "framepress";
  fs::create_directories(settings);
  std::ofstream(settings / "framepress.ini") << "[output]\npath=" << Out() << "/chosen\n";
  std::ofstream(settings / "pro framepress.ini") << "[2]\nsize=1\n";
  const TRunResult run =
      Run("framepress", {"--convert", "--profile", "2", fixtures::Clip("short_640x480.mp4")});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("size 320x240"), std::string::npos) << run.out;
  EXPECT_EQ(e2e::Ffprobe(Out() + "/chosen/short_640x480.avi", "v:0", "stream=width")["width"],
            "320");
  // The batch leaves the window's settings as they were.
  EXPECT_EQ(fixtures::ReadFileText((settings / "pro framepress.ini").string()), "[2]\nsize=1\n");
}

// The window's after-finish action is the window's: a batch run never
// powers the machine off, whatever the settings say.
TEST_F(BatchTest, NeverPowersOff) {
  const fs::path settings = fs::path(config_.path().toStdString()) / "framepress";
  fs::create_directories(settings);
  std::ofstream(settings / "framepress.ini") << "[profiles]\nFinishSelcet=2\n";
  QTemporaryDir bin;
  const std::string called = bin.path().toStdString() + "/called";
  for (const char* name : {"systemctl", "shutdown", "poweroff", "loginctl", "shutdown.exe"}) {
    const fs::path tool = fs::path(bin.path().toStdString()) / name;
    std::ofstream(tool) << "#!/bin/sh\necho \"$0 $*\" >> '" << called << "'\n";
    fs::permissions(tool, fs::perms::owner_all);
  }
  std::vector<std::string> argv = Command(
      "framepress",
      {"--convert", "--profile", "2", "--output", Out(), fixtures::Clip("short_640x480.mp4")});
  // Beside the settings, after env's options.
  const auto settings_at = std::find_if(argv.begin(), argv.end(), [](const std::string& word) {
    return word.starts_with("XDG_CONFIG_HOME=");
  });
  argv.insert(settings_at, "PATH=" + bin.path().toStdString() + ":" + std::getenv("PATH"));
  const TRunResult run = e2e::Run(argv, {}, 300);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(OutputFiles(), std::set<std::string>{"short_640x480.avi"});
  EXPECT_FALSE(fs::exists(called)) << fixtures::ReadFileText(called);
}

// The mean grey level of the picture's top eighth (frames come as 720x576).
double TopBandMean(const std::string& frame) {
  if (frame.empty()) return -1;
  double sum = 0;
  for (size_t i = 0; i < 720u * 72u; ++i) sum += static_cast<unsigned char>(frame[i]);
  return sum / (720.0 * 72.0);
}

TEST_F(BatchTest, KeepsTheShapeAsTheSettingsWindowSaysOrAsAsked) {
  // A 16:9 clip into 320x240: bars above and below when the shape is kept.
  const fs::path settings = fs::path(config_.path().toStdString()) / "framepress";
  fs::create_directories(settings);
  std::ofstream(settings / "framepress.ini") << "[output]\nkeepshape=1\n";
  const std::string clip = fixtures::Clip("h264_aac_640x360.mp4");
  TRunResult run = Run("framepress", {"--convert", "--profile", "2", "--size", "320x240",
                                      "--output", Out() + "/kept", clip});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("keeping the picture's shape"), std::string::npos) << run.out;
  EXPECT_LT(TopBandMean(e2e::Frame(Out() + "/kept/h264_aac_640x360.avi", 1.0)), 25);
  run = Run("framepress", {"--convert", "--profile", "2", "--size", "320x240", "--stretch",
                           "--output", Out() + "/stretched", clip});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_GT(TopBandMean(e2e::Frame(Out() + "/stretched/h264_aac_640x360.avi", 1.0)), 40);
}

TEST_F(BatchTest, ListsTheNumberedProfilesWithTheirChoices) {
  const TRunResult run = Run("framepress", {"--list-profiles"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("2  AVI-DivX Movie(*.avi)\n     --size: 1 176x144, 2 320x240"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("--quality: 1 Higher Quality, 2 High Quality, 3 Normal"),
            std::string::npos);
  // The disc profiles offer their standards and nothing else to choose.
  EXPECT_NE(run.out.find("112  Video CD"), std::string::npos);
  EXPECT_NE(run.out.find("--size: 1 PAL *, 2 NTSC\n"), std::string::npos);
  EXPECT_NE(run.out.find("131  "), std::string::npos);
}

// A catalogue cut inside an option line (a broken-off copy) still reads
// line by line; listing and converting refuse it, naming the last profile
// that came through whole, and nothing is probed or made.
TEST_F(BatchTest, ACutCatalogueIsRefusedNamingTheLastCompleteProfile) {
  std::string whole;
  {
    std::ifstream file(fixtures::BinDir() + "/profiles.qel", std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(file), {});
  }
  size_t cut = 0;  // just after "-vcodec " in the option line of profile 57
  for (int line = 1; line < 4 * 57; ++line) cut = whole.find('\n', cut) + 1;
  cut = whole.find(' ', whole.find("-vcodec", cut)) + 1;
  const QTemporaryDir program;
  const std::string program_path = OwnProgram(program, whole.substr(0, cut));
  const fs::path folder = program.path().toStdString();

  const std::string expected = "framepress: The profile catalogue \"" +
                               (folder / "profiles.qel").string() +
                               "\" is damaged: it ends inside the block of profile 57; the last "
                               "complete profile is 56 (PSP-PSP MPEG-4 Video(*.mp4)).\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list-profiles"},
        {"--convert", "--profile", "2", "--output", Out(), fixtures::Clip("h264_aac.mp4")}}) {
    SCOPED_TRACE(args.front());
    const TRunResult run = RunOwn(program_path, args);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out, expected);
  }
  EXPECT_TRUE(OutputFiles().empty());
}

// The output folder is the one typed, trailing space and all, and a name
// made to drive a terminal (clear the screen, overwrite the line) is shown
// escaped on every line while the files keep their bytes.
TEST_F(BatchTest, TheOutputFolderIsAsGivenAndNamesAreShownEscaped) {
  const QTemporaryDir sources;
  const std::string name = "in\x1b[2Jx\rclip";
  const std::string source = sources.path().toStdString() + "/" + name + ".mp4";
  fs::copy_file(fixtures::Clip("short_640x480.mp4"), source);
  const std::string folder = Out() + "/dir ";
  const TRunResult run = Run("framepress", {"--convert", "--profile", "2", "--size", "320x240",
                                            "--output", folder, source});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(fs::is_regular_file(folder + "/" + name + ".avi")) << run.out;
  EXPECT_EQ(OutputFiles(), std::set<std::string>{"dir "});
  EXPECT_EQ(run.out.find_first_of("\x1b\r"), std::string::npos) << run.out;
  const std::string shown = "in\\x1b[2Jx\\x0dclip";
  EXPECT_NE(run.out.find("Output folder: " + folder + "/\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[1/1] " + shown + ".mp4  converted: " + folder + "/" + shown + ".avi"),
            std::string::npos)
      << run.out;
}

// An --output that is a file, or lies under one, is refused before any
// source is probed: the encoder never runs and the file is untouched.
TEST_F(BatchTest, AnOutputThatIsAFileIsABadArgument) {
  const QTemporaryDir program;
  const std::string marker = program.path().toStdString() + "/ran";
  const std::string framepress =
      OwnProgram(program, "", "#!/bin/sh\ntouch '" + marker + "'\nexit 1\n");
  const std::string file = Out() + "/notes.txt";
  std::ofstream(file) << "keep\n";
  // A link to a folder that is gone (a drive not mounted) is told for what it is.
  const std::string link = Out() + "/drive", gone = Out() + "/unmounted/videos";
  fs::create_symlink(gone, link);
  const struct {
    std::string output;
    std::string says;
  } cases[] = {
      {file, "--output " + file + ": it is not a folder"},
      {file + "/sub", "--output " + file + "/sub: " + file + " is not a folder"},
      {link, "--output " + link + ": it is a link to " + gone + ", which does not exist"},
      {link + "/sub/",
       "--output " + link + "/sub/: " + link + " is a link to " + gone + ", which does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const TRunResult run = RunOwn(framepress, {"--convert", "--profile", "2", "--output", c.output,
                                               fixtures::Clip("h264_aac.mp4")});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out, "framepress: " + c.says + "\n");
    EXPECT_FALSE(fs::exists(marker));
  }
  EXPECT_FALSE(fs::exists(Out() + "/unmounted"));
  std::ifstream kept(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep\n");
}

// Relative names in a folder deeper than the system can name are refused
// (exit 2, the name told, nothing probed or written) instead of being taken
// from "/"; full paths, long ones among them, still convert from there.
TEST_F(BatchTest, RelativeNamesInAFolderTooDeepToNameAreRefused) {
  const fixtures::TDeepFolder deep(Out());
  deep.CopyIn(fixtures::Clip("short_640x480.mp4"), "clip.mp4");
  // As deep as a full path may go, with room for the output's names.
  fs::path long_folder = Out();
  while (long_folder.string().size() < 3800) long_folder /= std::string(200, 'l');
  fs::create_directories(long_folder);
  const std::string long_source = (long_folder / "clip.mp4").string();
  fs::copy_file(fixtures::Clip("short_640x480.mp4"), long_source);

  const struct {
    std::vector<std::string> args;
    std::string named;
  } refused[] = {
      {{"--output", "outhere", long_source}, "--output outhere"},
      {{"--output", long_folder.string(), "clip.mp4"}, "clip.mp4"},
      {{"--output", long_folder.string(), "."}, "."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.named);
    std::vector<std::string> args = {"--convert", "--profile", "2", "--size", "320x240"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TRunResult run;
    {
      const fixtures::TDeepFolder::TInside inside(deep);
      run = Run("framepress", args);
    }
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out,
              "framepress: " + c.named +
                  ": the current folder lies too deep: its full path would be longer "
                  "than the system allows (4096 bytes); name it from a shallower folder\n");
    EXPECT_EQ(deep.Names(), std::vector<std::string>{"clip.mp4"});
    EXPECT_FALSE(fs::exists("/outhere"));
    EXPECT_FALSE(fs::exists(long_folder / "clip.avi"));
  }

  TRunResult run;
  {
    const fixtures::TDeepFolder::TInside inside(deep);
    run = Run("framepress", {"--convert", "--profile", "2", "--size", "320x240", "--output",
                             long_folder.string(), long_source});
  }
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(e2e::Ffprobe((long_folder / "clip.avi").string(), "v:0", "stream=width")["width"],
            "320");
}

// A name that is not UTF-8 (Latin-1, from an old archive) is opened and
// written with its own bytes: the file, a folder named as the source, the
// output folder, and the outputs named from the file, numbered too.
TEST_F(BatchTest, NamesThatAreNotUtf8KeepTheirBytes) {
  const std::string sources = Out() + "/vid\xe9os";
  fs::create_directory(sources);
  fs::copy_file(fixtures::Clip("short_640x480.mp4"), sources + "/caf\xe9.mp4");
  const std::string output = Out() + "/sortie \xe9t\xe9";
  // The file, its folder, and the file named from its folder: one job, its
  // file found again by the later runs.
  bool first = true;
  for (const std::string& source :
       {sources + "/caf\xe9.mp4", sources, std::string("caf\xe9.mp4")}) {
    SCOPED_TRACE(source);
    const fixtures::TWorkingFolder here(sources);
    const TRunResult run = Run("framepress", {"--convert", "--profile", "2", "--size", "320x240",
                                              "--output", output, source});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(std::string("[1/1] caf\\xe9.mp4  ") +
                           (first ? "converted: " : "already converted: ") + Out() +
                           "/sortie \\xe9t\\xe9/caf\\xe9.avi"),
              std::string::npos)
        << run.out;
    first = false;
  }
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"sortie \xe9t\xe9", "vid\xe9os"}));
  std::set<std::string> made;
  for (const auto& entry : fs::directory_iterator(output)) made.insert(entry.path().filename());
  EXPECT_EQ(made, (std::set<std::string>{"caf\xe9.avi"}));
  EXPECT_EQ(e2e::Ffprobe(output + "/caf\xe9.avi", "v:0", "stream=width")["width"], "320");
  // Qt cannot remove what it cannot name.
  fs::remove_all(sources);
  fs::remove_all(output);
}

TEST_F(BatchTest, BadArgumentsExitTwoWithTheUsage) {
  struct TCase {
    std::vector<std::string> args;
    const char* says;
  };
  const TCase cases[] = {
      {{"--convert", "--profile", "500", "a.mp4"}, "is not a profile number"},
      {{"--convert", "--profile", "2", "--frobnicate", "a.mp4"}, "unknown option --frobnicate"},
      {{"--convert", "--profile", "2"}, "needs the files"},
      {{"--convrt", "--profile", "2", "a.mp4"}, "unknown option --convrt"},
  };
  for (const TCase& c : cases) {
    const TRunResult run = Run("framepress", c.args);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Usage: framepress --convert --profile N"), std::string::npos);
  }
  // A choice the profile does not offer names those it does.
  const TRunResult run = Run("framepress", {"--convert", "--profile", "2", "--size", "999x1",
                                            "--output", Out(), fixtures::Clip("h264_aac.mp4")});
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("--size: \"999x1\" is not one of profile 2's: 1 176x144"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(OutputFiles().empty());
}

// A settings file grown to 50 MB is read once, not once per value: listing
// the profiles took 93 s on a quiet machine when every value read the whole
// file, and takes about a second now. The bound leaves room for a busy machine.
TEST_F(BatchTest, AHugeSettingsFileIsReadInAMoment) {
  fs::create_directories(config_.path().toStdString() + "/framepress");
  for (const char* name : {"framepress.ini", "pro framepress.ini"}) {
    std::ofstream out(config_.path().toStdString() + "/framepress/" + name);
    const std::string value(50, 'x');
    for (int section = 0; out.tellp() < 50 << 20; ++section) {
      out << "[junk" << section << "]\n";
      for (int key = 0; key < 8; ++key) out << "key" << key << "=" << value << "\n";
    }
    out << "[2]\nsize=0\n";
  }
  const TRunResult run = Run("framepress", {"--list-profiles"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("--size: 1 176x144 *"), std::string::npos) << run.out;
  EXPECT_LT(run.seconds, 30);
}

TEST_F(BatchTest, NoDisplayIsToldInOneLine) {
  for (const char* name : {"framepress", "framepress-dvd"}) {
    const TRunResult run = Run(name, {});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out, std::string(name) +
                           ": cannot open a display; use --convert to convert without a window\n");
  }
}

TEST_F(BatchTest, AFileNamedLikeAnOptionConvertsAfterTheDashes) {
  fs::copy_file(fixtures::Clip("short_640x480.mp4"), Out() + "/-name.mp4");
  std::vector<std::string> argv = Command(
      "framepress",
      {"--convert", "--profile", "2", "--size", "320x240", "--output", Out(), "--", "-name.mp4"});
  argv.insert(argv.begin() + 1, "--chdir=" + Out());
  const TRunResult run = e2e::Run(argv, {}, 300);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(fs::exists(Out() + "/-name.avi")) << run.out;
}

TEST_F(BatchTest, DvdEditionConvertsTheMainTitleOrAllOfThem) {
  const std::string disc = fixtures::DvdFolder("two_sets");
  TRunResult run = Run("framepress-dvd", {"--convert", "--profile", "2", "--size", "320x240",
                                          "--output", Out(), disc});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"Title_01.avi"}));
  EXPECT_EQ(Lines(run.out).back(), "1 converted");

  run = Run("framepress-dvd", {"--convert", "--profile", "2", "--size", "320x240", "--output",
                               Out(), "--all-titles", disc});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Lines(run.out).back(), "1 converted, 1 already converted");
  // The first title's job made its file already: it is found, not made again.
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"Title_01.avi", "Title_02.avi"}));
  EXPECT_NE(run.out.find("Title_01  already converted: " + Out() + "/Title_01.avi"),
            std::string::npos)
      << run.out;
  // Another choice is another job: numbered beside it.
  run = Run("framepress-dvd",
            {"--convert", "--profile", "2", "--size", "176x144", "--output", Out(), disc});
  EXPECT_EQ(Lines(run.out).back(), "1 converted");
  EXPECT_EQ(OutputFiles(),
            (std::set<std::string>{"Title_01.avi", "Title_01_1.avi", "Title_02.avi"}));

  run = Run("framepress-dvd", {"--convert", "--profile", "2", "--title", "7", disc});
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("--title 7: the DVD has 2 titles"), std::string::npos) << run.out;
}

// Ctrl-C, a dropped connection (SIGHUP) or a kill (SIGTERM) stops the job
// as Stop would: every item told, no file or encoder left behind.
TEST_F(BatchTest, AnInterruptAHangUpOrAKillStopsTheJobAndLeavesNoFile) {
  for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    e2e::TProcess batch(Command(
        "framepress", {"--convert", "--profile", "2", "--output", Out(),
                       fixtures::Clip("long_640x480.mp4"), fixtures::Clip("h264_aac.mp4")}));
    ASSERT_TRUE(batch.WaitForOutput("[1/2] long_640x480.mp4", 120)) << batch.Output();
    kill(batch.pid(), signal);
    const TRunResult run = batch.Wait(60);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("[1/2] long_640x480.mp4  stopped"), std::string::npos) << run.out;
    EXPECT_EQ(Lines(run.out).back(), "0 converted, 1 stopped, 1 not started");
    EXPECT_TRUE(OutputFiles().empty());
    EXPECT_TRUE(e2e::LiveProcessesInGroup(batch.pid()).empty());
  }
}

// Started under nohup, the batch outlives its terminal: a hang-up it was
// told to ignore stops nothing.
TEST_F(BatchTest, AnIgnoredHangUpStopsNothing) {
  std::vector<std::string> argv = {"sh", "-c", "trap '' HUP; exec \"$@\"", "sh"};
  for (const std::string& arg : Command("framepress", {"--convert", "--profile", "2", "--output",
                                                       Out(), fixtures::Clip("long_640x480.mp4")}))
    argv.push_back(arg);
  e2e::TProcess batch(argv);
  ASSERT_TRUE(batch.WaitForOutput("[1/1] long_640x480.mp4", 120)) << batch.Output();
  kill(batch.pid(), SIGHUP);
  usleep(1500000);
  EXPECT_TRUE(fixtures::ProcessAlive(batch.pid())) << batch.Output();
  EXPECT_EQ(batch.Output().find("stopped"), std::string::npos) << batch.Output();
  kill(batch.pid(), SIGINT);
  const TRunResult run = batch.Wait(60);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(Lines(run.out).back(), "0 converted, 1 stopped");
}

// The report is the caller's record of the run: one that cannot be written
// fails the run, told once, while the conversions go on; a listing likewise.
TEST_F(BatchTest, AReportThatCannotBeWrittenFailsTheRun) {
  const std::string told =
      "framepress: standard output cannot be written: No space left on device\n";
  const auto into_full = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sh", "-c", "\"$@\" >/dev/full", "sh"};
    for (const std::string& arg : Command("framepress", args)) argv.push_back(arg);
    return e2e::Run(argv, {}, 300);
  };
  TRunResult run =
      into_full({"--convert", "--profile", "2", "--size", "320x240", "--output", Out(), "--report",
                 "json", fixtures::Clip("short_640x480.mp4"), fixtures::Clip("h264_aac.mp4")});
  EXPECT_EQ(run.status, 1) << run.out;
  const size_t at = run.out.find(told);
  EXPECT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(told, at + 1), std::string::npos) << run.out;
  EXPECT_EQ(Lines(run.out).back(), "2 converted") << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"short_640x480.avi", "h264_aac.avi"}));

  run = into_full({"--list-profiles"});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.out, told);
}

// A list saved on Windows: a byte-order mark, CR LF line ends.
TEST_F(BatchTest, AListFileFromWindowsConvertsEveryItem) {
  const std::string list = Out() + "/list.txt";
  std::ofstream(list, std::ios::binary)
      << "\xef\xbb\xbf" << fixtures::Clip("short_640x480.mp4") << "\r\n\r\n"
      << fixtures::Clip("h264_aac.mp4") << "\r\n";
  const TRunResult run = Run("framepress", {"--convert", "--profile", "2", "--size", "320x240",
                                            "--output", Out() + "/out", "--list-file", list});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Lines(run.out).back(), "2 converted") << run.out;
  EXPECT_TRUE(fs::exists(Out() + "/out/short_640x480.avi")) << run.out;
  EXPECT_TRUE(fs::exists(Out() + "/out/h264_aac.avi")) << run.out;
}

// A stall limit too short to be meant ends no job.
TEST_F(BatchTest, AStallLimitUnderASecondEndsNoJob) {
  const TRunResult run =
      e2e::Run(Command("framepress", {"--convert", "--profile", "2", "--size", "320x240",
                                      "--output", Out(), fixtures::Clip("short_640x480.mp4")}),
               {{"FRAMEPRESS_STALL_SECONDS", "0.0001"}}, 300);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(OutputFiles(), std::set<std::string>{"short_640x480.avi"});
}

// Without HOME (a service, `env -i`), the home is the account's, for the
// output folder and "~" alike, never the file system's root.
TEST_F(BatchTest, WithoutHomeTheAccountsHomeIsUsed) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string home = account->pw_dir;
  const std::string sub = "framepress-test-" + std::to_string(getpid());
  for (const char* unset : {"-u", "HOME="}) {
    SCOPED_TRACE(unset);
    for (const bool tilde : {false, true}) {
      std::vector<std::string> args = {"--convert", "--profile", "2"};
      if (tilde) args.insert(args.end(), {"--output", "~/" + sub});
      args.push_back(fixtures::Clip("notes.txt"));
      std::vector<std::string> argv = Command("framepress", args);
      // env takes its options before the variables it sets.
      if (unset == std::string("-u"))
        argv.insert(argv.begin() + 1, {"-u", "HOME"});
      else
        argv.insert(std::find_if(argv.begin(), argv.end(),
                                 [](const std::string& word) {
                                   return word.starts_with("XDG_CONFIG_HOME=");
                                 }),
                    "HOME=");
      // The item fails before its job is made: nothing is written in the home.
      const TRunResult run = e2e::Run(argv, {}, 120);
      EXPECT_EQ(run.status, 1) << run.out;
      const std::string folder = tilde ? home + "/" + sub + "/" : home + "/Videos/";
      EXPECT_NE(
          run.out.find("Output folder: " + fs::path(folder).lexically_normal().string() + "\n"),
          std::string::npos)
          << run.out;
    }
  }
  EXPECT_FALSE(fs::exists(home + "/" + sub));
}

// Under an affinity mask of one core, --jobs allows one.
TEST_F(BatchTest, JobsAreCountedAgainstTheCoresTheProcessMayUse) {
  std::vector<std::string> argv = {"taskset", "-c", "0"};
  for (const std::string& arg : Command("framepress", {"--convert", "--profile", "2", "--jobs", "2",
                                                       fixtures::Clip("h264_aac.mp4")}))
    argv.push_back(arg);
  const TRunResult run = e2e::Run(argv, {}, 120);
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("framepress: --jobs: 2 is more than this machine's 1 processor cores"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(OutputFiles().empty());
}

// The length of a converted file, in seconds.
double VideoSeconds(const std::string& path) {
  return std::atof(e2e::Ffprobe(path, "", "format=duration")["duration"].c_str());
}

TEST_F(BatchTest, TwoJobsAtOnceConvertEveryGoodItemAndNameTheBrokenOne) {
  if (ProcessorCores() < 2) GTEST_SKIP() << "--jobs 2 needs two cores";
  const TRunResult run = Run(
      "framepress", {"--convert", "--profile", "2", "--size", "320x240", "--jobs", "2", "--output",
                     Out(), fixtures::Clip("h264_aac.mp4"), fixtures::Clip("truncated.mp4"),
                     fixtures::Clip("short_640x480.mp4"), fixtures::Clip("h264_aac_640x360.mp4")});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(OutputFiles(),
            (std::set<std::string>{"h264_aac.avi", "short_640x480.avi", "h264_aac_640x360.avi"}));
  for (const auto& [name, seconds] :
       {std::pair{"h264_aac.avi", 5.0}, {"short_640x480.avi", 3.0}, {"h264_aac_640x360.avi", 6.0}})
    EXPECT_NEAR(VideoSeconds(Out() + "/" + name), seconds, 0.3) << name;
  const std::vector<std::string> lines = Lines(run.out);
  int failed = 0;
  for (const std::string& line : lines) {
    failed += line.find("failed:") != std::string::npos;
    // Lines of items side by side interleave; each names its item.
    if (line.find('%') != std::string::npos) {
      EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\[[1-4]/4\] \S+\.mp4 )"))) << line;
    }
  }
  EXPECT_EQ(failed, 1) << run.out;
  EXPECT_NE(run.out.find("[2/4] truncated.mp4  failed: "), std::string::npos) << run.out;
  EXPECT_EQ(lines.back(), "3 converted, 1 failed");
}

TEST_F(BatchTest, AnInterruptStopsEveryJobUnderWay) {
  if (ProcessorCores() < 2) GTEST_SKIP() << "--jobs 2 needs two cores";
  e2e::TProcess batch(
      Command("framepress", {"--convert", "--profile", "2", "--jobs", "2", "--output", Out(),
                             fixtures::Clip("long_640x480.mp4"),
                             fixtures::Clip("faststart_20s.mp4"), fixtures::Clip("h264_aac.mp4")}));
  ASSERT_TRUE(batch.WaitForOutput("[1/3] long_640x480.mp4", 120)) << batch.Output();
  ASSERT_TRUE(batch.WaitForOutput("[2/3] faststart_20s.mp4", 120)) << batch.Output();
  kill(batch.pid(), SIGINT);
  const TRunResult run = batch.Wait(60);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("[1/3] long_640x480.mp4  stopped"), std::string::npos) << run.out;
  EXPECT_EQ(Lines(run.out).back(), "0 converted, 2 stopped, 1 not started") << run.out;
  EXPECT_TRUE(OutputFiles().empty());
  EXPECT_TRUE(e2e::LiveProcessesInGroup(batch.pid()).empty());
}

// Every line of text as a JSON object; an empty one for a line that is not.
std::vector<QJsonObject> JsonLines(const std::string& text) {
  std::vector<QJsonObject> objects;
  for (const std::string& line : Lines(text))
    objects.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
  return objects;
}

// Items of one name converting side by side are numbered as the window
// numbers them, each its own whole file.
TEST_F(BatchTest, SameNamesSideBySideAreNumberedInOrder) {
  QTemporaryDir sources;
  std::vector<std::string> args = {"--convert", "--profile", "2",        "--size", "320x240",
                                   "--jobs",    "2",         "--output", Out()};
  for (const char* name : {"a.mp4", "a.mkv", "a.mov"}) {
    const std::string copy = sources.path().toStdString() + "/" + name;
    fs::copy_file(fixtures::RateClip("counted_30000_1001.mp4"), copy);
    args.push_back(copy);
  }
  const TRunResult run = Run("framepress", args);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"a.avi", "a_1.avi", "a_2.avi"})) << run.out;
  for (const char* name : {"a.avi", "a_1.avi", "a_2.avi"})
    EXPECT_NEAR(VideoSeconds(Out() + "/" + name), 2.0, 0.2) << name;
}

// A source name of the file system's full length converts whole: the
// output's name is shortened at a character before the encode, and told.
TEST_F(BatchTest, AFullLengthNameIsShortenedBeforeTheEncode) {
  QTemporaryDir sources;
  std::string stem;
  while (stem.size() + 2 + 4 <= 255) stem += "\xc3\xa9";  // é, two bytes each
  const std::string source = sources.path().toStdString() + "/" + stem + ".mp4";
  ASSERT_LE(stem.size() + 4, 255u);
  fs::copy_file(fixtures::RateClip("counted_30000_1001.mp4"), source);
  const TRunResult run =
      Run("framepress", {"--convert", "--profile", "2", "--output", Out(), source});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(kShortenedNameNote), std::string::npos) << run.out;
  const std::set<std::string> made = OutputFiles();
  ASSERT_EQ(made.size(), 1u);
  const std::string name = *made.begin();
  EXPECT_LE(name.size(), 255u);
  EXPECT_TRUE(name.ends_with(".avi")) << name;
  // Cut between characters, never inside one.
  EXPECT_EQ(name.substr(0, name.size() - 4).size() % 2, 0u) << name;
  EXPECT_EQ(stem.rfind(name.substr(0, name.size() - 4), 0), 0u) << name;
  EXPECT_NEAR(VideoSeconds(Out() + "/" + name), 2.0, 0.2);
}

// Probes answer at once but for names holding "slowprobe", which take a
// minute; conversions write their output at once.
constexpr const char* kSlowProbeEncoder = R"(#!/bin/sh
if [ "$#" -eq 2 ]; then
  case "$2" in *slowprobe*) sleep 60 ;; esac
  printf 'Input #0, mov:\r\n  Duration: 00:00:10.00, start: 0.0, bitrate: 1100 kb/s\r\n    Stream #0:0: Video: h264, yuv420p, 640x480, 1000 kb/s, 30 fps\r\n'
  exit 1
fi
for last; do :; done
printf 'frame=1 time=10.00 bitrate=800.0kbits/s\r'
echo converted > "$last"
)";

// The first item converts while later files are still being read, and an
// interrupt while reading ends the run with a word for every file named.
TEST_F(BatchTest, ConvertsAsItReadsAndAnInterruptWhileReadingIsTold) {
  QTemporaryDir program, sources;
  const std::string framepress =
      OwnProgram(program, "", fixtures::AnsweringEachProbe(kSlowProbeEncoder));
  std::vector<std::string> files;
  for (const char* name : {"a.mp4", "b slowprobe.mp4", "c.mp4"}) {
    files.push_back(sources.path().toStdString() + "/" + name);
    std::ofstream(files.back()) << "x";
  }
  const std::vector<std::string> args = {"--convert", "--profile", "2",      "--report", "json",
                                         "--output",  Out(),       files[0], files[1],   files[2]};
  std::vector<std::string> argv = Command("framepress", args);
  argv[argv.size() - args.size() - 1] = framepress;
  e2e::TProcess batch(argv);
  ASSERT_TRUE(batch.WaitForOutput("[1/3] a.mp4  converted: ", 30)) << batch.Output();
  kill(batch.pid(), SIGINT);
  const TRunResult run = batch.Wait(30);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(Lines(run.out).back(), "1 converted, 2 not started") << run.out;
  EXPECT_EQ(OutputFiles(), std::set<std::string>{"a.avi"});
  const std::vector<QJsonObject> report = JsonLines(run.out);
  std::vector<std::string> statuses;
  for (const QJsonObject& line : report)
    if (line.contains("status")) statuses.push_back(line["status"].toString().toStdString());
  EXPECT_EQ(statuses, (std::vector<std::string>{"converted", "not started", "not started"}))
      << run.out;
  EXPECT_TRUE(e2e::LiveProcessesInGroup(batch.pid()).empty());
}

TEST_F(BatchTest, AListOnStandardInputAndAReportOfJsonLines) {
  const std::string list =
      fixtures::Clip("short_640x480.mp4") + "\n\n" + fixtures::Clip("notes.txt") + "\n";
  // Standard output holds the report alone; what a person reads goes elsewhere.
  std::string script = "printf '%s' \"$LIST\" | \"$@\" 2>/dev/null";
  std::vector<std::string> argv = {"sh", "-c", script, "sh"};
  for (const std::string& arg :
       Command("framepress", {"--convert", "--profile", "2", "--output", Out(), "--report", "json",
                              "--list-file", "-", fixtures::Clip("h264_aac.mp4")}))
    argv.push_back(arg);
  const TRunResult run = e2e::Run(argv, {{"LIST", list}}, 300);
  EXPECT_EQ(run.status, 1) << run.out;
  const std::vector<QJsonObject> report = JsonLines(run.out);
  ASSERT_EQ(report.size(), 3u) << run.out;
  std::map<std::string, QJsonObject> by_source;
  for (const QJsonObject& item : report) by_source[item["source"].toString().toStdString()] = item;
  const QJsonObject good = by_source[fixtures::Clip("short_640x480.mp4")];
  EXPECT_EQ(good["status"].toString(), "converted") << run.out;
  EXPECT_EQ(good["output"].toString().toStdString(), Out() + "/short_640x480.avi");
  EXPECT_EQ(good["reason"].toString(), "");
  EXPECT_GT(good["seconds"].toDouble(), 0);
  EXPECT_EQ(by_source[fixtures::Clip("h264_aac.mp4")]["status"].toString(), "converted");
  const QJsonObject bad = by_source[fixtures::Clip("notes.txt")];
  EXPECT_EQ(bad["status"].toString(), "failed") << run.out;
  EXPECT_FALSE(bad["reason"].toString().isEmpty());
  EXPECT_EQ(bad["output"].toString(), "");

  const TRunResult missing =
      Run("framepress", {"--convert", "--profile", "2", "--list-file", Out() + "/no-list"});
  EXPECT_EQ(missing.status, 2) << missing.out;
  EXPECT_NE(missing.out.find("--list-file " + Out() + "/no-list: cannot be read"),
            std::string::npos)
      << missing.out;
}

// Runs from a scheduler share one output folder: six items of one name, two
// at a time, make six files, none overwritten.
TEST_F(BatchTest, ParallelRunsIntoOneFolderKeepEveryFile) {
  QTemporaryDir sources;
  std::vector<std::string> argv = {"parallel", "--will-cite", "-j", "2"};
  for (const std::string& arg :
       Command("framepress", {"--convert", "--profile", "2", "--size", "320x240", "--output", Out(),
                              "--report", "json"}))
    argv.push_back(arg);
  argv.push_back(":::");
  for (int i = 0; i < 6; ++i) {
    const fs::path folder = fs::path(sources.path().toStdString()) / std::to_string(i);
    fs::create_directory(folder);
    fs::copy_file(fixtures::Clip("short_640x480.mp4"), folder / "clip.mp4");
    argv.push_back((folder / "clip.mp4").string());
  }
  const TRunResult run = e2e::Run(argv, {}, 600);
  EXPECT_EQ(run.status, 0) << run.out;
  // Runs that pick the same free name at the same moment both keep their
  // files: the later one is numbered again when it is whole (clip_2_1.avi).
  EXPECT_EQ(OutputFiles().size(), 6u) << run.out;
  for (const std::string& name : OutputFiles())
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(clip(_\d+)*\.avi)"))) << name;
  for (const std::string& name : OutputFiles())
    EXPECT_NEAR(VideoSeconds(Out() + "/" + name), 3.0, 0.3) << name;
  std::set<std::string> outputs;
  for (const std::string& line : Lines(run.out)) {
    if (line.empty() || line[0] != '{') continue;
    const QJsonObject item = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    EXPECT_EQ(item["status"].toString(), "converted") << line;
    outputs.insert(item["output"].toString().toStdString());
  }
  EXPECT_EQ(outputs.size(), 6u) << run.out;
}

// The cluster script runs as each scheduler runs it: from a copy in a
// folder of its own, with no framepress on PATH; the task's index, from 1 in
// Slurm and from 0 in Kubernetes, picks its own line of the list, empty
// lines left out as --list-file does; outside an array it refuses. Each
// task's line goes to a file of its own, replaced when it runs again, and
// the check names the items that have none.
TEST_F(BatchTest, TheClusterScriptConvertsItsTasksItemAndTheCheckNamesTheMissing) {
  QTemporaryDir work;
  const std::string folder = work.path().toStdString();
  const std::string list = folder + "/list.txt", reports = folder + "/reports";
  std::ofstream(list) << fixtures::Clip("h264_aac.mp4") << "\r\n\r\n"
                      << fixtures::Clip("short_640x480.mp4") << "\r\n"
                      << fixtures::Clip("half_second.mp4") << "\r\n";
  // As sbatch runs it: a copy elsewhere.
  const std::string script = folder + "/slurm_script";
  fs::copy_file(fixtures::BinDir() + "/convert-item.sh", script);
  const std::string config = "XDG_CONFIG_HOME=" + config_.path().toStdString();
  const auto task = [&](const std::vector<std::string>& env, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {
        "env", "-u",         "SLURM_ARRAY_TASK_ID", "-u",  "JOB_COMPLETION_INDEX",
        "-u",  "FRAMEPRESS", "PATH=/usr/bin:/bin",  config};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.insert(argv.end(), {"sh", script});
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::Run(argv, {}, 300);
  };
  const std::vector<std::string> args = {list, Out(), "2", reports};
  const auto report = [&](int n) {
    std::ifstream file(reports + "/" + std::to_string(n) + ".json");
    std::string line;
    std::getline(file, line);
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
  };
  TRunResult run = task({"SLURM_ARRAY_TASK_ID=2"}, args);
  EXPECT_EQ(run.status, 0) << run.out;
  // The task's log holds the progress and no JSON.
  EXPECT_NE(run.out.find("converted: " + Out() + "/short_640x480.avi"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("\"status\""), std::string::npos) << run.out;
  EXPECT_EQ(report(2)["status"].toString(), "converted");
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"short_640x480.avi"}));

  // Run again (requeued): the same file, reported done.
  run = task({"SLURM_ARRAY_TASK_ID=2"}, args);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(
      run.out.find("[1/1] short_640x480.mp4  already converted: " + Out() + "/short_640x480.avi"),
      std::string::npos)
      << run.out;
  EXPECT_EQ(report(2)["status"].toString(), "done");
  EXPECT_EQ(report(2)["output"].toString().toStdString(), Out() + "/short_640x480.avi");
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"short_640x480.avi"}));

  run = task({"JOB_COMPLETION_INDEX=0"}, args);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"h264_aac.avi", "short_640x480.avi"})) << run.out;

  for (const std::string& index : {std::string("JOB_COMPLETION_INDEX=3"), std::string()}) {
    run = task(index.empty() ? std::vector<std::string>{} : std::vector<std::string>{index}, args);
    EXPECT_EQ(run.status, 2) << index << ": " << run.out;
  }
  run = task({"SLURM_ARRAY_TASK_ID=3", "FRAMEPRESS=" + folder + "/no-framepress"}, args);
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("no-framepress: not found"), std::string::npos) << run.out;
  EXPECT_EQ(OutputFiles().size(), 2u);

  // Item 3 never ran: the check joins the two lines and names it.
  const std::string stderr_file = folder + "/check.err";
  run = e2e::Run(
      {"sh", "-c", "sh \"$0\" --check \"$1\" \"$2\" 2>\"$3\"", script, list, reports, stderr_file});
  EXPECT_EQ(run.status, 1) << run.out;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_NE(lines[0].find("h264_aac.mp4"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("short_640x480.mp4"), std::string::npos) << lines[1];
  std::ifstream errors(stderr_file);
  const std::string told((std::istreambuf_iterator<char>(errors)), {});
  EXPECT_NE(told.find("item 3 has no report: " + fixtures::Clip("half_second.mp4")),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("item 1 "), std::string::npos) << told;
}

// The report's lines among the others.
std::vector<QJsonObject> ReportLines(const std::string& text) {
  std::vector<QJsonObject> objects;
  for (const std::string& line : Lines(text))
    if (!line.empty() && line[0] == '{')
      objects.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
  return objects;
}

// A run of the same job again finds the file its first run made, even where
// the first one's name is taken by another file since, and converts again
// only what is no longer the job's: a changed source, another profile
// choice, a file cut short.
TEST_F(BatchTest, ARunOfTheSameJobAgainReportsItsFileDone) {
  QTemporaryDir sources;
  const std::string clip = sources.path().toStdString() + "/clip3.mp4";
  fs::copy_file(fixtures::Clip("half_second.mp4"), clip);
  const auto convert = [&](const std::string& size) {
    return Run("framepress", {"--convert", "--profile", "2", "--size", size, "--output", Out(),
                              "--report", "json", clip});
  };
  TRunResult run = convert("320x240");
  ASSERT_EQ(run.status, 0) << run.out;
  run = convert("320x240");
  EXPECT_EQ(run.status, 0) << run.out;
  std::vector<QJsonObject> report = ReportLines(run.out);
  ASSERT_EQ(report.size(), 1u) << run.out;
  EXPECT_EQ(report[0]["status"].toString(), "done");
  EXPECT_EQ(report[0]["output"].toString().toStdString(), Out() + "/clip3.avi");
  EXPECT_NE(run.out.find("[1/1] clip3.mp4  already converted: " + Out() + "/clip3.avi"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("0 converted, 1 already converted"), std::string::npos) << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"clip3.avi"}));

  // Another choice is another job.
  run = convert("176x144");
  EXPECT_EQ(ReportLines(run.out).at(0)["status"].toString(), "converted") << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"clip3.avi", "clip3_1.avi"}));
  run = convert("176x144");
  EXPECT_EQ(ReportLines(run.out).at(0)["output"].toString().toStdString(), Out() + "/clip3_1.avi");
  EXPECT_EQ(ReportLines(run.out).at(0)["status"].toString(), "done") << run.out;

  // Asked to, the same job converts afresh.
  run = Run("framepress", {"--convert", "--profile", "2", "--size", "176x144", "--no-resume",
                           "--output", Out(), "--report", "json", clip});
  EXPECT_EQ(ReportLines(run.out).at(0)["status"].toString(), "converted") << run.out;
  EXPECT_EQ(OutputFiles().size(), 3u);
  fs::remove(Out() + "/clip3_2.avi");

  // A file cut short is not the job's output any more.
  fs::resize_file(Out() + "/clip3.avi", 1000);
  run = convert("320x240");
  EXPECT_EQ(ReportLines(run.out).at(0)["status"].toString(), "converted") << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"clip3.avi", "clip3_1.avi", "clip3_2.avi"}));

  // Nor is a file made from a source that changed since.
  fs::copy_file(fixtures::Clip("short_640x480.mp4"), clip, fs::copy_options::overwrite_existing);
  run = convert("320x240");
  EXPECT_EQ(ReportLines(run.out).at(0)["status"].toString(), "converted") << run.out;
  EXPECT_EQ(OutputFiles().size(), 4u);
}

// A run killed outright leaves its hidden part file; the next run of the
// job clears it once its owner is gone, converts, and then reports done.
TEST_F(BatchTest, TheNextRunClearsTheLeftoverOfAKilledRun) {
  QTemporaryDir sources;
  const std::string clip = sources.path().toStdString() + "/clip3.mp4";
  fs::copy_file(fixtures::Clip("long_640x480.mp4"), clip);
  const std::vector<std::string> args = {"--convert", "--profile", "2",   "--size",
                                         "320x240",   "--output",  Out(), clip};
  e2e::TProcess killed(Command("framepress", args));
  const auto part = [&]() -> std::optional<names::TMark> {
    for (const std::string& name : OutputFiles())
      if (name.rfind(".clip3.part-", 0) == 0) return names::ParseMark(name);
    return std::nullopt;
  };
  for (int i = 0; i < 600 && !part(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(part()) << killed.Output();
  // Everything at once, as a scheduler kills a task: nothing tidies up.
  const pid_t writer = part()->pid;
  kill(-writer, SIGKILL);
  kill(-killed.pid(), SIGKILL);
  killed.Wait(30);
  for (int i = 0; i < 200 && fixtures::ProcessAlive(writer); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(fixtures::ProcessAlive(writer));
  ASSERT_TRUE(part());

  fs::copy_file(fixtures::Clip("half_second.mp4"), clip, fs::copy_options::overwrite_existing);
  TRunResult run = Run("framepress", args);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"clip3.avi"})) << run.out;
  run = Run("framepress", args);
  EXPECT_NE(run.out.find("already converted: " + Out() + "/clip3.avi"), std::string::npos)
      << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"clip3.avi"}));
}

// A hung encoder holds the queue only until it has made no progress for the
// limit: its item fails saying so, and the next converts. The item's line
// names it as it starts, though the output is no terminal.
TEST_F(BatchTest, AStalledEncoderFailsItsItemAndTheQueueGoesOn) {
  QTemporaryDir scripts;
  const std::string ffmpeg = scripts.path().toStdString() + "/ffmpeg";
  // The first clip's conversion hangs; the interlace look and the rest are ffmpeg's.
  std::ofstream(ffmpeg) << "#!/bin/sh\n"
                           "case \" $* \" in *\" -progress \"*h264_aac.mp4*|*h264_aac.mp4*\" "
                           "-progress \"*) sleep 600; exit 1 ;; esac\n"
                           "exec ffmpeg \"$@\"\n";
  fs::permissions(ffmpeg, fs::perms::owner_all);
  const TRunResult run = e2e::Run(
      Command("framepress", {"--convert", "--profile", "2", "--size", "320x240", "--output", Out(),
                             fixtures::Clip("h264_aac.mp4"), fixtures::Clip("short_640x480.mp4")}),
      {{"FRAMEPRESS_FFMPEG", ffmpeg}, {"FRAMEPRESS_STALL_SECONDS", "2"}}, 90);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_LT(run.seconds, 60) << run.out;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 7u) << run.out;
  EXPECT_EQ(lines[3], "[1/2] h264_aac.mp4    0%");
  EXPECT_EQ(lines[4], "[1/2] h264_aac.mp4  failed: the encoder stopped making progress");
  EXPECT_EQ(lines[5], "[2/2] short_640x480.mp4    0%");
  EXPECT_EQ(lines.back(), "1 converted, 1 failed");
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"short_640x480.avi"}));
  // The hung stand-in went with its job.
  for (const fixtures::TProcessId& process : fixtures::ProcessesWith(ffmpeg)) {
    for (int i = 0; i < 300 && fixtures::ProcessAlive(process); ++i) usleep(10000);
    EXPECT_FALSE(fixtures::ProcessAlive(process)) << fixtures::Describe(process);
  }
}

// Sources that do not tell their duration convert, their lines telling the
// time done; a header claiming 1,193 hours is taken at its word (its line
// tells a share done) and converts as far as the file goes, then fails,
// saying where it ended.
TEST_F(BatchTest, StreamsWithoutADurationConvert) {
  const TRunResult run =
      Run("framepress", {"--convert", "--profile", "2", "--size", "320x240", "--output", Out(),
                         fixtures::Clip("raw.h264"), fixtures::Clip("raw_dvd.m2v"),
                         fixtures::Clip("live.mkv"), fixtures::Clip("claims_1193h.mkv")});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"raw.avi", "raw_dvd.avi", "live.avi"}));
  for (const auto& [name, seconds] :
       {std::pair{"raw.avi", 5.0}, std::pair{"raw_dvd.avi", 4.0}, std::pair{"live.avi", 5.0}})
    EXPECT_NEAR(std::stod(e2e::Ffprobe(Out() + "/" + name, "", "format=duration")["duration"]),
                seconds, 0.3)
        << name;
  const std::string out = run.out;
  for (const char* line : {"[1/4] raw.h264  0:00 done\n", "[2/4] raw_dvd.m2v  0:00 done\n",
                           "[3/4] live.mkv  0:00 done\n", "[4/4] claims_1193h.mkv    0%\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_TRUE(std::regex_search(
      out,
      std::regex(
          R"(\[4/4\] claims_1193h\.mkv  failed: .*the source ended at 5\.\d\d s of 4294967\.\d\d s)")))
      << out;
  EXPECT_EQ(Lines(out).back(), "3 converted, 1 failed");
  EXPECT_FALSE(std::regex_search(out, std::regex(R"(\[[123]/4\] [^\n]*%)"))) << out;
}

}  // namespace
}  // namespace fp
