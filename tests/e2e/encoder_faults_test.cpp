// register.dat under bad input and hostile conditions: a cut-off source, a
// FIFO, a comma locale's numbers, closed standard descriptors, a full disk,
// leftovers of killed runs and a link put in place of its temporary file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "encoder_support.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "names/host_mark.h"
#include "names/temporary_name.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kEncoder = fixtures::EncoderPath();
const std::vector<std::string> kQuickAvi = {"-s", "160x120", "-vcodec", "mpeg4", "-acodec", "mp2"};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HasLine(const std::string& out, const std::string& line) {
  return out.find(line + "\r\n") != std::string::npos;
}

// A pid that was in use a moment ago and is free now.
pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(EncoderShortSource, ACutOffSourceFailsWithHowFarItGotAndLeavesNothing) {
  TScratchDir dir;
  const std::string cut = fixtures::Clip("cut_faststart.mp4");
  const TRunResult probe = Probe(cut);
  ASSERT_NE(probe.out.find("Duration: 00:00:20.0"), std::string::npos) << probe.out;

  const TRunResult r = Convert(cut, kQuickAvi, dir / "clip.avi");
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.status, 1);
  const size_t at = r.out.find("register.dat: the source ended at ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(r.out.find(" s of 20.00 s\r\n", at), std::string::npos);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

TEST(EncoderShortSource, AWholeSourceAndADurationLimitPass) {
  TScratchDir dir;
  const std::string whole = fixtures::Clip("faststart_20s.mp4");
  EXPECT_EQ(Convert(whole, kQuickAvi, dir / "whole.avi").status, 0);
  // The cut file holds its first seconds: a limit within them is met.
  std::vector<std::string> limited = kQuickAvi;
  limited.insert(limited.end(), {"-t", "00:00:03"});
  EXPECT_EQ(Convert(fixtures::Clip("cut_faststart.mp4"), limited, dir / "limited.avi").status, 0);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"limited.avi", "whole.avi"}));
}

// A long file that lost only its last seconds: too few for a share of its
// length to notice, too many to call it converted.
TEST(EncoderShortSource, ALongSourceMissingSecondsOfItsEndFails) {
  TScratchDir dir;
  const TRunResult r = Convert(fixtures::Clip("cut_300s.mp4"), kQuickAvi, dir / "long.avi");
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("register.dat: the source ended at "), std::string::npos);
  EXPECT_NE(r.out.find(" s of 300.0"), std::string::npos);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// Whole files whose streams end a little or a lot apart, as cameras,
// encoders and editors leave them, made small and short with ffmpeg.
struct TWholeClip {
  const char* name;
  std::vector<std::string> make;  // ffmpeg arguments before the output file
  std::vector<std::string> convert;
};

