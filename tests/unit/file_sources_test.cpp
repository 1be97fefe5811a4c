// Files as sources and where their outputs go.
#include "sources/file_sources.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "convert/file_job.h"

namespace fp {
namespace {

TEST(SourceFromProbe, FillsTheGapsOfTheProbe) {
  struct TCase {
    const char* what;
    TProbeResults probe;
    bool added;
    const char* size;
    const char* video;
    const char* audio;
  };
  const TCase cases[] = {
      {"complete", {"00:00:10", "1100", "1000", "100", "640x480", ""}, true, "640x480", "1000", "100"},
      {"only the total", {"00:00:10", "900", "", "", "", ""}, true, "320x240", "900", "128"},
      {"no audio rate", {"00:00:10", "900", "700", "", "640x480", ""}, true, "640x480", "700", "200"},
      {"no video rate", {"00:00:10", "900", "", "100", "640x480", ""}, true, "640x480", "800", "100"},
      {"silent audio", {"00:00:10", "900", "900", "0", "640x480", ""}, true, "640x480", "900", "128"},
      {"more audio than total", {"00:00:10", "100", "", "300", "1x1", ""}, true, "1x1", "-200", "300"},
      {"odd figures", {"00:00:10", "900", "1e3", "12.5", "640x480", ""}, true, "640x480", "768", "128"},
      {"no total", {"00:00:10", "", "1000", "100", "640x480", ""}, false, "", "", ""},
      {"total not a number", {"00:00:10", "N/A", "1000", "100", "640x480", ""}, false, "", "", ""},
  };
  for (const TCase& c : cases) {
    const std::optional<Toriginalinfo> info = SourceFromProbe("/v/clip.avi", c.probe);
    ASSERT_EQ(info.has_value(), c.added) << c.what;
    if (!info) continue;
    EXPECT_EQ(info->path, "/v/clip.avi");
    EXPECT_EQ(info->duration, "00:00:10");
    EXPECT_EQ(info->frame_size, c.size) << c.what;
    EXPECT_EQ(info->video_bitrate, c.video) << c.what;
    EXPECT_EQ(info->audio_bitrate, c.audio) << c.what;
  }
}

// A banner without a readable duration (a raw stream, a file written live, a
// duration cut short) is a source all the same, of unknown
// length; a readable one still needs its overall rate.
TEST(SourceFromProbe, AnUnknownDurationIsAddedAsUnknown) {
  struct TCase {
    const char* what;
    TProbeResults probe;
    bool added;
    const char* video;
    const char* audio;
  };
  const TCase cases[] = {
      {"raw stream", {"N/A, bit", "", "", "", "640x480", ""}, true, "768", "128"},
      {"live Matroska, its audio rate told",
       {"N/A, sta", "", "", "96", "640x480", ""},
       true,
       "768",
       "96"},
      {"a cut duration", {"1193:02:", "", "", "", "640x480", ""}, true, "768", "128"},
      {"a cut duration, a total",
       {"1193:02:", "900", "", "100", "640x480", ""},
       true,
       "800",
       "100"},
      {"no banner", {"", "", "", "", "", ""}, false, "", ""},
      {"a duration, no total", {"00:00:10", "", "1000", "100", "640x480", ""}, false, "", ""},
  };
  for (const TCase& c : cases) {
    const std::optional<Toriginalinfo> info = SourceFromProbe("/v/raw.h264", c.probe);
    ASSERT_EQ(info.has_value(), c.added) << c.what;
    if (!info) continue;
    EXPECT_EQ(info->duration, kUnknownDuration) << c.what;
    EXPECT_EQ(info->video_bitrate, c.video) << c.what;
    EXPECT_EQ(info->audio_bitrate, c.audio) << c.what;
  }
}

// Hours past 99 are a duration like any other.
TEST(SourceFromProbe, ListsDurationsOfAHundredHoursAndMore) {
  for (const char* duration : {"100:00:00", "1193:02:47"}) {
    const std::optional<Toriginalinfo> info =
        SourceFromProbe("/v/long.ts", {duration, "900", "800", "100", "640x480", ""});
    ASSERT_TRUE(info.has_value()) << duration;
    EXPECT_EQ(info->duration, duration);
  }
}

TEST(FileSources, NamesExtensionsAndSelection) {
  EXPECT_EQ(ItemName("/v/My Clip.final.AVI"), "My Clip.final");
  EXPECT_EQ(ItemName("/v/noext"), "noext");
  // The old fourteen, the rest of Add Files' filter, and today's formats.
  for (const char* name :
       {"a.AVI", "b.mpg", "c.Vob", "d.mpeg", "e.3gp", "f.mp4", "g.flv", "h.rm", "i.m4v", "j.rmvb",
        "k.wmv", "l.asf", "m.qt", "n.asx", "a.mov", "b.MKV", "c.ts", "d.m2ts", "e.3g2", "f.dat",
        "g.ram", "h.mjpg", "i.mjpeg", "j.h264", "k.xwmv", "l.yuv", "m.m4a", "n.webm", "o.MTS",
        "p.ogv", "film.final.mkv"})
    EXPECT_TRUE(FolderAccepts(name)) << name;
  for (const char* name :
       {"c.txt", "avi", "d.avi.part", "e.mkv.part", "f.srt", "g.jpg", "mkv", ".webm.tmp", "h.mp"})
    EXPECT_FALSE(FolderAccepts(name)) << name;

  EXPECT_EQ(SelectionAfterRemove(5, {0, 2, 3}), 1);  // the row now where the last one was
  EXPECT_EQ(SelectionAfterRemove(5, {3, 4}), 2);     // past the end: the last row
  EXPECT_EQ(SelectionAfterRemove(3, {0, 1, 2}), -1);
  EXPECT_EQ(SelectionAfterRemove(4, {1}), 1);
}

class OutputNameTest : public ::testing::Test {
 protected:
  std::string Folder() { return dir_.path().toStdString() + "/"; }
  void Touch(const std::string& name) { std::ofstream(Folder() + name) << "x"; }
  QTemporaryDir dir_;
};

TEST_F(OutputNameTest, NumbersWhenTheNameIsTaken) {
  const std::string folder = Folder();
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg"), folder + "trip.mpg");
  Touch("trip.mpg");
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg"), folder + "trip_1.mpg");
  Touch("trip_1.mpg");
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg"), folder + "trip_2.mpg");
  EXPECT_EQ(FileJobOutput(folder, "/v/noext", "noext", ".avi"), folder + "noext.avi");

  EXPECT_EQ(CaptionJobOutput(folder, "  Chapter_03", ".avi"), folder + "Chapter_03.avi");
  Touch("Chapter_03.avi");
  EXPECT_EQ(CaptionJobOutput(folder, "  Chapter_03", ".avi"), folder + "Chapter_03_1.avi");
}

// Jobs side by side: a name planned for a job under way, or one a running
// encoder is writing as ".stem.part-PID.ext", is taken; a dead run's part
// file, or a name that only looks like one, is not.
TEST_F(OutputNameTest, NamesOfJobsUnderWayAreTaken) {
  const std::string folder = Folder();
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg", {folder + "trip.mpg"}),
            folder + "trip_1.mpg");
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg",
                          {folder + "trip.mpg", folder + "trip_1.mpg"}),
            folder + "trip_2.mpg");
  EXPECT_EQ(CaptionJobOutput(folder, "Title_01", ".avi", {folder + "Title_01.avi"}),
            folder + "Title_01_1.avi");
  // Another folder's name is no matter.
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg", {"/elsewhere/trip.mpg"}),
            folder + "trip.mpg");

  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  Touch(".trip.part-" + std::to_string(dead) + ".mpg");
  Touch(".trip.part-12ab.mpg");
  Touch(".trip.part-.mpg");
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg"), folder + "trip.mpg");
  Touch(".trip.part-" + std::to_string(getpid()) + ".mpg");
  Touch(".trip_1.part-" + std::to_string(getpid()) + ".mpg");
  Touch(".noext.part-" + std::to_string(getpid()));
  EXPECT_EQ(OutputsBeingWritten(folder),
            TTakenNames({folder + "trip.mpg", folder + "trip_1.mpg", folder + "noext"}));
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg"), folder + "trip_2.mpg");
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".avi"), folder + "trip.avi");
}

