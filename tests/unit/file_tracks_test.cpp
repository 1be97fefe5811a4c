// A file's tracks: read from the probe banner, named for the lists, and
// turned into the job's options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "convert/command_line.h"
#include "convert/probe_tracks.h"
#include "convert/track_options.h"
#include "sources/file_tracks.h"

namespace fp {
namespace {

constexpr const char* kBanner =
    "Input #0, matroska,webm:\r\n"
    "  Duration: 00:01:30.00, start: 0.000000, bitrate: 5000 kb/s\r\n"
    "    Stream #0:0: Video: hevc, yuv420p10le(tv, bt2020nc/bt2020/smpte2084), 3840x2160, 25 fps\r\n"
    "    Stream #0:1(eng): Audio: eac3, 48000 Hz, 6 channels, 640 kb/s\r\n"
    "    Stream #0:2(fre): Audio: aac, 48000 Hz, stereo, 128 kb/s\r\n"
    "      title           \xE2\x88\xB6 Commentary\xE2\x88\xB6 the making\r\n"
    "    Stream #0:3: Audio: mp3, 44100 Hz, mono, 64 kb/s\r\n"
    "    Stream #0:4(ger): Subtitle: subrip\r\n"
    "    Stream #0:5(jpn): Subtitle: hdmv_pgs_subtitle (picture)\r\n";

// One banner is read into a fresh info, and the lists and selections derived from it are then
// checked.
TEST(FileTracks, TheBannerTellsTracksLanguagesTitlesAndHdr) {
  Toriginalinfo info;
  ReadProbeTracks(kBanner, info);
  ASSERT_EQ(info.audio_tracks.size(), 3u);
  EXPECT_EQ(info.audio_tracks[0].language, "eng");
  EXPECT_EQ(info.audio_tracks[0].codec, "eac3");
  EXPECT_EQ(info.audio_tracks[0].channels, 6);
  EXPECT_EQ(info.audio_tracks[1].title, "Commentary\xE2\x88\xB6 the making");
  EXPECT_EQ(info.audio_tracks[2].language, "");
  ASSERT_EQ(info.subtitles.size(), 2u);
  EXPECT_EQ(info.subtitles[0].codec, "subrip");
  EXPECT_FALSE(info.subtitles[0].picture);
  EXPECT_TRUE(info.subtitles[1].picture);
  EXPECT_TRUE(info.hdr);
  EXPECT_EQ(info.frame_rate, "25");  // a banner that gives the figure alone
  EXPECT_FALSE(info.variable_rate);

  const TTrackLists lists = FileTrackLists(info);
  EXPECT_EQ(lists.audio, (std::vector<std::string>{"English E-AC3 6ch",
                                                   "Commentary\xE2\x88\xB6 the making (French)",
                                                   "Track 3 MP3 mono"}));
  // The subtitle list alone starts with a "No Subtitle" entry, so index 0 there means none; the
  // audio list has no such entry.
  EXPECT_EQ(lists.subtitles, (std::vector<std::string>{"No Subtitle", "German SubRip",
                                                       "Japanese Blu-ray picture"}));
  EXPECT_EQ(lists.audio_selected, 0);
  EXPECT_EQ(lists.subtitle_selected, 0);

  // Two video streams: only the first stream's colour description decides HDR, and the second
  // one's transfer is ignored.
  Toriginalinfo sdr;
  ReadProbeTracks("    Stream #0:0: Video: h264, yuv420p(tv, bt709), 640x480\r\n"
                  "    Stream #0:1: Video: hevc, yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67)\r\n",
                  sdr);
  EXPECT_FALSE(sdr.hdr) << "only the picture converted counts";
  EXPECT_TRUE(FileTrackLists(sdr).audio.empty());
  // With no audio tracks, the selection is -1 rather than 0.
  EXPECT_EQ(FileTrackLists(sdr).audio_selected, -1);
}

// The rate exactly as -r takes it, or a rate told to vary; the first video's.
TEST(FileTracks, TheBannerTellsTheFrameRateExactly) {
  // Each case is a first video stream's tail, with the rate and variable flag expected from it.
  const struct {
    const char* video;
    const char* rate;
    bool variable;
  } cases[] = {
      {"h264, yuv420p, 640x480, 900 kb/s, 29.97 fps (30000/1001)", "30000/1001", false},
      {"h264, yuv420p, 640x480, 23.98 fps (24000/1001)", "24000/1001", false},
      {"h264, yuv420p, 640x480, 59.94 fps (60000/1001)", "60000/1001", false},
      {"h264, yuv420p, 1920x1080, 60 fps (60)", "60", false},
      {"h264, yuv420p, 1080x1920, 29.61 fps (variable)", "29.61", true},
      {"h264, yuv420p, 640x480, 29.97 fps", "30000/1001", false},  // another encoder's banner
      {"h264, yuv420p, 640x480, 23.976 fps", "24000/1001", false},
      {"h264, yuv420p, 640x480, 12.5 fps", "25/2", false},
      {"h264, yuv420p, 640x480", "", false},
  };
  // Each case runs on a fresh info, so no state carries over between cases.
  for (const auto& c : cases) {
    Toriginalinfo info;
    // The stale values prove that both fields are overwritten, even to an empty rate or to false.
    info.frame_rate = "stale";
    info.variable_rate = !c.variable;
    // A second video stream with its own exact rate is appended, so a pass shows only the first
    // video's rate is taken.
    ReadProbeTracks(std::string("    Stream #0:0: Video: ") + c.video +
                        "\r\n    Stream #0:1: Video: h264, yuv420p, 64x48, 5 fps (5)\r\n",
                    info);
    EXPECT_EQ(info.frame_rate, c.rate) << c.video;
    EXPECT_EQ(info.variable_rate, c.variable) << c.video;
  }
}

// Track choices become options: audio choice k above 0 gives track k+1, subtitle choice k up to
// the embedded count gives that subtitle, and choices out of range give nothing.
TEST(FileTracks, ChoicesBecomeOptionsAndDefaultsNone) {
  Toriginalinfo info;
  ReadProbeTracks(kBanner, info);
  // The file beside the video is appended after the two embedded subtitles, so subtitle choice 3
  // selects it.
  TFileTrack beside;
  beside.path = "/videos/my film.srt";
  info.subtitles.push_back(beside);
  struct TCase {
    int audio, subtitle;
    const char* options;
    const char* file;
  };
  for (const TCase& c : {TCase{0, 0, "", ""}, TCase{1, 0, " -audiotrack 2", ""},
                         TCase{0, 2, " -subtitle 2", ""}, TCase{2, 3, " -audiotrack 3", "/videos/my film.srt"},
                         TCase{7, 9, "", ""}}) {
    // With the file chosen (2, 3), only the audio option is produced and the path comes back
    // through the out-argument instead.
    info.audio_choice = c.audio;
    info.subtitle_choice = c.subtitle;
    // Seeded so that each case proves the out-argument is cleared when no file is chosen.
    std::string file = "stale";
    EXPECT_EQ(TrackOptions(info, file), c.options) << c.audio << "," << c.subtitle;
    EXPECT_EQ(file, c.file);
  }
  intputrec job;
  job.encoder_path = "/p/register.dat";
  job.input = "/videos/my film.mkv";
  job.output = "/out/my film.avi";
  job.channels_opt = " -ac 2";
  job.track_opt = " -audiotrack 3 -keeplocation";
  job.subtitle_file = "/videos/my film.srt";
  // The single string keeps the options' own leading spaces, so double spaces appear, and it
  // quotes paths that contain spaces.
  EXPECT_EQ(JobCommandLine(job),
            "/p/register.dat -y  -i \"/videos/my film.mkv\" -ac 2  -audiotrack 3 -keeplocation "
            "-subfile \"/videos/my film.srt\" \"/out/my film.avi\"");
  // The argument form splits each option into its own element and leaves paths whole and unquoted.
  EXPECT_EQ(JobArguments(job),
            (std::vector<std::string>{"/p/register.dat", "-y", "-i", "/videos/my film.mkv", "-ac",
                                      "2", "-audiotrack", "3", "-keeplocation", "-subfile",
                                      "/videos/my film.srt", "/out/my film.avi"}));
}

TEST(FileTracks, OnlySubtitleFilesOfTheSameNameLieBeside) {
  namespace fs = std::filesystem;
  // The process id keeps parallel runs from sharing the folder.
  const fs::path dir = fs::temp_directory_path() / ("fp_tracks_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Only names with the video's exact stem and a subtitle extension count; a language infix, a
  // longer stem, another stem and a text extension are all rejected.
  for (const char* name : {"trip.mp4", "trip.srt", "trip.ASS", "trip.en.srt", "trips.srt",
                           "other.srt", "trip.txt"})
    std::ofstream(dir / name) << "x";
  fs::create_directories(dir / "trip.ssa");  // a folder is no subtitle file
  const auto files = SubtitleFilesBeside((dir / "trip.mp4").string());
  // Matching of the extension ignores case, so trip.ASS qualifies; the expected order puts it
  // before trip.srt.
  EXPECT_EQ(files, (std::vector<std::string>{(dir / "trip.ASS").string(),
                                             (dir / "trip.srt").string()}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fp
