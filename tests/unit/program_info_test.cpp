#include "platform/program_info.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace fp {
namespace {

TEST(ProgramInfoTest, DropExeSuffix) {
  const struct {
    const char* name;
    const char* want;
  } cases[] = {
      {"framepress.exe", "framepress"},
      {"Tool.beta.EXE", "Tool.beta"},
      {"framepress", "framepress"},
      {"framepress-dvd", "framepress-dvd"},
      {"framepressexe", "framepressexe"},
      {"a.exe.exe", "a.exe"},
      {"a.ex", "a.ex"},
      {".exe", ""},
      {"exe", "exe"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DropExeSuffix(c.name), c.want) << c.name;
}

// The name comes from argv[0] as started (a link's name picks the edition),
// the folder from the resolved executable whatever argv[0] says.
TEST(ProgramInfoTest, NameAsStartedFolderOfTheExecutable) {
  const std::string saved = ExecutableName();
  const std::string folder = QCoreApplication::applicationDirPath().toStdString();
  const struct {
    const char* argv0;
    const char* want;
  } cases[] = {
      {"/usr/local/bin/framepress-dvd", "framepress-dvd"},
      {"./framepress-ipod", "framepress-ipod"},
      {"framepress", "framepress"},
      {"/opt/Frame Press/framepress avi.exe", "framepress avi.exe"},
  };
  for (const auto& c : cases) {
    InitProgramInfo(c.argv0);
    EXPECT_EQ(ExecutableName(), c.want) << c.argv0;
    EXPECT_EQ(ProgramFolder(), folder) << c.argv0;
  }
  InitProgramInfo(saved.c_str());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_NE(folder.back(), '/');
}

TEST(ProgramInfoTest, StartPathsAreMadeAbsolute) {
  const std::vector<std::string> args = {"disc", "/media/cdrom/", "../clips/a b.mp4",
                                         "",     "./x.iso",       "-name.mp4"};
  EXPECT_EQ(StartPaths(args, "/home/u/work"),
            (std::vector<std::string>{"/home/u/work/disc", "/media/cdrom/", "/home/u/clips/a b.mp4",
                                      "/home/u/work/x.iso", "/home/u/work/-name.mp4"}));
  EXPECT_TRUE(StartPaths({}, "/").empty());
}

TEST(ProgramInfoTest, EachEditionHasItsDesktopEntry) {
  EXPECT_EQ(DesktopEntryId("framepress"), "io.github.framepress.Framepress");
  EXPECT_EQ(DesktopEntryId("framepress-ipod"), "io.github.framepress.Framepress");
  EXPECT_EQ(DesktopEntryId("framepress-dvd"), "io.github.framepress.FramepressDvd");
  EXPECT_EQ(DesktopEntryId("My DVD Tool.exe"), "io.github.framepress.FramepressDvd");
}

}  // namespace
}  // namespace fp
