// The job of a DVD item: its source address, duration limit and output name.
#include "convert/dvd_job.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "convert/encoder_output.h"

namespace fp {
namespace {

TEST(DvdJob, TitleSetAndRootComeFromTheIfoPath) {
  struct TCase {
    const char* path;
    const char* title_set;
    const char* root;
  } cases[] = {
      {"/media/cdrom/VIDEO_TS/VTS_01_0.IFO", "01", "/media/cdrom"},
      {"/home/u/Discs/Film/video_ts/vts_12_0.ifo", "12", "/home/u/Discs/Film"},
      {"/home/u/video_ts_copy/VIDEO_TS/VTS_02_0.IFO", "02", "/home/u/video_ts_copy"},
      {"/VIDEO_TS/VTS_03_0.IFO", "03", "/"},
      {"/home/u/loose/VTS_01_0.IFO", "01", ""},
      {"/x/A.IFO", "", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TitleSetOf(c.path), c.title_set) << c.path;
    EXPECT_EQ(DvdRootOf(c.path), c.root) << c.path;
  }
}

TEST(DvdJob, AddressAndLimit) {
  EXPECT_EQ(DvdSourceAddress("01", 0, 284311, "0", "0", "/media/cdrom"),
            "vts://01*0*284311*0*0*//media/cdrom");
  // What a chain plays: contiguous cells still make the one-run address.
  EXPECT_EQ(DvdSourceAddress("01", {{0, 99}, {100, 284311}}, "0", "0", "/media/cdrom"),
            "vts://01*0*284311*0*0*//media/cdrom");
  EXPECT_EQ(DvdSourceAddress("03", {{5000, 5999}, {0, 4999}, {7000, 7999}}, "0x80", "0", "/d"),
            "vts://03*5000,0,7000*5999,4999,7999*0x80*0*//d");
  EXPECT_EQ(DurationLimit(45), " -t 00:00:45");
  EXPECT_EQ(DurationLimit(3725), " -t 01:02:05");
  EXPECT_EQ(DurationLimit(360000), " -t 100:00:00");
  // A time to the frame converts to its end: 234 pictures at 29.97.
  EXPECT_EQ(DurationLimit(234 * 1001 / 30000.0), " -t 00:00:07.808");
  EXPECT_EQ(DurationLimit(6.6), " -t 00:00:06.600");
  EXPECT_EQ(DurationLimit(59.9999), " -t 00:01:00");
  EXPECT_EQ(TimeText(0), "00:00:00");
}

TEST(DvdJob, AChapterConvertsFromItsOwnSectorsIntoANewFile) {
  QTemporaryDir out;
  const std::string folder = out.path().toStdString() + "/";
  std::ofstream(folder + "Chapter_03.avi") << "taken";
  TDvdJobItem item{
      "/d/a b/VIDEO_TS/VTS_02_0.IFO", 3137, 4701, "0xC0", "0x20", 3, "  Chapter_03", {}, {}, {}};
  intputrec job;
  std::string reason;
  ASSERT_TRUE(PrepareDvdJob(item, folder, ".avi", job, reason)) << reason;
  EXPECT_EQ(job.input, "vts://02*3137*4701*0xC0*0x20*//d/a b");
  EXPECT_EQ(job.limit_opt, " -t 00:00:03");
  EXPECT_EQ(job.output, folder + "Chapter_03_1.avi");

  // A title whose chain is not one run names its runs.
  item.runs = {{5000, 5999}, {3137, 4701}};
  ASSERT_TRUE(PrepareDvdJob(item, folder, ".avi", job, reason)) << reason;
  EXPECT_EQ(job.input, "vts://02*5000,3137*5999,4701*0xC0*0x20*//d/a b");

  item.ifo_path = "/d/loose/VTS_02_0.IFO";
  EXPECT_FALSE(PrepareDvdJob(item, folder, ".avi", job, reason));
  EXPECT_NE(reason.find("/d/loose/VTS_02_0.IFO"), std::string::npos) << reason;
}

// Matroska is told by the profile's container, so that any profile writing
// it takes the chapters, whatever its number.
TEST(DvdJob, ATitleIntoMatroskaTakesItsChapters) {
  struct TCase {
    const char* extension;
    const char* format_opt;
    bool matroska;
  } cases[] = {
      {".mkv", " -vcodec libx264 -acodec aac", true},
      {".MKV", "", true},
      {".mp4", " -vcodec libx264", false},
      {".avi", "", false},
      {".webm", " -vcodec libvpx-vp9", false},
      {".mkv", " -f webm -vcodec libvpx-vp9", false},
      {".avi", " -f matroska", true},
      {".mkv", " -f avi -f matroska", true},  // the last one counts, as in ffmpeg
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsMatroskaOutput(c.extension, c.format_opt), c.matroska)
        << c.extension << c.format_opt;

  const TDvdJobItem title{
      "/d/VIDEO_TS/VTS_01_0.IFO",           0, 4000, "0x80", "0x20", 9, "Title_01", 9, {},
      {0, 3.6, 6.6, 7808.0 / 1000, 3723.04}};
  EXPECT_EQ(DvdChaptersOption(title, ".mkv", ""), " -chapters 0,3.600,6.600,7.808,3723.040");
  EXPECT_EQ(DvdChaptersOption(title, ".mp4", ""), "");
  TDvdJobItem chapter = title;
  chapter.chapters.clear();
  EXPECT_EQ(DvdChaptersOption(chapter, ".mkv", ""), "");
}

}  // namespace
}  // namespace fp
