// register.dat -i PATH: the banner read back with the program's own rules
// against ffprobe's view of the same file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "convert/probe_pool.h"
#include "encoder_support.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "fixtures/rates.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

// The program's readings of a banner: the first CR-ended piece with the key,
// then the word before its first " kb/s".
std::string ValueBeforeKbps(const std::string& text, const std::string& key) {
  // The first piece containing the key decides the result, even when that piece has no " kb/s".
  // The number is found by looking back at most 10 characters from " kb/s", or from the nearest
  // space within that window. For example, in "Audio: aac, 44100 Hz, 128 kb/s" the space before
  // 128 is found, and the result is "128".
  for (const std::string& piece : CrPieces(text)) {
    if (piece.find(key) == std::string::npos) continue;
    size_t kbps = piece.find(" kb/s");
    if (kbps == std::string::npos) return "";
    size_t from = kbps >= 10 ? kbps - 10 : 0;
    // The search starts one character before " kb/s", so it skips the space inside " kb/s" itself.
    size_t space = piece.rfind(' ', kbps - 1);
    if (space != std::string::npos && space >= from) from = space + 1;
    return piece.substr(from, kbps - from);
  }
  return "";
}

// The first "x" after "Video:" with the digits around it.
std::string FrameSize(const std::string& text) {
  for (const std::string& piece : CrPieces(text)) {
    size_t video = piece.find("Video:");
    if (video == std::string::npos) continue;
    // Everything from "Video:" onward is kept except the piece's final character.
    std::string rest = piece.substr(video, piece.size() - video - 1);
    size_t x = rest.find('x');
    if (x == std::string::npos) return "";
    // At most 10 characters before the 'x' and at most 10 digits after it are taken. For example,
    // "Video: mpeg4, 640x480 [SAR]" gives "640x480".
    size_t from = x >= 10 ? x - 10 : 0;
    size_t space = rest.rfind(' ', x);
    if (space != std::string::npos && space >= from) from = space + 1;
    size_t to = x + 1;
    while (to < rest.size() && to <= x + 10 && std::isdigit(static_cast<unsigned char>(rest[to])))
      ++to;
    return rest.substr(from, to - from);
  }
  return "";
}

// "Duration: HH:MM:SS.cc" in seconds, or -1.
double BannerDuration(const std::string& text) {
  size_t at = text.find("Duration: ");
  if (at == std::string::npos) return -1;
  int h = 0, m = 0, s = 0, cs = 0;
  // All four fields must be read, or the result is -1. The part after the dot counts as
  // hundredths, so "00:01:02.50" gives 62.5.
  if (std::sscanf(text.c_str() + at + 10, "%d:%d:%d.%d", &h, &m, &s, &cs) != 4) return -1;
  return h * 3600 + m * 60 + s + cs / 100.0;
}

double Number(const std::map<std::string, std::string>& values, const std::string& key) {
  auto it = values.find(key);
  // Absent, empty and "N/A" values all become -1, which callers treat as "no value".
  if (it == values.end() || it->second.empty() || it->second == "N/A") return -1;
  return std::stod(it->second);
}

// A stream's rate as ffprobe tells it, or, where the container has none, its
// packets' bytes over the file's duration.
double ReferenceKbps(const std::string& path, const std::string& stream, double duration) {
  // ffprobe reports a stream's bit_rate in bits per second, hence the division by 1000.
  double rate = Number(Ffprobe(path, stream, "stream=bit_rate"), "bit_rate");
  if (rate > 0) return rate / 1000;
  TRunResult r = Run({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                      "packet=size", "-of", "csv=p=0", path});
  double bytes = 0;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) bytes += std::stod(line);
  // Without a stored rate, the packet sizes are summed instead. For example, 375000 bytes over 3 s
  // gives 375000*8/3/1000 = 1000 kb/s.
  return bytes * 8 / duration / 1000;
}

void ExpectCrLfLines(const std::string& out) {
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  for (size_t i = 0; i < out.size(); ++i) {
    // Every LF must follow a CR and every CR must precede an LF. A lone line end of either kind is
    // reported with its position.
    bool bare_lf = out[i] == '\n' && (i == 0 || out[i - 1] != '\r');
    bool bare_cr = out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n');
    EXPECT_FALSE(bare_lf || bare_cr) << "line end at " << i;
  }
}

struct TProbeCase {
  const char* clip;
  const char* size;  // "" when the clip has no video
  bool audio;
  double estimate_tolerance;  // relative, for rates the container does not hold
};

