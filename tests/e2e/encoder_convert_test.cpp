// register.dat conversions: the old option spellings reach ffmpeg as meant,
// progress comes back in the program's dialect, and AMR-NB is encoded here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "encoder_support.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

// One check of an output's ffprobe entry. An empty stream selects the format section. With
// tolerance 0 the value must match as text; otherwise both sides are parsed as numbers and may
// differ by tolerance times the expected value, e.g. "799000" with 0.2 accepts 639200 to 958800.
struct TReading {
  const char* stream;  // "v:0", "a:0", or "" for the format
  // Names both the entry asked of ffprobe and the key read back from its answer.
  const char* key;
  const char* value;     // exact text, or a number when tolerance > 0
  double tolerance = 0;  // relative
};

// One conversion of the h264_aac clip with the given options into a scratch folder. Duration
// serves twice: against the output's format duration (within 0.2 s) and against the last progress
// time (within 0.3 s).
struct TConvertCase {
  const char* name;
  std::vector<std::string> options;
  const char* output;
  std::vector<TReading> readings;
  double duration;  // of the result, in seconds
};

// Names the case in test listings instead of its bytes.
void PrintTo(const TConvertCase& c, std::ostream* os) {
  *os << c.name;
}

// Asks ffprobe for only this one entry, so the map holds just that key when present.
void ExpectReading(const std::string& path, const TReading& r) {
  // The ffprobe section follows the stream: "" means a container entry such as format_name.
  std::string section = *r.stream ? "stream" : "format";
  auto values = Ffprobe(path, r.stream, section + "=" + r.key);
  // An ASSERT inside a void helper returns from this helper only; the calling test goes on to its
  // next reading.
  ASSERT_TRUE(values.count(r.key)) << r.stream << " " << r.key;
  if (r.tolerance == 0) {
    EXPECT_EQ(values[r.key], r.value) << r.stream << " " << r.key;
  } else {
    // std::stod throws on non-numeric text, so a reading with a tolerance must carry a plain
    // number.
    double expected = std::stod(r.value);
    EXPECT_NEAR(std::stod(values[r.key]), expected, expected * r.tolerance)
        << r.stream << " " << r.key;
  }
}

// What the run says first of its look at the picture (whether fields or
// bars were looked for, and why), each line ended by CR LF; then the rest.
std::string AfterTheLook(const std::string& out) {
  // The line starts a run may print before progress, each checked only at the current position.
  static const char* const kLook[] = {"Not looking for fields: ", "Looking for fields: ",
                                      "Looked for "};
  // The loop passes over the prefixes until a whole pass skips nothing, so these lines may come in
  // any order and more than once. A matching start with no CR LF after it stays in the rest.
  size_t at = 0;
  for (bool more = true; more;) {
    more = false;
    for (const char* line : kLook) {
      const size_t end = out.find("\r\n", at);
      if (out.compare(at, std::strlen(line), line) == 0 && end != std::string::npos) {
        at = end + 2;
        more = true;
      }
    }
  }
  // When no look line leads, this is the whole output.
  return out.substr(at);
}

// Progress pieces hold "time=" before "bitrate=", seconds with two decimals,
// never going back, and no line of the run ends in LF but the look's.
void ExpectProgress(const std::string& run_out, double duration) {
  // Lines ended by LF are allowed only before this point; progress pieces are separated by CR
  // alone.
  const std::string out = AfterTheLook(run_out);
  EXPECT_EQ(out.find('\n'), std::string::npos) << "a successful run prints progress only";
  double last = -1;
  int lines = 0;
  // Every piece must carry both keys; an empty output would fail on the count below instead.
  for (const std::string& piece : CrPieces(out)) {
    size_t time = piece.find("time=");
    ASSERT_NE(time, std::string::npos) << piece;
    size_t bitrate = piece.find("bitrate=");
    ASSERT_NE(bitrate, std::string::npos) << piece;
    EXPECT_LT(time, bitrate) << piece;
    // The seconds run from just past "time=" to the first space after it. Without a space, the
    // length wraps and substr takes the rest of the piece.
    std::string seconds = piece.substr(time + 5, piece.find(' ', time) - time - 5);
    // Exactly two decimals: "4.96" has size 4 with its '.' at 1, giving 3. Without a '.', find
    // returns npos and the difference wraps, so the check fails.
    ASSERT_EQ(seconds.size() - seconds.find('.'), 3u) << piece;
    double t = std::stod(seconds);
    // Equal times in a row pass; only a step back fails.
    EXPECT_GE(t, last) << piece;
    last = t;
    ++lines;
  }
  EXPECT_GT(lines, 0);
  // The final progress time must reach the result's length, e.g. 4.96 for a 5-second clip.
  EXPECT_NEAR(last, duration, 0.3);
}

