// Files as sources and where their outputs go.
#include "sources/file_sources.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "convert/file_job.h"
#include "names/host_mark.h"
#include "names/segment_share.h"
#include "names/temporary_name.h"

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
      // A stream that states no rate (Vorbis in Matroska): what the picture
      // leaves is the container's share, not a rate to encode at.
      {"audio left by overhead", {"00:00:10", "1018", "1000", "", "640x480", ""}, true, "640x480", "1000", "128"},
      {"a small stated audio rate", {"00:00:10", "1018", "1000", "12", "640x480", ""}, true, "640x480", "1000", "12"},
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
// encoder is writing (its temporary file beside it), is taken; a dead run's
// temporary file, or a name that only looks like one, is not.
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
  const auto mark = [&](const std::string& output, long pid) {
    Touch(names::TemporaryNameFor(output, names::HostMark(), pid).substr(2));
  };
  mark("trip.mpg", dead);
  Touch(".trip.part-12ab.mpg");
  Touch(".trip.part-.mpg");
  Touch(".trip.part-" + std::to_string(getpid()) + ".mpg");  // an older program's
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg"), folder + "trip.mpg");
  mark("trip.mpg", getpid());
  mark("trip_1.mpg", getpid());
  mark("noext", getpid());
  const TOutputsBeingWritten writing = OutputsBeingWritten(folder);
  EXPECT_EQ(writing.marks.size(), 3u);
  for (const std::string name : {"trip.mpg", "trip_1.mpg", "noext"})
    EXPECT_TRUE(writing.Contains(folder + name)) << name;
  for (const std::string name : {"trip_2.mpg", "trip.avi", "noext.avi", "trip"})
    EXPECT_FALSE(writing.Contains(folder + name)) << name;
  EXPECT_FALSE(writing.Contains("/elsewhere/trip.mpg"));
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg"), folder + "trip_2.mpg");
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".avi"), folder + "trip.avi");
  // Runs that share a film's segments plan the output another of them is
  // writing: the one whose segments they share. A finished file still counts.
  setenv(names::kSharedSegmentsVariable, "1", 1);
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg"), folder + "trip.mpg");
  Touch("trip.mpg");
  EXPECT_EQ(FileJobOutput(folder, "/v/trip.avi", "trip", ".mpg"), folder + "trip_1.mpg");
  unsetenv(names::kSharedSegmentsVariable);
}

// Another machine's run (another host mark) is taken while its lock is
// held, whatever its pid means here.
TEST_F(OutputNameTest, AnotherMachinesRunIsTakenWhileItHoldsItsLock) {
  const std::string folder = Folder();
  const std::string temp = names::TemporaryNameFor(folder + "clip.mp4", "feedf00d", 1);
  int fd = -1;
  ASSERT_EQ(names::ReserveMarkedFile(temp, fd), 0);
  EXPECT_EQ(FileJobOutput(folder, "/v/clip.avi", "clip", ".mp4"), folder + "clip_1.mp4");
  close(fd);
  // Unlocked but fresh: it may be a file system that shares no locks.
  EXPECT_EQ(FileJobOutput(folder, "/v/clip.avi", "clip", ".mp4"), folder + "clip_1.mp4");
}

// A source name as long as the file system allows: the output name is cut
// at a character boundary when the job is prepared, so that its temporary
// name and a number fit, and the cut is told.
TEST_F(OutputNameTest, ALongNameIsShortenedBeforeTheJobAndTold) {
  const std::string folder = Folder();
  std::string stem;
  while (stem.size() + 2 <= 251) stem += "\xc3\xa9";  // é
  stem += "x";                                       // 251 bytes: "stem.mp4" is 255
  bool shortened = false;
  const std::string output =
      FileJobOutput(folder, "/v/" + stem + ".mp4", stem, ".mkv", {}, &shortened);
  EXPECT_TRUE(shortened);
  const std::string name = output.substr(folder.size());
  EXPECT_EQ(name.substr(name.size() - 4), ".mkv");
  EXPECT_LT(name.size(), 230u);
  EXPECT_EQ(stem.compare(0, name.size() - 4, name, 0, name.size() - 4), 0);
  EXPECT_EQ(name[name.size() - 5], '\xa9');  // a whole "é" last
  // Its number and its temporary name still fit whole.
  std::ofstream(output) << "x";
  const std::string numbered = FileJobOutput(folder, "/v/" + stem + ".mp4", stem, ".mkv");
  EXPECT_EQ(numbered, output.substr(0, output.size() - 4) + "_1.mkv");
  const std::string temp = names::TemporaryNameFor(numbered, names::HostMark(), 4194304);
  EXPECT_EQ(names::ParseMark(temp.substr(folder.size()))->stem + ".mkv",
            numbered.substr(folder.size()));

  const size_t caption_output =
      CaptionJobOutput(folder, "  " + stem, ".avi", {}, &shortened).size() - folder.size();
  EXPECT_LE(caption_output, names::StemRoom(".avi", 255) + 4);
  EXPECT_GE(caption_output, names::StemRoom(".avi", 255) + 3);
  EXPECT_TRUE(shortened);
  EXPECT_EQ(FileJobOutput(folder, "/v/short.mp4", "short", ".mkv", {}, &shortened),
            folder + "short.mkv");
  EXPECT_FALSE(shortened);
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
