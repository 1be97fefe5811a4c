// Recordings joined end to end (each on its own clock, one wrapping past
// 2^33) are listed by the time they play, convert whole, both parts in
// order and in sync, with progress running to their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "convert/encoder_output.h"
#include "encoder_support.h"
#include "fixtures/joined.h"

namespace fp::e2e {
namespace {

constexpr double kPicture = 1001.0 / 30000;

class JoinedRecordings : public ::testing::TestWithParam<const char*> {};

// The banner read with the program's own parser: two recordings of 6 s are
// 12 s, whatever their clocks say, and their bytes come at the rate of 12 s.
TEST_P(JoinedRecordings, AreListedByTheTimeTheyPlay) {
  const TRunResult r = Probe(fixtures::Joined(GetParam()));
  std::string pending = r.out;
  TProbeResults results;
  ScanProbeText(pending, results);
  EXPECT_EQ(results.probe_duration, "00:00:12") << r.out;
  const long kbps = std::atol(results.probe_total_kbps.c_str());
  EXPECT_GT(kbps, 1000) << r.out;  // 1.5 Mbit/s of picture, 128 kb/s of sound
  EXPECT_LT(kbps, 3000) << r.out;
  EXPECT_LT(r.seconds, 10);
}

double LastProgress(const std::string& out) {
  double last = -1;
  for (const std::string& piece : CrPieces(out))
    if (size_t at = piece.find("time="); at != std::string::npos)
      last = std::atof(piece.c_str() + at + 5);
  return last;
}

// The first and the end time of a stream's packets.
std::pair<double, double> Span(const std::string& path, const std::string& stream) {
  const TRunResult r = Run({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                            "packet=pts_time,duration_time", "-of", "csv=p=0", "file:" + path});
  double first = -1, end = -1;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const double pts = std::atof(line.c_str());
    if (first < 0) first = pts;
    end = std::max(end, pts + std::atof(line.c_str() + comma + 1));
  }
  return {first, end};
}

// The picture's mean grey at seconds.
double Grey(const std::string& path, double seconds) {
  const std::string frame = Frame(path, seconds);
  double sum = 0;
  for (unsigned char c : frame) sum += c;
  return frame.empty() ? -1 : sum / frame.size();
}

double Luma(uint32_t rgb) {
  return 0.299 * (rgb >> 16 & 0xff) + 0.587 * (rgb >> 8 & 0xff) + 0.114 * (rgb & 0xff);
}

TEST_P(JoinedRecordings, ConvertWholeInOrderAndInSync) {
  TScratchDir dir;
  const std::string output = dir / "out.mkv";
  const TRunResult r =
      Convert(fixtures::Joined(GetParam()),
              {"-vcodec", "mpeg4", "-qscale", "3", "-acodec", "pcm_s16le"}, output);
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  const double whole = 2 * fixtures::kJoinedPartSeconds;
  EXPECT_NEAR(LastProgress(r.out), whole, 0.5);

  const auto [video_start, video_end] = Span(output, "v:0");
  const auto [audio_start, audio_end] = Span(output, "a:0");
  EXPECT_NEAR(video_end - video_start, whole, 2 * kPicture);
  EXPECT_NEAR(audio_start, video_start, kPicture);
  EXPECT_NEAR(audio_end, video_end, kPicture);

  // The first recording, then the second, sound and picture together.
  const double middle = fixtures::kJoinedPartSeconds;
  for (const auto& [at, part] : {std::pair{1.0, 0}, std::pair{middle - 1.0, 0},
                                 std::pair{middle + 1.0, 1}, std::pair{whole - 1.0, 1}}) {
    EXPECT_NEAR(ToneHz(output, at, 0.5), fixtures::kJoinedTones[part], 30) << at;
    EXPECT_NEAR(Grey(output, at), Luma(fixtures::kJoinedColours[part]), 20) << at;
  }
  // Where they meet, the sound changes with the picture.
  EXPECT_NEAR(ToneHz(output, middle - 0.15, 0.1), fixtures::kJoinedTones[0], 60);
  EXPECT_NEAR(ToneHz(output, middle + 0.05, 0.1), fixtures::kJoinedTones[1], 60);
}

INSTANTIATE_TEST_SUITE_P(Clocks, JoinedRecordings, ::testing::Values("joined.ts", "joined_wrap.ts"),
                         [](const auto& info) {
                           return std::string(info.param) == "joined.ts" ? "an_hour_apart"
                                                                         : "one_wrapping";
                         });

}  // namespace
}  // namespace fp::e2e
