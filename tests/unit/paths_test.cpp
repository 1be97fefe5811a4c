// File names as bytes through Qt's text, and relative names resolved
// against a working folder that may be too deep to name.
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "fixtures/deep_folder.h"
#include "platform/program_info.h"

namespace fp {
namespace {

TEST(PathsTest, NamesThatAreNotUtf8ComeBackAsTheirBytes) {
  const char* const names[] = {
      "plain.mp4",
      "caf\xe9.mp4",                                    // Latin-1
      "caf\xc3\xa9 \xe9t\xe9.mp4",                      // UTF-8 and Latin-1 side by side
      "\xff\xfe\x80",                                   // no character at all
      "cut \xc3",                                       // a sequence cut short
      "\xed\xa0\x80 surrogate",                         // a surrogate spelt in UTF-8
      "\xc0\xaf overlong",                              // "/" spelt too long
      "plane 1 \xf0\x90\x82\x80 \xf0\x9f\x98\x80\xe9",  // U+10080 ends in DC80
  };
  for (const std::string name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PathBytes(PathText(name)), name);
  }
  // UTF-8 names read as they always did, and typed text is taken as UTF-8.
  EXPECT_EQ(PathText("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(PathBytes(QString::fromUtf8("na\xc3\xafve")), "na\xc3\xafve");
  EXPECT_EQ(PathText("caf\xe9").size(), 4);
}

TEST(PathsTest, ANameQtShowsWithAReplacementIsFoundByItsBytes) {
  const QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  std::filesystem::create_directory(base + "/vid\xe9os");
  std::ofstream(base + "/vid\xe9os/caf\xe9.mp4") << "x";
  std::ofstream(base + "/vid\xe9os/plain.mp4") << "x";
  const auto shown = [](const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
  };
  EXPECT_EQ(ChosenPathBytes(shown(base + "/vid\xe9os/caf\xe9.mp4")),
            base + "/vid\xe9os/caf\xe9.mp4");
  EXPECT_EQ(ChosenPathBytes(shown(base + "/vid\xe9os/plain.mp4")), base + "/vid\xe9os/plain.mp4");
  EXPECT_EQ(ChosenPathBytes(shown(base + "/vid\xe9os")), base + "/vid\xe9os");
  // Two names Qt shows alike: neither is guessed.
  std::ofstream(base + "/vid\xe9os/caf\xe8.mp4") << "x";
  EXPECT_EQ(ChosenPathBytes(shown(base + "/vid\xe9os/caf\xe9.mp4")),
            base + "/vid\xef\xbf\xbdos/caf\xef\xbf\xbd.mp4");
  // Qt cannot remove what it cannot name.
  std::filesystem::remove_all(base + "/vid\xe9os");
}

TEST(PathsTest, RelativeNamesNeedAWorkingFolderThatCanBeNamed) {
  const QTemporaryDir dir;
  const std::optional<std::string> here = CurrentFolder();
  ASSERT_TRUE(here);
  EXPECT_EQ(AbsoluteFromHere("a b.mp4"), *here + "/a b.mp4");
  EXPECT_EQ(AbsoluteFromHere("."), *here);
  EXPECT_EQ(AbsoluteFromHere("/abs/x.mp4"), "/abs/x.mp4");
  EXPECT_EQ(AbsoluteFromHere(std::string(PATH_MAX, 'x')), std::nullopt);

  const fixtures::TDeepFolder deep(dir.path().toStdString());
  const fixtures::TDeepFolder::TInside inside(deep);
  EXPECT_EQ(CurrentFolder(), std::nullopt);
  EXPECT_EQ(AbsoluteFromHere("clip.mp4"), std::nullopt);
  EXPECT_EQ(AbsoluteFromHere("."), std::nullopt);
  EXPECT_EQ(AbsoluteFromHere("/abs/x.mp4"), "/abs/x.mp4");
  std::vector<std::string> unresolved;
  EXPECT_EQ(StartPaths({"clip.mp4", "/abs/x.mp4", "../y.iso"}, CurrentFolder(), &unresolved),
            std::vector<std::string>{"/abs/x.mp4"});
  EXPECT_EQ(unresolved, (std::vector<std::string>{"clip.mp4", "../y.iso"}));
}

}  // namespace
}  // namespace fp
