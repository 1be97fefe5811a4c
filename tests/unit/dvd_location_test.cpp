// Finding a disc's VIDEO_TS.IFO in a folder, and telling an optical drive's
// mount from the mount table.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "sources/dvd_location.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

class DvdSearchTest : public ::testing::Test {
 protected:
  std::string Make(const std::string& relative) {
    const fs::path path = fs::path(root_.path().toStdString()) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "ifo";
    return path.string();
  }
  std::string Root() const { return root_.path().toStdString(); }

  // The paths found, relative to the root, and the search's result.
  std::pair<std::vector<std::string>, bool> Search(const std::string& folder) {
    std::vector<std::string> found;
    const bool result = SearchDvdFolder(
        folder, [&](const std::string& path) { found.push_back(path.substr(Root().size() + 1)); },
        [&] { ++between_; });
    return {found, result};
  }

  QTemporaryDir root_;
  int between_ = 0;
};

TEST_F(DvdSearchTest, FindsTheDiscInTheFolderOrItsVideoTsFolder) {
  Make("disc/VIDEO_TS/VIDEO_TS.IFO");
  Make("disc/VIDEO_TS/VTS_01_0.IFO");
  Make("disc/AUDIO_TS/VIDEO_TS.IFO");
  using TFound = std::vector<std::string>;
  EXPECT_EQ(Search(Root() + "/disc"), std::make_pair(TFound{"disc/VIDEO_TS/VIDEO_TS.IFO"}, true));
  EXPECT_EQ(Search(Root() + "/disc/VIDEO_TS/"),
            std::make_pair(TFound{"disc/VIDEO_TS/VIDEO_TS.IFO"}, true));
  EXPECT_GT(between_, 0);
  // A disc one level further down is not looked for.
  EXPECT_EQ(Search(Root()), std::make_pair(TFound{}, false));
  EXPECT_EQ(Search(Root() + "/nothing here"), std::make_pair(TFound{}, false));
}

TEST_F(DvdSearchTest, NamesMatchInAnyCaseAndBothLevelsCount) {
  Make("d/video_ts.ifo");
  Make("d/Video_Ts/VIDEO_TS.IFO");
  Make("d/other/VIDEO_TS.IFO");
  Make("d/video_ts.ifo.bak");
  auto [found, result] = Search(Root() + "/d");
  EXPECT_TRUE(result);
  EXPECT_EQ(found, std::vector<std::string>({"d/video_ts.ifo", "d/Video_Ts/VIDEO_TS.IFO"}));
}

TEST_F(DvdSearchTest, ALinkBackUpTheTreeEndsTheSearch) {
  fs::create_directories(Root() + "/loop");
  fs::create_directory_symlink(Root() + "/loop", Root() + "/loop/VIDEO_TS");
  auto [found, result] = Search(Root() + "/loop");
  EXPECT_FALSE(result);
  EXPECT_TRUE(found.empty());
}

TEST(OpticalMount, TheDeepestMountHoldingThePathDecides) {
  const std::string table =
      "/dev/vda1 / ext4 rw 0 0\n"
      "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
      "/dev/loop3 /media/my\\040disc udf ro 0 0\n"
      "/dev/sdb1 /media/cdrom/inner vfat rw 0 0\n"
      "/dev/sr1 /mnt/dvd ext4 ro 0 0\n"
      "tmpfs /tmp tmpfs rw 0 0\n";
  struct TCase {
    const char* path;
    const char* mount;  // "" for none
  } cases[] = {
      {"/media/cdrom", "/media/cdrom"},
      {"/media/cdrom/VIDEO_TS", "/media/cdrom"},
      {"/media/cdrom/inner/VIDEO_TS", ""},
      {"/media/cdromx", ""},
      {"/media/my disc/VIDEO_TS", "/media/my disc"},
      {"/mnt/dvd", "/mnt/dvd"},
      {"/home/user/disc", ""},
      {"/tmp", ""},
  };
  for (const TCase& c : cases) {
    const std::optional<std::string> mount = OpticalMountOf(c.path, table);
    EXPECT_EQ(mount.value_or(""), c.mount) << c.path;
  }
}

TEST(OpticalMount, AWakeOfAnOrdinaryFolderAnswers) {
  EXPECT_TRUE(WaitForDrive("/", 5000, {}));
}

}  // namespace
}  // namespace fp