// Each TConvertCase is one instance, named by its name field (see PrintTo and the naming lambda).
class EncoderConvert : public ::testing::TestWithParam<TConvertCase> {};

TEST_P(EncoderConvert, OptionsReachFfmpegAndProgressComesBack) {
  const TConvertCase& c = GetParam();
  TScratchDir dir;
  std::string output = dir / c.output;
  TRunResult r = Convert(fixtures::Clip("h264_aac.mp4"), c.options, output);
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  // A leftover partial or intermediate file would add a second name and fail this check.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{c.output}) << "no temporary file is left";
  for (const TReading& reading : c.readings) ExpectReading(output, reading);
  EXPECT_NEAR(std::stod(Ffprobe(output, "", "format=duration")["duration"]), c.duration, 0.2);
  ExpectProgress(r.out, c.duration);
}

// The lambda names each instance by its case name, so results show e.g.
// "Options/EncoderConvert.OptionsReachFfmpegAndProgressComesBack/xvid_avi".
INSTANTIATE_TEST_SUITE_P(
    Options, EncoderConvert,
    ::testing::Values(TConvertCase{"xvid_avi",
                                   {"-r",     "25",      "-b",  "799000",  "-ab",
                                    "128000", "-ac",     "2",   "-aspect", "1.3333",
                                    "-s",     "320x240", "-ar", "44100",   "-vcodec",
                                    "xvid",   "-acodec", "mp3", "-f",      "avi"},
                                   "clip.avi",
                                   {{"v:0", "codec_name", "mpeg4"},
                                    {"v:0", "width", "320"},
                                    {"v:0", "height", "240"},
                                    {"v:0", "r_frame_rate", "25/1"},
                                    {"v:0", "display_aspect_ratio", "4:3"},
                                    {"v:0", "bit_rate", "799000", 0.2},
                                    {"a:0", "codec_name", "mp3"},
                                    {"a:0", "bit_rate", "128000", 0.03},
                                    {"a:0", "sample_rate", "44100"},
                                    {"a:0", "channels", "2"}},
                                   5.0},
                      TConvertCase{"h264_mp4_mono",
                                   {"-r", "25", "-b", "500000", "-ab", "64000", "-ac", "1", "-s",
                                    "320x240", "-ar", "22050", "-vcodec", "h264", "-acodec", "aac"},
                                   "clip.mp4",
                                   {{"v:0", "codec_name", "h264"},
                                    {"v:0", "width", "320"},
                                    {"a:0", "codec_name", "aac"},
                                    {"a:0", "sample_rate", "22050"},
                                    {"a:0", "channels", "1"},
                                    {"a:0", "bit_rate", "64000", 0.1}},
                                   5.0},
                      TConvertCase{"pal_vcd",
                                   {"-ac", "2", "-target", "pal-vcd"},
                                   "clip.mpg",
                                   {{"", "format_name", "mpeg"},
                                    {"v:0", "codec_name", "mpeg1video"},
                                    {"v:0", "width", "352"},
                                    {"v:0", "height", "288"},
                                    {"v:0", "r_frame_rate", "25/1"},
                                    {"a:0", "codec_name", "mp2"},
                                    {"a:0", "sample_rate", "44100"}},
                                   5.0},
                      TConvertCase{"duration_limit",
                                   {"-t", "00:00:02", "-vcodec", "mpeg4", "-acodec", "mp3"},
                                   "clip.avi",
                                   {},
                                   2.0},
                      // A source's own rate that MPEG layer II has no table entry for.
                      TConvertCase{"mp2_off_table_rate",
                                   {"-ab", "127000", "-ar", "44100", "-vn", "-acodec", "mp2"},
                                   "clip.mp2",
                                   {{"a:0", "codec_name", "mp2"}, {"a:0", "bit_rate", "112000"}},
                                   5.0},
                      // A device profile's ceiling lowers a higher choice and
                      // leaves a lower one.
                      TConvertCase{"aac_above_ceiling",
                                   {"-ab", "320000", "-vn", "-acodec", "aac", "-maxab", "160k"},
                                   "clip.m4a",
                                   {{"a:0", "codec_name", "aac"},
                                    {"a:0", "bit_rate", "160000", 0.1}},
                                   5.0},
                      TConvertCase{"aac_below_ceiling",
                                   {"-maxab", "160000", "-ab", "64000", "-vn", "-acodec", "aac"},
                                   "clip.m4a",
                                   {{"a:0", "bit_rate", "64000", 0.1}},
                                   5.0},
                      // More than libvorbis gives one channel.
                      TConvertCase{"vorbis_mono_top_rate",
                                   {"-ab", "320000", "-ac", "1", "-vn", "-acodec", "libvorbis"},
                                   "clip.ogg",
                                   {{"a:0", "codec_name", "vorbis"}, {"a:0", "channels", "1"}},
                                   5.0},
                      // Opus codes at 48 kHz and up to 256 kbit/s a channel,
                      // whatever the quality lists ask.
                      TConvertCase{"opus_mono_top_rate",
                                   {"-ab", "320000", "-ar", "44100", "-ac", "1", "-vn", "-acodec",
                                    "libopus"},
                                   "clip.opus",
                                   {{"a:0", "codec_name", "opus"},
                                    {"a:0", "sample_rate", "48000"},
                                    {"a:0", "channels", "1"}},
                                   5.0},
                      // -level auto: the level the picture size needs.
                      TConvertCase{"hevc_level_of_the_size",
                                   {"-t", "00:00:01", "-s", "426x240", "-b", "200000", "-vcodec",
                                    "libx265", "-preset", "ultrafast", "-level", "auto",
                                    "-acodec", "aac"},
                                   "clip.mkv",
                                   {{"v:0", "codec_name", "hevc"},
                                    {"v:0", "profile", "Main"},
                                    {"v:0", "level", "90"}},
                                   1.0},
                      // A source's own odd size comes out one pixel smaller, even.
                      TConvertCase{"odd_size_made_even",
                                   {"-t", "00:00:01", "-s", "321x241", "-b", "200000", "-vcodec",
                                    "libx265", "-preset", "ultrafast", "-acodec", "aac"},
                                   "clip.mkv",
                                   {{"v:0", "codec_name", "hevc"},
                                    {"v:0", "width", "320"},
                                    {"v:0", "height", "240"}},
                                   1.0},
                      TConvertCase{"avc_level_of_the_size",
                                   {"-t", "00:00:01", "-s", "1280x720", "-b", "500000", "-vcodec",
                                    "libx264", "-preset", "ultrafast", "-level", "auto",
                                    "-acodec", "aac"},
                                   "clip.mkv",
                                   {{"v:0", "codec_name", "h264"}, {"v:0", "level", "31"}},
                                   1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The AMR-NB mode is the fastest one not above the asked bitrate; the frame
// type sits in bits 3..6 of each frame's first byte.
struct TAmrCase {
  // An empty text leaves -ab out entirely, so the encoder's default mode is checked.
  const char* bitrate;  // "" for none
  // Expected in bits 3..6 of the first frame's header byte.
  int frame_type;
  // Each frame's size in bytes, header byte included; every frame in a file has this size.
  int frame_bytes;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const TAmrCase& c, std::ostream* os) {
  *os << "bitrate " << c.bitrate;
}

class EncoderAmrFile : public ::testing::TestWithParam<TAmrCase> {};

// Converts the clip's sound alone to a raw AMR file, then reads the file byte by byte.
TEST_P(EncoderAmrFile, EncodesNarrowBandAtTheModeOfTheBitrate) {
  const TAmrCase& c = GetParam();
  TScratchDir dir;
  std::string output = dir / "voice.amr";
  // AMR-NB codes only 8 kHz mono, so every case asks for that.
  std::vector<std::string> options = {"-ar", "8000", "-ac", "1"};
  // The bitrate goes ahead of the rate and channel options.
  if (*c.bitrate) options.insert(options.begin(), {"-ab", c.bitrate});
  TRunResult r = Convert(fixtures::Clip("h264_aac.mp4"), options, output);
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"voice.amr"});

  std::ifstream in(output, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Needs the 6-byte header plus at least the first frame's header byte at index 6.
  ASSERT_GT(bytes.size(), 7u);
  // The raw AMR-NB file header; frames follow it with no further container.
  EXPECT_EQ(bytes.substr(0, 6), "#!AMR\n");
  // E.g. 12200 selects type 7, whose frames are 32 bytes.
  EXPECT_EQ((static_cast<unsigned char>(bytes[6]) >> 3) & 0x0f, c.frame_type);
  size_t frames = (bytes.size() - 6) / static_cast<size_t>(c.frame_bytes);
  // A whole number of equal frames after the header shows that the mode never changes within the
  // file.
  EXPECT_EQ((bytes.size() - 6) % static_cast<size_t>(c.frame_bytes), 0u);
  // E.g. 250 frames of 20 ms give 5.0 s, the clip's length, i.e. 8000 bytes of frames after the
  // header.
  EXPECT_NEAR(frames * 0.02, 5.0, 0.1) << "20 ms a frame";

  auto audio = Ffprobe(output, "a:0", "stream=codec_name,sample_rate,channels");
  EXPECT_EQ(audio["codec_name"], "amr_nb");
  EXPECT_EQ(audio["sample_rate"], "8000");
  EXPECT_EQ(audio["channels"], "1");
  ExpectProgress(r.out, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, EncoderAmrFile,
                         ::testing::Values(TAmrCase{"12200", 7, 32}, TAmrCase{"10200", 6, 27},
                                           TAmrCase{"7400", 4, 20}, TAmrCase{"5000", 0, 13},
                                           TAmrCase{"", 7, 32}),
                         [](const auto& info) {
                           // A case without a bitrate is named "none", since an empty name would
                           // not make a valid test name.
                           return std::string(*info.param.bitrate ? info.param.bitrate : "none");
                         });

// The parameter is the name given to -acodec; both spellings must reach the same AMR-NB encoder.
class EncoderAmr3gp : public ::testing::TestWithParam<const char*> {};

TEST_P(EncoderAmr3gp, MuxesOurAmrWithTheVideo) {
  TScratchDir dir;
  std::string output = dir / "phone.3gp";
  // A phone-sized H.263 picture with 8 kHz mono AMR at 12200 bit/s, all in a 3GP container.
  std::vector<std::string> options = {"-r",      "25",   "-b",      "200000",   "-ab", "12200",
                                      "-ac",     "1",    "-s",      "176x144",  "-ar", "8000",
                                      "-vcodec", "h263", "-acodec", GetParam(), "-f",  "3gp"};
  TRunResult r = Convert(fixtures::Clip("h264_aac.mp4"), options, output);
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"phone.3gp"});
  auto video = Ffprobe(output, "v:0", "stream=codec_name,width,height");
  EXPECT_EQ(video["codec_name"], "h263");
  EXPECT_EQ(video["width"], "176");
  EXPECT_EQ(video["height"], "144");
  auto audio = Ffprobe(output, "a:0", "stream=codec_name,sample_rate,channels,duration");
  EXPECT_EQ(audio["codec_name"], "amr_nb");
  EXPECT_EQ(audio["sample_rate"], "8000");
  EXPECT_EQ(audio["channels"], "1");
  // The audio track must last as long as the 5-second clip, within 0.1 s.
  EXPECT_NEAR(std::stod(audio["duration"]), 5.0, 0.1);
  ExpectProgress(r.out, 5.0);
}

INSTANTIATE_TEST_SUITE_P(CodecNames, EncoderAmr3gp,
                         ::testing::Values("amr_nb", "libopencore_amrnb"));

// A phone profile on a video without sound: the 3GP holds the video alone.
TEST(EncoderAmr3gpSilent, ASilentVideoConvertsWithoutAudio) {
  TScratchDir dir;
  std::string output = dir / "silent.3gp";
  // The AMR options are given although the source has no sound to apply them to.
  TRunResult r = Convert(fixtures::Clip("video_only.mp4"),
                         {"-ab", "12200", "-ac", "1", "-s", "176x144", "-ar", "8000", "-vcodec",
                          "h263", "-acodec", "amr_nb"},
                         output);
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(Ffprobe(output, "v:0", "stream=codec_name")["codec_name"], "h263");
  // An empty map means ffprobe found no a:0 stream at all.
  EXPECT_TRUE(Ffprobe(output, "a:0", "stream=codec_name").empty());
}

// Paths are single arguments end to end: no shell, no option, no protocol.
TEST(EncoderPaths, AwkwardNamesConvert) {
  TScratchDir dir;
  // The folder name holds an apostrophe, double quotes, glob stars and non-ASCII letters, any of
  // which a shell would read.
  std::string folder = dir / "it's \"quoted\" *dir* ünï";
  fs::create_directories(folder);
  // The leading '-' would look like an option if the path were passed on as a bare argument.
  std::string input = folder + "/-in 'clip' *ü*.mp4";
  // The colon inside the name would look like a protocol prefix if it began the path.
  std::string output = folder + "/-out \"x\" *é*: a.avi";
  fs::copy_file(fixtures::Clip("h264_aac.mp4"), input);
  TRunResult r = Convert(input, {"-s", "320x240", "-vcodec", "mpeg4", "-acodec", "mp3"}, output);
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(output));
  EXPECT_EQ(Ffprobe(output, "v:0", "stream=width")["width"], "320");
  // The folder sits directly in the scratch folder, so the listing below covers everything the run
  // could have made there.
  EXPECT_EQ(fs::path(folder).parent_path().string(), dir.path());
  std::vector<std::string> names;
  // Collects every name in the folder, sorted so the comparison does not depend on the directory's
  // order.
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  // Only the copied input and the output: no file under a split or mangled name.
  EXPECT_EQ(names, (std::vector<std::string>{"-in 'clip' *ü*.mp4", "-out \"x\" *é*: a.avi"}));
}