TEST_F(OutputNameTest, TheFolderIsMadeWithItsParentsOrTheReasonIsGiven) {
  std::string reason;
  const std::string deep = Folder() + "a/b/c";
  EXPECT_TRUE(PrepareOutputFolder(deep, reason)) << reason;
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  Touch("file");
  EXPECT_FALSE(PrepareOutputFolder(Folder() + "file/sub", reason));
  EXPECT_NE(reason.find("file/sub"), std::string::npos);
  EXPECT_FALSE(PrepareOutputFolder("", reason));
  EXPECT_EQ(WithTrailingSlash("/out"), "/out/");
  EXPECT_EQ(WithTrailingSlash("/out/"), "/out/");
}

// A folder that is a link to nothing (a removed drive's mount point, a moved
// folder) is told for what it is, not as "File exists"; nothing is made at
// the link's target.
TEST_F(OutputNameTest, AFolderThatLinksToNothingIsToldSo) {
  namespace fs = std::filesystem;
  const std::string gone = Folder() + "gone";
  fs::create_symlink(gone, Folder() + "dangling");
  fs::create_symlink("missing/gone", Folder() + "relative");
  fs::create_directory(Folder() + "real");
  fs::create_symlink(Folder() + "real", Folder() + "good");
  fs::create_symlink(Folder() + "dangling", Folder() + "chain");
  const struct {
    std::string folder;
    std::string fault;
  } cases[] = {
      {Folder() + "dangling", "it is a link to " + gone + ", which does not exist"},
      {Folder() + "dangling/", "it is a link to " + gone + ", which does not exist"},
      {Folder() + "dangling/a/b",
       Folder() + "dangling is a link to " + gone + ", which does not exist"},
      {Folder() + "relative", "it is a link to missing/gone, which does not exist"},
      {Folder() + "chain", "it is a link to " + Folder() + "dangling, which does not exist"},
      {Folder() + "good/new", ""},
      {Folder() + "good", ""},
      {Folder() + "new/deeper", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(DanglingLinkFault(c.folder), c.fault);
    std::string reason;
    EXPECT_EQ(PrepareOutputFolder(c.folder, reason), c.fault.empty()) << reason;
    if (!c.fault.empty()) {
      EXPECT_EQ(reason, "The output folder " + c.folder + " cannot be created: " + c.fault);
    }
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(gone)));
}

