// The record a finished output keeps of its job: found again only while the
// file is the one recorded, by the job recorded, among the names the job's
// output could have had.
#include "names/job_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

namespace names {
namespace {

namespace fs = std::filesystem;

constexpr char kKey[] = "00112233aabbccdd";
constexpr char kOtherKey[] = "99887766aabbccdd";

class JobRecord : public testing::TestWithParam<bool> {
 protected:
  std::string Make(const std::string& name, const std::string& content = "finished output") {
    const std::string path = dir_.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Recorded as the attribute, or in the file beside it.
  bool Record(const std::string& path, const std::string& key) {
    return GetParam() ? RecordJob(path, key) : RecordJobBeside(path, key);
  }
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
  QTemporaryDir dir_;
};

TEST_P(JobRecord, HoldsOnlyTheJobRecordedWhileTheFileIsUnchanged) {
  const std::string output = Make("clip.avi");
  ASSERT_TRUE(Record(output, kKey));
  EXPECT_TRUE(HoldsJob(output, kKey));
  EXPECT_FALSE(HoldsJob(output, kOtherKey));
  EXPECT_FALSE(HoldsJob(output, "")) << "a source that could not be read is no job";
  EXPECT_FALSE(Record(output, ""));
  EXPECT_FALSE(HoldsJob(Make("other.avi"), kKey)) << "a file without a record";

  // A link to the file is not the output the job made.
  fs::create_symlink(output, Path("link.avi"));
  EXPECT_FALSE(HoldsJob(Path("link.avi"), kKey));

  // Rewritten to the same size, but at another time.
  const std::string retimed = Make("retimed.avi");
  ASSERT_TRUE(Record(retimed, kKey));
  const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, retimed.c_str(), times, 0), 0);
  EXPECT_FALSE(HoldsJob(retimed, kKey));

  // Cut short (a copy that broke off), or grown: the file recorded is gone.
  const std::string cut = Make("cut.avi");
  ASSERT_TRUE(Record(cut, kKey));
  fs::resize_file(cut, 4);
  EXPECT_FALSE(HoldsJob(cut, kKey));

  // The record follows a rename only as an attribute; the file beside keeps
  // the name it was made for.
  const std::string moved = Make("moved.avi");
  ASSERT_TRUE(Record(moved, kKey));
  fs::rename(moved, Path("elsewhere.avi"));
  EXPECT_EQ(HoldsJob(Path("elsewhere.avi"), kKey), GetParam());
}

TEST_P(JobRecord, TheFinishedOutputIsFoundAmongTheNamesTheJobCouldHaveHad) {
  Make("clip.avi");  // the user's own, or another job's
  ASSERT_TRUE(Record(Make("clip_1.avi"), kOtherKey));
  Make("clip_2.avi");  // unrecorded: a run cut off before recording
  ASSERT_TRUE(Record(Make("clip_3.avi"), kKey));
  ASSERT_TRUE(Record(Make("clip_3.mkv"), kKey));     // another container
  ASSERT_TRUE(Record(Make("clipper_1.avi"), kKey));  // another stem
  // Planned as the unnumbered name, or as a numbered one (the names before
  // it were taken), it is the same file.
  EXPECT_EQ(FinishedOutputOf(Path("clip.avi"), kKey), Path("clip_3.avi"));
  EXPECT_EQ(FinishedOutputOf(Path("clip_4.avi"), kKey), Path("clip_3.avi"));
  EXPECT_EQ(FinishedOutputOf(Path("clip.avi"), kOtherKey), Path("clip_1.avi"));
  EXPECT_EQ(FinishedOutputOf(Path("clip.webm"), kKey), std::nullopt);
  EXPECT_EQ(FinishedOutputOf(Path("clip.avi"), "5555666677778888"), std::nullopt);
  EXPECT_EQ(FinishedOutputOf(Path("no-such-folder/clip.avi"), kKey), std::nullopt);

  // A source named like a numbered output: its own numbers follow its stem.
  ASSERT_TRUE(Record(Make("take_2_1.avi"), kKey));
  EXPECT_EQ(FinishedOutputOf(Path("take_2.avi"), kKey), Path("take_2_1.avi"));
  EXPECT_EQ(FinishedOutputOf(Path("take_2_2.avi"), kKey), Path("take_2_1.avi"));

  // A number too long for the folder took the place of the stem's end.
  const std::string stem(251, 'a');
  ASSERT_TRUE(Record(Make(stem.substr(0, 249) + "_1.avi"), kKey));
  EXPECT_EQ(FinishedOutputOf(Path(stem + ".avi"), kKey), Path(stem.substr(0, 249) + "_1.avi"));
}

INSTANTIATE_TEST_SUITE_P(AttributeOrFileBeside, JobRecord, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Attribute" : "FileBeside";
                         });

}  // namespace
}  // namespace names