// Names the case in test listings instead of its bytes.
void PrintTo(const TProbeCase& c, std::ostream* os) {
  *os << c.clip;
}

class EncoderProbe : public ::testing::TestWithParam<TProbeCase> {};

TEST_P(EncoderProbe, BannerReadsBackAsFfprobeSeesTheFile) {
  const TProbeCase& c = GetParam();
  std::string path = fixtures::Clip(c.clip);
  TRunResult r = Probe(path);
  SCOPED_TRACE(r.out);
  // Status 1 is expected even when reading the file succeeds.
  EXPECT_EQ(r.status, 1);
  ExpectCrLfLines(r.out);

  auto format = Ffprobe(path, "", "format=duration,bit_rate");
  double duration = Number(format, "duration");
  // A tolerance of 0.011 s allows for the banner's rounding to hundredths.
  EXPECT_NEAR(BannerDuration(r.out), duration, 0.011);
  // The program takes the 8 characters after "Duration: " as HH:MM:SS.
  size_t at = r.out.find("Duration:");
  ASSERT_NE(at, std::string::npos);
  // The expectation is built as "00:00:SS" from the whole seconds, so it assumes clips under a
  // minute. For example, 3.4 s gives "00:00:03".
  EXPECT_EQ(r.out.substr(at + 10, 8), "00:00:" + std::string(duration < 10 ? "0" : "") +
                                          std::to_string(static_cast<int>(duration)));

  std::string total = ValueBeforeKbps(r.out, "bitrate:");
  ASSERT_FALSE(total.empty());
  // The total rate must be within 1 kb/s of the container's rate.
  EXPECT_NEAR(std::stod(total), Number(format, "bit_rate") / 1000, 1.0);

  auto check_stream = [&](const char* key, const std::string& stream) {
    std::string kbps = ValueBeforeKbps(r.out, key);
    ASSERT_FALSE(kbps.empty()) << key;
    double reference = ReferenceKbps(path, stream, duration);
    // Relative tolerance plus 1 kb/s. For example, with 0.15 and a reference of 1000, readings
    // from 849 to 1151 pass.
    EXPECT_NEAR(std::stod(kbps), reference, reference * c.estimate_tolerance + 1.0) << key;
  };
  if (*c.size) {
    check_stream("Video:", "v:0");
    EXPECT_EQ(FrameSize(r.out), c.size);
  } else {
    EXPECT_EQ(r.out.find("Video:"), std::string::npos);
  }
  if (c.audio) {
    check_stream("Audio:", "a:0");
  } else {
    EXPECT_EQ(r.out.find("Audio:"), std::string::npos);
  }
}

// The mkv and webm cases get 0.15 because ReferenceKbps falls back to the packet estimate when the
// container holds no rate.
INSTANTIATE_TEST_SUITE_P(Clips, EncoderProbe,
                         ::testing::Values(TProbeCase{"h264_aac.mp4", "640x480", true, 0.0},
                                           TProbeCase{"mpeg4_mp3.avi", "640x480", true, 0.0},
                                           TProbeCase{"h264_aac.mkv", "640x480", true, 0.15},
                                           TProbeCase{"vp8_vorbis.webm", "320x240", true, 0.15},
                                           TProbeCase{"tone.mp3", "", true, 0.0},
                                           TProbeCase{"video_only.mp4", "640x480", false, 0.0},
                                           TProbeCase{"long_640x480.mp4", "640x480", true, 0.0}),
                         [](const auto& info) {
                           std::string name = info.param.clip;
                           // Any character that is not a letter or digit becomes '_', so
                           // "h264_aac.mp4" is listed as h264_aac_mp4.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// A file name is never echoed: one holding the parsers' keys must not be
// read as the file's properties.
TEST(EncoderProbeNames, PathHoldingParserKeysIsNotEchoed) {
  TScratchDir dir;
  // The folder name and the file name are joined by a '/', so the full path reads "bitrate: 9 kb/s
  // Video: 12x34, ...". The path then holds both keys that the parsers look for.
  fs::create_directories(dir / "bitrate: 9 kb");
  std::string path = dir / "bitrate: 9 kb/s Video: 12x34, 5 kb.mp4";
  fs::copy_file(fixtures::Clip("h264_aac.mp4"), path);
  TRunResult r = Probe(path);
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.out.find("12x34"), std::string::npos);
  EXPECT_EQ(FrameSize(r.out), "640x480");
  // A banner that echoed the path would give "9" here, through the key "bitrate:".
  EXPECT_NE(ValueBeforeKbps(r.out, "bitrate:"), "9");
}

class EncoderProbeBadInput : public ::testing::TestWithParam<std::string> {};

TEST_P(EncoderProbeBadInput, OneErrorLineWithoutBitrateAndQuickExit) {
  // "missing.mp4" is placed under the cache's clips folder without being created. The other names
  // are real fixture clips.
  std::string path = GetParam() == "missing.mp4" ? fixtures::CacheDir() + "/clips/missing.mp4"
                                                 : fixtures::Clip(GetParam());
  TRunResult r = Probe(path);
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.status, 1);
  // Bad input must be refused quickly rather than waiting on a slow read.
  EXPECT_LT(r.seconds, 5.0);
  EXPECT_EQ(r.out.find("bitrate:"), std::string::npos);
  EXPECT_EQ(r.out.find("kb/s"), std::string::npos);
  EXPECT_EQ(r.out.find("Duration:"), std::string::npos);
  ASSERT_GT(r.out.size(), 2u);
  EXPECT_EQ(r.out.find("\r\n"), r.out.size() - 2) << "exactly one CR LF line";
}

