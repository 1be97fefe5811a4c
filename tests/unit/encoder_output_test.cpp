/*
 * Unit tests pin down the helpers that read an encoder's console text. Clock and seconds fields
 * become numbers or listed text, while ValueBeforeKbps and FrameSize pick values off one banner
 * line. ScanJobText and ScanProbeText consume a pending buffer at CR, LF or CR LF ends and leave
 * any unterminated remainder in it for the next read. Each case table streams its input on
 * failure, so the failing row is named.
 */
#include "convert/encoder_output.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

// Hours take two or more digits; "01:02:03" gives 3600 + 120 + 3 = 3723, and "1193:02:47" gives
// 4294800 + 120 + 47 = 4294967. A one-digit hour, missing hours, a non-digit or six hour digits
// give 0, and a trailing fraction is ignored.
TEST(HmsToSeconds, ReadsTwoDigitPiecesAndHoursOfTwoDigitsOrMore) {
  const struct {
    const char* text;
    int seconds;
  } cases[] = {
      {"01:02:03", 3723},
      {"00:00:45", 45},
      {"99:59:59", 359999},
      {"1:02:03", 0},
      {"", 0},
      {"ab:cd:ef", 0},
      {"00:00:1", 1},
      {"00:01", 0},
      {"01:02:03.50", 3723},
      {"N/A, sta", 0},
      {"100:00:00", 360000},
      {"1193:02:47", 4294967},
      {"99999:00:00", 359996400},
      {"123456:00:00", 0},  // past an int of seconds
      {"100:0x:00", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HmsToSeconds(c.text), c.seconds) << c.text;
}

// Only the digits between the first "time=" and a "." before "bitrate=" count, so a missing
// bitrate, a bitrate first, a whole number or a clock gives 0. 100000 passes, 100001 gives 0, and
// a sign is kept.
TEST(ParseProgressSeconds, TakesWholeSecondsOfTheFirstTimeField) {
  const struct {
    const char* text;
    int64_t seconds;
  } cases[] = {
      {"time=123.45 bitrate=", 123},
      {"frame=10 time=7.04 bitrate= 800.0kbits/s\r", 7},
      {"time=0.50 bitrate=", 0},
      {"time=100000.00 bitrate=", 100000},
      {"time=100001.00 bitrate=", 0},
      {"time=123.45 size=1kB", 0},          // no bitrate anywhere
      {"bitrate=1 time=12.00", 0},          // bitrate before time
      {"time=12 bitrate=800.0kbits/s", 0},  // no "." before bitrate
      {"time=00:00:12.00 bitrate=", 0},     // clock form is not seconds
      {"time=abc.00 bitrate=", 0},
      {"time=-5.00 bitrate=", -5},
      {"time=5.00 bitrate=\rtime=9.00 bitrate=", 5},  // the first field wins
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseProgressSeconds(c.text), c.seconds) << c.text;
}

// The key must sit on a line already closed by a CR; the value is the text before " kb/s", back to
// the nearest space.
TEST(ValueBeforeKbps, ReadsTheNumberOfTheFirstCrLineWithTheKey) {
  const std::string banner =
      "Input #0, mov:\r\n"
      "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1234 kb/s\r\n"
      "    Stream #0:0: Video: h264, yuv420p, 640x480, 1100 kb/s, 25 fps\r\n"
      "    Stream #0:1: Audio: aac, 44100 Hz, stereo, 128 kb/s\r\n";
  EXPECT_EQ(ValueBeforeKbps(banner, "bitrate:"), "1234");
  EXPECT_EQ(ValueBeforeKbps(banner, "Video:"), "1100");
  EXPECT_EQ(ValueBeforeKbps(banner, "Audio:"), "128");
  EXPECT_EQ(ValueBeforeKbps(banner, "Subtitle:"), "");
  // A line without a CR does not count yet.
  EXPECT_EQ(ValueBeforeKbps("Audio: aac, 64 kb/s", "Audio:"), "");
  EXPECT_EQ(ValueBeforeKbps("bitrate: N/A\r\n", "bitrate:"), "");
  // No space within ten characters: the ten characters before the unit.
  EXPECT_EQ(ValueBeforeKbps("Video: ,123456789012 kb/s\r", "Video:"), "3456789012");
  // With no space, the cut reaches back over the key, so "Video:12" comes back whole.
  EXPECT_EQ(ValueBeforeKbps("Video:12 kb/s\r", "Video:"), "Video:12");
}

// Only a CR-closed line counts, and the size is the space-bounded token after "Video:"; a line
// without one gives an empty string.
TEST(FrameSize, FindsTheSizeAfterVideo) {
  const struct {
    const char* text;
    const char* size;
  } cases[] = {
      {"Stream #0:0: Video: h264, yuv420p, 640x480, 1100 kb/s\r\n", "640x480"},
      {"Stream #0:0: Video: mpeg4, yuv420p, 1920x1080 [SAR 1:1]\r", "1920x1080"},
      {"Stream #0:0: Video: h264, yuv420p, 640x480\r", "640x480"},
      {"Stream #0:0: Audio: mp3, 44100 Hz\r", ""},
      {"Stream #0:0: Video: h264, 640x480", ""},  // no CR yet
      {"Stream #0:0: Video: rawvideo, pal8\r", ""},
      {"Video:640x480\r", "Video:640x480"},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameSize(c.text), c.size) << c.text;
}

TEST(ScanJobText, EveryLineEndAppliesTheFirstTimeOfThePendingText) {
  std::deque<std::string> tail;
  std::vector<int64_t> seen;
  auto record = [&](int64_t s) { seen.push_back(s); };

  std::string pending = "time=3.00 bitrate=1\rtime=4.00 bitrate=1\rtime=5.";
  ScanJobText(pending, record, tail, 5);
  // At each CR the pending text is still parsed from its start, so its first time field, 3, is
  // reported twice.
  EXPECT_EQ(seen, (std::vector<int64_t>{3, 3}));
  EXPECT_EQ(pending, "time=5.");  // the unterminated line waits for the next read

  pending += "00 bitrate=1\r\n";
  seen.clear();
  ScanJobText(pending, record, tail, 5);
  EXPECT_EQ(seen, (std::vector<int64_t>{5}));  // CR LF is one line end
  EXPECT_EQ(pending, "");
  // Progress lines never enter the tail.
  EXPECT_TRUE(tail.empty());
}

TEST(ScanJobText, KeepsTheLastOtherLines) {
  std::deque<std::string> tail;
  std::string pending = "a\r\nb\nc\r\rtime=1.00 bitrate=2\rd\r\n";
  ScanJobText(
      pending, [](int64_t) {}, tail, 3);
  // The empty line of "\r\r" is dropped, and of a, b, c, d only the last three are kept, oldest
  // first.
  EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.end()),
            (std::vector<std::string>{"b", "c", "d"}));
}

