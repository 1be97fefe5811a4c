// A picture's shape is its display aspect: from a DVD's video description,
// from a file's pixel shape, or its width over its height where pixels are
// square.
#include "sources/display_shape.h"

#include <gtest/gtest.h>

#include "convert/encoder_output.h"

namespace fp {
namespace {

TEST(DisplayShape, ADvdTellsItsShapeInItsVideoDescription) {
  EXPECT_EQ(DvdDisplayAspect("MPEG-2 720x480 NTSC 16:9"), "16:9");
  EXPECT_EQ(DvdDisplayAspect("MPEG-2 720x576 PAL 4:3"), "4:3");
  EXPECT_EQ(DvdDisplayAspect("MPEG-2 720x576 PAL"), "");
  EXPECT_EQ(DvdDisplayAspect(""), "");
}

TEST(DisplayShape, AFilesPixelsGiveItsDisplayAspect) {
  EXPECT_EQ(DisplayAspectOf(720, 480, 32, 27), "16:9");
  EXPECT_EQ(DisplayAspectOf(720, 576, 16, 15), "4:3");
  EXPECT_EQ(DisplayAspectOf(1440, 1080, 4, 3), "16:9");
  EXPECT_EQ(DisplayAspectOf(640, 480, 1, 1), "");  // square pixels
  EXPECT_EQ(DisplayAspectOf(640, 480, 0, 1), "");
}

TEST(DisplayShape, ARowIsShownAtItsDisplayAspectElseItsSize) {
  Toriginalinfo row;
  row.frame_size = "720x480";
  EXPECT_DOUBLE_EQ(DisplayRatio(row), 1.5);
  row.display_aspect = "16:9";
  EXPECT_DOUBLE_EQ(DisplayRatio(row), 16.0 / 9);
  row.display_aspect = "garbled";
  EXPECT_DOUBLE_EQ(DisplayRatio(row), 1.5);
  row.frame_size = "720xabc";
  EXPECT_DOUBLE_EQ(DisplayRatio(row), 0);
}

TEST(DisplayShape, TheProbeTellsAFilesDisplayAspect) {
  TProbeResults results;
  std::string text =
      "Input #0, mpeg:\r\n  Duration: 00:00:22.92, start: 0.2, bitrate: 4000 kb/s\r\n"
      "  Stream #0:1: Video: mpeg2video, yuv420p, 720x480 [SAR 32:27 DAR 16:9], 3800 kb/s, "
      "29.97 fps\r\n  Stream #0:2: Audio: ac3, 48000 Hz, stereo, 192 kb/s\r\n";
  ScanProbeText(text, results);
  EXPECT_EQ(results.probe_size, "720x480");
  EXPECT_EQ(results.probe_display_aspect, "16:9");
  TProbeResults square;
  text = "  Stream #0:0: Video: h264, yuv420p, 640x480, 1000 kb/s, 25 fps\r\n";
  ScanProbeText(text, square);
  EXPECT_EQ(square.probe_size, "640x480");
  EXPECT_EQ(square.probe_display_aspect, "");
}

}  // namespace
}  // namespace fp