const std::vector<TWholeClip>& WholeClips() {
  static const std::vector<TWholeClip> clips = {
      // The sound runs on 3 s after the picture; a silent output ends with it.
      {"audio_longer.mp4",
       {"-f", "lavfi", "-i", "testsrc2=s=96x72:r=25:d=3", "-f", "lavfi", "-i",
        "sine=d=6:sample_rate=44100", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"},
       {"-s", "96x72", "-vcodec", "mpeg4", "-an"}},
      {"audio_longer_kept.mp4",
       {"-f", "lavfi", "-i", "testsrc2=s=96x72:r=25:d=3", "-f", "lavfi", "-i",
        "sine=d=6:sample_rate=44100", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"},
       {"-s", "96x72", "-vcodec", "mpeg4", "-acodec", "mp2"}},
      // The picture runs on after the sound; an audio file ends with the sound.
      {"video_longer.mp4",
       {"-f", "lavfi", "-i", "testsrc2=s=96x72:r=25:d=6", "-f", "lavfi", "-i",
        "sine=d=3:sample_rate=44100", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"},
       {"-vn", "-acodec", "libmp3lame", "-ab", "64000"}},
      // B-frames: an edit list, and the picture's timestamps start late.
      {"bframes.mp4",
       {"-f", "lavfi", "-i", "testsrc2=s=96x72:r=25:d=3", "-f", "lavfi", "-i",
        "sine=d=3:sample_rate=48000", "-c:v", "libx264", "-preset", "medium", "-bf", "3",
        "-c:a", "aac"},
       {"-s", "96x72", "-vcodec", "mpeg4", "-acodec", "mp2"}},
      // A phone's variable frame rate: bursts of frames and gaps.
      {"variable_rate.mkv",
       {"-f", "lavfi", "-i", "testsrc2=s=96x72:r=30:d=4,select='lt(mod(n,10),4)+gte(n,100)'",
        "-f", "lavfi", "-i", "sine=d=4:sample_rate=48000", "-vsync", "vfr", "-c:v", "libx264",
        "-preset", "ultrafast", "-c:a", "libvorbis"},
       {"-r", "25", "-s", "96x72", "-vcodec", "mpeg4", "-acodec", "mp2"}},
      // A broadcast cut: the sound starts half a second after the picture,
      // timestamps from 1.4 s.
      {"audio_late.ts",
       {"-f", "lavfi", "-i", "testsrc2=s=96x72:r=25:d=3", "-itsoffset", "0.5", "-f", "lavfi",
        "-i", "sine=d=3:sample_rate=48000", "-c:v", "mpeg2video", "-c:a", "mp2"},
       {"-s", "96x72", "-vcodec", "mpeg4", "-acodec", "mp2"}},
  };
  return clips;
}

TEST(EncoderShortSource, WholeSourcesWhoseStreamsEndApartPass) {
  TScratchDir dir;
  for (const TWholeClip& clip : WholeClips()) {
    SCOPED_TRACE(clip.name);
    std::vector<std::string> make = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
                                     "-y"};
    make.insert(make.end(), clip.make.begin(), clip.make.end());
    make.push_back(dir / clip.name);
    const TRunResult made = e2e::Run(make);
    ASSERT_EQ(made.status, 0) << made.out;
    const std::string output = dir / (std::string(clip.name) + ".out" +
                                      (clip.convert.front() == "-vn" ? ".mp3" : ".avi"));
    const TRunResult r = Convert(dir / clip.name, clip.convert, output);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(output));
  }
}

TEST(EncoderNotAFile, AFifoIsRefusedAtOnceByProbeAndConversion) {
  TScratchDir dir;
  const std::string fifo = dir / "pipe.avi";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const TRunResult probe = e2e::Run({kEncoder, "-i", fifo}, {}, 20);
  EXPECT_TRUE(HasLine(probe.out, "register.dat: the input is not a regular file")) << probe.out;
  EXPECT_LT(probe.seconds, 10);
  const TRunResult convert =
      e2e::Run({kEncoder, "-y", "-i", fifo, "-s", "160x120", dir / "out.avi"}, {}, 20);
  EXPECT_EQ(convert.status, 1);
  EXPECT_TRUE(HasLine(convert.out, "register.dat: the input is not a regular file")) << convert.out;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"pipe.avi"});
}

// What a program under a comma locale writes, and ffmpeg's own suffixes.
TEST(EncoderNumbers, DecimalCommasAndRateSuffixesReadAsFfmpegReadsThem) {
  TScratchDir dir;
  const TRunResult r = Convert(fixtures::Clip("h264_aac.mp4"),
                               {"-r", "25", "-b", "400", "-ab", "192k", "-aspect", "1,3333", "-s",
                                "320x240", "-acodec", "mp2"},
                               dir / "comma.mpg");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto video = Ffprobe(dir / "comma.mpg", "v:0", "stream=display_aspect_ratio");
  EXPECT_EQ(video.at("display_aspect_ratio"), "4:3");
  const auto audio = Ffprobe(dir / "comma.mpg", "a:0", "stream=bit_rate");
  EXPECT_EQ(audio.at("bit_rate"), "192000");
}