// The arguments ffmpeg is started with, one a line, from a stand-in that
// writes them down and fails.
std::vector<std::string> FfmpegArguments(const std::vector<std::string>& options) {
  // The scratch folder is removed on return, so only the lines read back leave this function.
  TScratchDir dir;
  const std::string fake = dir / "fake-ffmpeg";
  // A shell script that writes each argument it receives on a line of its own into args, then
  // exits with status 1.
  std::ofstream(fake) << "#!/bin/sh\nfor a; do echo \"$a\"; done > '" << dir.path()
                      << "/args'\nexit 1\n";
  // Sets the permissions to exactly owner read, write and execute, which makes the script
  // runnable.
  fs::permissions(fake, fs::perms::owner_all);
  // FRAMEPRESS_FFMPEG is set to the script; the run fails because the script does, so its result
  // is not checked.
  Convert(fixtures::Clip("h264_aac.mp4"), options, dir / "clip.mp4", {{"FRAMEPRESS_FFMPEG", fake}});
  std::ifstream in(dir / "args");
  std::vector<std::string> args;
  // One entry per line, so an argument that holds a newline would read back as several.
  for (std::string line; std::getline(in, line);) args.push_back(line);
  return args;
}

// The last occurrence wins, e.g. {"-s", "320x240", "-s", "640x480"} gives "640x480". Empty when
// the name is absent or is the final argument.
std::string ValueOf(const std::vector<std::string>& args, const std::string& name) {
  std::string value;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) value = args[i + 1];
  return value;
}