TEST(OutputFolder, ARelativeFolderIsTakenFromHome) {
  const struct {
    const char* typed;
    const char* home;
    const char* absolute;
  } cases[] = {
      {"relout", "/home/u", "/home/u/relout"},
      {"a/b/", "/home/u/", "/home/u/a/b/"},
      {"./x", "/home/u", "/home/u/./x"},
      {"~", "/home/u", "/home/u"},
      {"~/Videos", "/home/u", "/home/u/Videos"},
      {"  spaced  ", "/home/u", "/home/u/spaced"},
      {"/already/there", "/home/u", "/already/there"},
      {"rel", "/", "/rel"},
      {"", "/home/u", ""},
      {"   ", "/home/u", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AbsoluteOutputFolder(c.typed, c.home), c.absolute) << '"' << c.typed << '"';
}

TEST(NotAdded, TheReasonComesFromTheEncodersOwnLine) {
  TProbeOutcome probe;
  EXPECT_EQ(NotAddedReason(probe, 35), "the encoder program could not be started: ");
  probe.start_error = "No such file or directory";
  EXPECT_EQ(NotAddedReason(probe, 35),
            "the encoder program could not be started: No such file or directory");
  probe.started = true;
  EXPECT_EQ(NotAddedReason(probe, 35), "it holds no video or audio that can be converted");
  probe.output = "noise\r\nregister.dat: the input is not a regular file\r\n";
  EXPECT_EQ(NotAddedReason(probe, 35), "the input is not a regular file");
  probe.timed_out = true;
  EXPECT_EQ(NotAddedReason(probe, 35), "reading it took longer than 35 seconds");

  EXPECT_EQ(NotAddedText({{"/v/a.avi", "why a"}}),
            "This file was not added:\n\n/v/a.avi\n    why a");
  EXPECT_EQ(NotAddedText({{"/v/a.avi", "why a"}, {"/v/b.mp4", "why b"}}),
            "These files were not added:\n\n/v/a.avi\n    why a\n/v/b.mp4\n    why b");
}

}  // namespace
}  // namespace fp