TEST(EncoderStdio, ClosedStandardDescriptorsDoNotStopAConversion) {
  TScratchDir dir;
  const std::string input = fixtures::Clip("h264_aac.mp4");
  std::string command = "exec \"$0\" -y -i \"$1\"";
  for (const std::string& option : kQuickAvi) command += " " + option;
  command += " \"$2\" <&- >&- 2>&-";
  const TRunResult r = e2e::Run({"sh", "-c", command, kEncoder, input, dir / "out.avi"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.avi"});
}

TEST(EncoderDiskFull, AFailedWriteOfTheAmrFileSaysWhy) {
  TScratchDir dir;
  // A file size limit makes the write fail as a full disk does.
  const TRunResult r =
      e2e::Run({"sh", "-c", "ulimit -f 4; trap '' XFSZ; exec \"$0\" -y -i \"$1\" \"$2\"", kEncoder,
                fixtures::Clip("h264_aac.mp4"), dir / "voice.amr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HasLine(r.out, "register.dat: cannot write the output: File too large")) << r.out;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// ffmpeg writes through a descriptor; its complaint names the user's file.
TEST(EncoderDiskFull, AFailedWriteNamesTheOutputFile) {
  TScratchDir dir;
  const TRunResult r = e2e::Run(
      {"sh", "-c", "ulimit -f 8; trap '' XFSZ; exec \"$0\" -y -i \"$1\" -vcodec mpeg4 \"$2\"",
       kEncoder, fixtures::Clip("h264_aac.mp4"), dir / "full.avi"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find(dir / "full.avi"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("/proc/self/fd/"), std::string::npos) << r.out;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// The name a run of pid on host gives output in the folder.
std::string TemporaryName(const std::string& output, const std::string& host, long pid) {
  return names::TemporaryNameFor(output, host, pid).substr(2);
}

// A gone run of this machine leaves a file to clear; a live one, another
// output's, another machine's (whose pid says nothing here and whose file
// is fresh) and an older program's are kept.
TEST(EncoderLeftovers, TemporaryFilesOfGoneRunsAreRemovedAndLiveOnesKept) {
  TScratchDir dir;
  const std::string& here = names::HostMark();
  const std::string gone = TemporaryName("clip.avi", here, GonePid());
  const std::string live = TemporaryName("clip.avi", here, getpid());
  const std::string other = TemporaryName("other.avi", here, GonePid());
  const std::string foreign = TemporaryName("clip.avi", "feedf00d", GonePid());
  const std::string older = ".clip.part-" + std::to_string(GonePid()) + ".avi";
  for (const std::string& name : {gone, live, other, foreign, older})
    std::ofstream(dir / name) << "half";
  ASSERT_EQ(Convert(fixtures::Clip("h264_aac.mp4"), kQuickAvi, dir / "clip.avi").status, 0);
  std::vector<std::string> expected = {live, other, foreign, older, "clip.avi"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Names(), expected);
}

// A stand-in ffmpeg that puts a link to another file in place of the
// temporary file, then writes to the output it was given (none for the
// looks at the source, whose output is "-": no file of that name is left in
// the folder the tests run in).
TEST(EncoderTemporaryFile, ALinkPutInItsPlaceRedirectsNothing) {
  TScratchDir dir;
  const std::string victim = dir / "victim.txt";
  std::ofstream(victim) << "keep me";
  const std::string fake = dir / "fake-ffmpeg";
  std::ofstream(fake) << "#!/bin/sh\n"
                         "for a; do out=\"$a\"; done\n"
                         "out=\"${out#file:}\"\n"
                         "for t in '"
                      << dir.path() << "'/.clip.part-*; do rm -f \"$t\"; ln -s '" << victim
                      << "' \"$t\"; done\n"
                         "[ \"$out\" = - ] || echo written > \"$out\"\n";
  fs::permissions(fake, fs::perms::owner_all);
  const TRunResult r = Convert(fixtures::Clip("h264_aac.mp4"), {"-vcodec", "mpeg4"},
                               dir / "clip.avi", {{"FRAMEPRESS_FFMPEG", fake}});
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(ReadAll(victim), "keep me");
  EXPECT_FALSE(fs::exists(dir / "clip.avi"));
}

}  // namespace
}  // namespace fp::e2e