// Shrinking keeps detail: the scaler is spline unless the command line names one.
TEST(EncoderScaler, SplineUnlessTheCommandLineChooses) {
  // With no -sws_flags given, a resize gets spline with accurate rounding added.
  EXPECT_EQ(ValueOf(FfmpegArguments({"-s", "320x240", "-vcodec", "mpeg4"}), "-sws_flags"),
            "spline+accurate_rnd");
  // A scaler named on the command line passes through unchanged.
  EXPECT_EQ(ValueOf(FfmpegArguments({"-s", "320x240", "-sws_flags", "bicubic"}), "-sws_flags"),
            "bicubic");
  // With -vn there is no picture to scale, so no -sws_flags is passed at all.
  EXPECT_EQ(ValueOf(FfmpegArguments({"-vn", "-acodec", "aac"}), "-sws_flags"), "");
}


// x265's parameters: ours are added (level, quiet log, two frames in flight
// where x265 would run one), and a key the command line set keeps its value.
TEST(EncoderX265, OursAreAddedAndTheCommandLinesWin) {
  // The command line's ref=4 comes first, and the added keys follow after colons.
  const std::string ours = ValueOf(
      FfmpegArguments({"-s", "640x480", "-vcodec", "libx265", "-x265-params", "ref=4",
                       "-level", "auto"}),
      "-x265-params");
  // rfind at position 0 tests only the start: the value must begin with the command line's own
  // parameters.
  EXPECT_EQ(ours.rfind("ref=4:", 0), 0u) << ours;
  // At 640x480, -level auto adds level-idc=3.
  EXPECT_NE(ours.find(":level-idc=3"), std::string::npos) << ours;
  EXPECT_NE(ours.find(":log-level=error"), std::string::npos) << ours;
  // All three keys the program would add are already set, each to a different value.
  const std::string given = "frame-threads=1:level-idc=4.1:log-level=info";
  // An exact match shows that none of them is overridden or added a second time.
  EXPECT_EQ(ValueOf(FfmpegArguments({"-s", "640x480", "-vcodec", "libx265", "-x265-params",
                                     given, "-level", "auto"}),
                    "-x265-params"),
            given);
}

// x265 writes its settings into the stream: whatever the machine, a job
// never keeps to one frame at a time.
TEST(EncoderX265, NeverOneFrameAtATime) {
  // A real encode, since the thread count x265 uses depends on the machine running it.
  TScratchDir dir;
  const std::string output = dir / "clip.mp4";
  TRunResult r = Convert(fixtures::Clip("h264_aac.mp4"),
                         {"-s", "320x240", "-vcodec", "libx265", "-level", "auto", "-acodec", "aac"},
                         output);
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  std::ifstream in(output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // x265's settings are stored as plain text inside the stream, so the raw bytes are searched for
  // the key.
  const size_t at = bytes.find("frame-threads=");
  ASSERT_NE(at, std::string::npos);
  // Skips the 14 characters of "frame-threads=" and reads the number that follows; 1 would mean
  // one frame at a time.
  EXPECT_GE(std::atoi(bytes.c_str() + at + 14), 2);
}

}  // namespace
}  // namespace fp::e2e