INSTANTIATE_TEST_SUITE_P(Inputs, EncoderProbeBadInput,
                         ::testing::Values("notes.txt", "empty.mp4", "truncated.mp4",
                                           "missing.mp4"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // Test names are cut at the first dot: notes, empty, truncated and
                           // missing.
                           return name.substr(0, name.find('.'));
                         });

// Files read one after another by the processes of the probe pool answer
// exactly as each read by a program of its own, whatever bytes their names
// hold and whatever failed before them.
TEST(EncoderProbeEach, ManyFilesThroughOneProcessPerSlotReadAsEachAlone) {
  TScratchDir dir;
  // Each source is copied under a name holding a line feed, a CR, bytes of 0x80 and above, spaces
  // at both ends, or parser keys. The round digit in front turns "-i" into "0-i".
  const std::vector<std::pair<std::string, std::string>> sources = {
      {fixtures::RateClip("counted_60.mp4"), "two\nlines.mp4"},
      {fixtures::Clip("notes.txt"), "notes.mp4"},
      {fixtures::RateClip("counted_24000_1001.mkv"), "caf\xE9 \xFF.mkv"},
      {fixtures::Clip("truncated.mp4"), "-i"},
      {fixtures::RateClip("counted_vfr.mp4"), " spaced .mp4 "},
      {fixtures::Clip("tone.mp3"), "bitrate: 9 kb\rs Video: 12x34.mp3"},
      {fixtures::RateClip("counted_30000_1001.mp4"), "plain.mp4"}};
  std::vector<std::string> paths;
  for (int round = 0; round < 3; ++round)
    for (const auto& [source, name] : sources) {
      const std::string path = dir / (std::to_string(round) + name);
      fs::copy_file(source, path);
      paths.push_back(path);
    }
  // There are 7 names in each of 3 rounds, giving 21 copies. Inserting one path that was never
  // created at index 4 makes 22, after round 0's first four files.
  paths.insert(paths.begin() + 4, dir / "missing.mp4");

  // With two slots, the check on ProcessStarts below expects exactly two processes to serve all 22
  // files.
  TProbePool pool(2, nullptr);
  std::vector<TProbed> taken;
  // The callback keeps a copy of each result. The checks below expect the results in the same
  // order as paths.
  pool.ProbeEach(paths, fixtures::EncoderPath(), fixtures::BinDir(), [&](TProbed& probed) {
    taken.push_back(probed);
    return true;
  });
  ASSERT_EQ(taken.size(), paths.size());
  EXPECT_EQ(pool.ProcessStarts(), 2);
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(taken[i].path, paths[i]);
    EXPECT_TRUE(taken[i].outcome.started);
    EXPECT_FALSE(taken[i].outcome.timed_out);
    // Each pool answer must equal the output of a standalone probe of the same file.
    EXPECT_EQ(taken[i].outcome.output, Probe(paths[i]).out);
  }
  // The names fooled nobody: the clips read as clips, the rest as nothing.
  EXPECT_EQ(taken[0].probe.probe_size, "160x96");
  EXPECT_EQ(taken[1].probe.probe_total_kbps, "");
  EXPECT_EQ(taken[4].outcome.output.rfind("register.dat: cannot read the input", 0), 0u);
  // Index 6 is round 0's tone under a name with a CR and "bitrate: 9 kb". The rate must not be
  // read from that name.
  EXPECT_NE(taken[6].probe.probe_total_kbps, "9");
}

}  // namespace
}  // namespace fp::e2e