TEST(ScanProbeText, ReadsTheBanner) {
  TProbeResults r;
  std::string pending =
      "Input #0, mov:\r\n  Duration: 01:02:03.45, start: 0.000000, bitrate: 900 kb/s\r\n"
      "    Stream #0:0: Video: h264, yuv420p, 320x240, 700 kb/s, 25 fps\r\n"
      "    Stream #0:1: Audio: aac, 44100 Hz, stereo, 96 kb/s\r\n"
      "At least one output file must be specified\r\n";
  // The closing error line fills no field, and every terminated line is consumed.
  ScanProbeText(pending, r);
  EXPECT_EQ(r.probe_duration, "01:02:03");
  EXPECT_EQ(r.probe_total_kbps, "900");
  EXPECT_EQ(r.probe_video_kbps, "700");
  EXPECT_EQ(r.probe_audio_kbps, "96");
  EXPECT_EQ(r.probe_size, "320x240");
  EXPECT_EQ(pending, "");
}

// The duration after "Duration: " to the second, however many hours; a clip
// under a second lasts one, so that it is not taken for one of unknown
// length; a text that is no duration stays one (its first 8 characters).
TEST(ProbeDurationText, ReadsHoursOfAnyLengthAndTimesUnderASecond) {
  // "00:00:00.00" stays zero, "00:00:00.04" rounds up to one second, and "00:00:05.99" is cut to
  // 5, not rounded.
  const struct {
    const char* text;
    const char* listed;
  } cases[] = {
      {"01:02:03.45, start: 0.000000", "01:02:03"},
      {"00:00:00.50, start: 0.000000", "00:00:01"},
      {"00:00:00.04", "00:00:01"},
      {"00:00:00.00, start: 0.000000", "00:00:00"},
      {"00:00:05.99", "00:00:05"},
      {"100:00:00.00, start: 0.000000", "100:00:00"},
      {"1193:02:47.30, start: 0.000000", "1193:02:47"},
      {"00:00:12", "00:00:12"},
      {"N/A, start: 0.000000, bitrate: N/A", "N/A, sta"},
      {"1:02:03.00, start", "1:02:03."},
      {"00:0", "00:0"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProbeDurationText(c.text), c.listed) << c.text;
}

TEST(ScanProbeText, ReadsDurationsOfAHundredHoursAndMore) {
  TProbeResults r;
  std::string pending =
      "Input #0, matroska,webm:\r\n  Duration: 100:00:00.00, start: 0.000000, bitrate: 1 kb/s\r\n";
  ScanProbeText(pending, r);
  EXPECT_EQ(r.probe_duration, "100:00:00");
  // The listed text reads back as 100 × 3600 = 360000 seconds.
  EXPECT_EQ(HmsToSeconds(r.probe_duration), 360000);
}

TEST(ScanProbeText, ALaterReadWithoutVideoClearsTheVideoResults) {
  TProbeResults r;
  std::string pending =
      "  Duration: 00:00:10.00, start: 0.0, bitrate: 900 kb/s\r\n"
      "    Stream #0:0: Video: h264, yuv420p, 320x240, 700 kb/s\r\n";
  ScanProbeText(pending, r);
  EXPECT_EQ(r.probe_size, "320x240");
  pending = "    Stream #0:1: Audio: aac, 44100 Hz, stereo, 96 kb/s\r\n";
  ScanProbeText(pending, r);
  EXPECT_EQ(r.probe_duration, "00:00:10");  // kept: the later text has no Duration
  // The video rate, size and overall rate are reset by a read that lacks them.
  EXPECT_EQ(r.probe_video_kbps, "");
  EXPECT_EQ(r.probe_size, "");
  EXPECT_EQ(r.probe_total_kbps, "");
  EXPECT_EQ(r.probe_audio_kbps, "96");
}

}  // namespace
}  // namespace fp
