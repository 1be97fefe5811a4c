#include "profiles/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ini_file.h"
#include "platform/program_info.h"
#include "profiles/profile_table.h"

namespace fp {
namespace {

TEST(SettingsFile, NamesFromTheExecutable) {
  const struct {
    const char* exe;
    const char* settings;
  } cases[] = {
      {"Tool.beta.exe", "Tool.ini"},      {"Tool.beta", "Tool.ini"},
      {"framepress", "framepress.ini"},   {"framepress-dvd", "framepress-dvd.ini"},
      {"VideoTool.EXE", "VideoTool.ini"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettingsFileName(c.exe), c.settings) << c.exe;
    EXPECT_EQ(ProfileSettingsFileName(c.exe), std::string("pro ") + c.settings) << c.exe;
  }
}

TEST(SettingsFile, StartupProfileByTheFirstKeyword) {
  const struct {
    const char* exe;
    int profile;
  } cases[] = {
      {"framepress", kFirstRunProfile},   {"AVI-MP4-Converter.exe", 102},
      {"format-tool", 6},  {"my-ipod-tool", 27},
      {"iPhoneVideo", 36}, {"GPHONE", 41},
      {"psp-dvd", 53},     {"mp3maker", 17},
      {"audio-dvd", 17},   {"3gp", 69},
      {"mpeg-dvd", 110},   {"mp4", 118},
      {"mkv", 125},        {"wmv", 7},
      {"flv", 11},
  };
  for (const auto& c : cases) EXPECT_EQ(StartupProfile(c.exe), c.profile) << c.exe;
}

TEST(SettingsFile, DefaultsWhenNothingIsStored) {
  const TSettings s = ReadSettings("fresh-ipod-run", "/home/u/Videos/");
  EXPECT_TRUE(s.video_page);
  EXPECT_TRUE(s.audio_page);
  EXPECT_EQ(s.output_folder, "/home/u/Videos/");
  EXPECT_EQ(s.category, 1);
  EXPECT_EQ(s.profile, 27);
  EXPECT_EQ(ReadFinishAction("fresh-ipod-run"), 0);
  EXPECT_TRUE(s.keep_shape);     // a new user's pictures keep their shape
  EXPECT_EQ(s.window_width, 0);  // the window keeps the skin's size
  EXPECT_EQ(s.window_height, 0);
  EXPECT_FALSE(s.window_maximized);
}

TEST(SettingsFile, AStoredStretchStaysAStretch) {
  TSettings s;
  s.keep_shape = false;
  WriteSettings("stretching-tool", s);
  EXPECT_FALSE(ReadSettings("stretching-tool", "/unused/").keep_shape);
  EXPECT_FALSE(ReadKeepShape("stretching-tool"));
  // A file from before the setting, without the key, keeps the shape.
  WritePrivateProfileString("output", "keepshape", std::nullopt, "stretching-tool.ini");
  EXPECT_TRUE(ReadKeepShape("stretching-tool"));
}

TEST(SettingsFile, EveryKeyRoundTrips) {
  TSettings s;
  s.video_page = false;
  s.audio_page = false;
  s.formats_page = false;
  s.output_folder = "/media/out ü/";
  s.category = 12;
  s.profile = 93;
  s.finish_action = 2;
  s.keep_shape = true;
  s.window_width = 1280;
  s.window_height = 800;
  s.window_maximized = true;
  WriteSettings("roundtrip-tool", s);
  const TSettings back = ReadSettings("roundtrip-tool", "/unused/");
  EXPECT_FALSE(back.video_page);
  EXPECT_FALSE(back.audio_page);
  EXPECT_FALSE(back.formats_page);
  EXPECT_EQ(back.output_folder, s.output_folder);
  EXPECT_EQ(back.category, 12);
  EXPECT_EQ(back.profile, 93);
  EXPECT_TRUE(back.keep_shape);
  EXPECT_EQ(back.window_width, 1280);
  EXPECT_EQ(back.window_height, 800);
  EXPECT_TRUE(back.window_maximized);
  EXPECT_EQ(ReadFinishAction("roundtrip-tool"), 2);
  EXPECT_EQ(GetPrivateProfileString("profiles", "selcetsubindex", "", "roundtrip-tool.ini"), "93");
  EXPECT_EQ(GetPrivateProfileString("profiles", "selcetindex", "", "roundtrip-tool.ini"), "12");
  EXPECT_EQ(GetPrivateProfileString("plane", "video", "", "roundtrip-tool.ini"), "0");
}

// Today's formats are profiles like any other; a file from before them,
// without their page key, opens their first page.
TEST(SettingsFile, TodaysFormatsAreKeptAndAnEarlierFileReadsAsBefore) {
  TSettings s;
  s.category = 14;
  s.profile = 141;
  WriteSettings("today-tool", s);
  TSettings back = ReadSettings("today-tool", "/unused/");
  EXPECT_EQ(back.category, 14);
  EXPECT_EQ(back.profile, 141);
  EXPECT_TRUE(back.formats_page);
  WritePrivateProfileString("plane", "formats", std::nullopt, "today-tool.ini");
  WritePrivateProfileString("profiles", "selcetsubindex", "151", "today-tool.ini");
  back = ReadSettings("today-tool", "/unused/");
  EXPECT_TRUE(back.formats_page);
  EXPECT_EQ(back.profile, kFirstRunProfile);  // past the last profile: the start-up one
  for (const int category : {15, 16}) {  // today's devices and sites
    s.category = category;
    s.profile = category == 15 ? 145 : 149;
    WriteSettings("today-tool", s);
    back = ReadSettings("today-tool", "/unused/");
    EXPECT_EQ(back.category, category);
    EXPECT_EQ(back.profile, s.profile);
  }
}

// A new user starts in MP4 H.264 and its category; one who kept ASF (or any
// number) keeps it, and an edition's keyword still decides its own start.
TEST(SettingsFile, AFirstRunStartsInMp4H264AndStoredProfilesStay) {
  TSettings s = ReadSettings("first-run-tool", "/unused/");
  EXPECT_EQ(s.profile, 143);
  EXPECT_STREQ(ProfileDisplayName(s.profile), "MP4 - H.264 Video, AAC(*.mp4)");
  EXPECT_EQ(s.category, 14);
  s.profile = 1;
  s.category = 1;
  WriteSettings("first-run-tool", s);
  s = ReadSettings("first-run-tool", "/unused/");
  EXPECT_EQ(s.profile, 1);
  EXPECT_EQ(s.category, 1);
  // Only the category kept: the profile is the first run's, the category the one kept.
  WritePrivateProfileString("profiles", "selcetsubindex", std::nullopt, "first-run-tool.ini");
  EXPECT_EQ(ReadSettings("first-run-tool", "/unused/").profile, 143);
  EXPECT_EQ(ReadSettings("first-run-tool", "/unused/").category, 1);
  EXPECT_EQ(ReadSettings("fresh-ipod-run", "/unused/").category, 1);
}

TEST(SettingsFile, GarbageAndOutOfRangeValuesGiveTheDefaults) {
  const std::string file = "garbage-mp4.ini";
  WritePrivateProfileString("plane", "video", "yes", file);
  WritePrivateProfileString("plane", "audio", "7", file);
  WritePrivateProfileString("profiles", "selcetindex", "17", file);
  WritePrivateProfileString("profiles", "selcetsubindex", "500", file);
  WritePrivateProfileString("profiles", "FinishSelcet", "x", file);
  WritePrivateProfileString("window", "width", "wide", file);
  WritePrivateProfileString("window", "height", "-800", file);
  const TSettings s = ReadSettings("garbage-mp4", "/d/");
  // Half a size is no size.
  EXPECT_EQ(s.window_width, 0);
  EXPECT_EQ(s.window_height, 0);
  EXPECT_TRUE(s.video_page);
  EXPECT_TRUE(s.audio_page);  // any non-zero number is true
  EXPECT_EQ(s.category, 1);
  EXPECT_EQ(s.profile, 118);
  EXPECT_EQ(ReadFinishAction("garbage-mp4"), 0);
}

// Jobs at once: 1 unless stored; kept within 1 and the machine's cores,
// whatever the file says.
TEST(SettingsFile, JobsAtOnceStaysWithinTheCores) {
  const int cores = ProcessorCores();
  EXPECT_EQ(ReadSettings("fresh-jobs-tool", "/d/").jobs_at_once, 1);
  TSettings s;
  s.jobs_at_once = cores;
  WriteSettings("jobs-tool", s);
  EXPECT_EQ(GetPrivateProfileString("convert", "jobs", "", "jobs-tool.ini"),
            std::to_string(cores));
  EXPECT_EQ(ReadSettings("jobs-tool", "/d/").jobs_at_once, cores);
  const struct {
    const char* stored;
    int read;
  } cases[] = {{"0", 1},     {"-3", 1},        {"9999", cores}, {"1", 1},
               {"two", 1},   {"99999999999", 1}, {"", 1}};
  for (const auto& c : cases) {
    WritePrivateProfileString("convert", "jobs", c.stored, "jobs-tool.ini");
    EXPECT_EQ(ReadJobsAtOnce("jobs-tool"), c.read) << c.stored;
    EXPECT_EQ(ReadSettings("jobs-tool", "/d/").jobs_at_once, c.read) << c.stored;
  }
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A save killed at any moment leaves the whole old or the whole new file,
// never some keys of each.
TEST(SettingsFile, ASaveKilledMidwayLeavesAWholeFile) {
  const std::string exe = "killed-save-tool";
  const std::string path = IniPath(SettingsFileName(exe));
  TSettings one;
  one.output_folder = "/one/";
  one.profile = 5;
  one.category = 2;
  TSettings two;
  two.output_folder = "/two/";
  two.profile = 93;
  two.category = 12;
  two.finish_action = 1;
  two.video_page = two.audio_page = false;
  ASSERT_TRUE(WriteSettings(exe, two));
  const std::string two_file = FileText(path);
  ASSERT_TRUE(WriteSettings(exe, one));
  const std::string one_file = FileText(path);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    if (child == 0)
      for (int i = 0;; ++i) WriteSettings(exe, i % 2 ? one : two);
    usleep(static_cast<useconds_t>(2000 + round * 500));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string after = FileText(path);
    EXPECT_TRUE(after == one_file || after == two_file) << after;
  }
}

TEST(SettingsFile, ASaveThatCannotBeMadeSaysSo) {
  const std::string exe = "unsavable-tool";
  const std::string path = IniPath(SettingsFileName(exe));
  // A folder in the file's place cannot be replaced by a file.
  std::filesystem::create_directories(path);
  EXPECT_FALSE(WriteSettings(exe, TSettings{}));
  EXPECT_NE(SaveFailedText(path).find(path), std::string::npos);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace fp
