#include "profiles/settings_file.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"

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
      {"framepress", 1},   {"AVI-MP4-Converter.exe", 102},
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
}

TEST(SettingsFile, EveryKeyRoundTrips) {
  TSettings s;
  s.video_page = false;
  s.audio_page = false;
  s.output_folder = "/media/out ü/";
  s.category = 12;
  s.profile = 93;
  s.finish_action = 2;
  WriteSettings("roundtrip-tool", s);
  const TSettings back = ReadSettings("roundtrip-tool", "/unused/");
  EXPECT_FALSE(back.video_page);
  EXPECT_FALSE(back.audio_page);
  EXPECT_EQ(back.output_folder, s.output_folder);
  EXPECT_EQ(back.category, 12);
  EXPECT_EQ(back.profile, 93);
  EXPECT_EQ(ReadFinishAction("roundtrip-tool"), 2);
  EXPECT_EQ(GetPrivateProfileString("profiles", "selcetsubindex", "", "roundtrip-tool.ini"), "93");
  EXPECT_EQ(GetPrivateProfileString("profiles", "selcetindex", "", "roundtrip-tool.ini"), "12");
  EXPECT_EQ(GetPrivateProfileString("plane", "video", "", "roundtrip-tool.ini"), "0");
}

TEST(SettingsFile, GarbageAndOutOfRangeValuesGiveTheDefaults) {
  const std::string file = "garbage-mp4.ini";
  WritePrivateProfileString("plane", "video", "yes", file);
  WritePrivateProfileString("plane", "audio", "7", file);
  WritePrivateProfileString("profiles", "selcetindex", "15", file);
  WritePrivateProfileString("profiles", "selcetsubindex", "500", file);
  WritePrivateProfileString("profiles", "FinishSelcet", "x", file);
  const TSettings s = ReadSettings("garbage-mp4", "/d/");
  EXPECT_TRUE(s.video_page);
  EXPECT_TRUE(s.audio_page);  // any non-zero number is true
  EXPECT_EQ(s.category, 1);
  EXPECT_EQ(s.profile, 118);
  EXPECT_EQ(ReadFinishAction("garbage-mp4"), 0);
}

}  // namespace
}  // namespace fp
