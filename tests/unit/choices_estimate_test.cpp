// Per-profile choices, the bitrate estimate and the Output Size text.
#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "profiles/catalogue.h"
#include "profiles/choices.h"
#include "profiles/estimate.h"
#include "profiles/profile_table.h"

namespace fp {
namespace {

// A counter combined with the process id gives each call a file name no earlier call or run has
// used. This way RestoreChoices sees nothing stored and falls back to defaults.
std::string FreshIni() {
  static int counter = 0;
  return "pro choices-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".ini";
}

// Builds the lists the way the program does for profile n. "*" marks an audio-only profile and
// gets "*" for its rates too; the slots and option text are dropped.
TOptionLists ListsFor(int n, bool file_mode, const std::string& sizes) {
  TOptionLists lists;
  TVideoRateSlots rate_slots;
  std::string format;
  const char* name = ProfileDisplayName(n);
  const bool audio_only = sizes == "*";
  ApplyCatalogueBlock(n, ProfileExtension(name ? name : ""), file_mode,
                      {sizes, audio_only ? "*" : "100 200 300 400 500", ""}, lists, rate_slots,
                      format);
  return lists;
}

// The order is size, video, audio, channel, matching the vectors the cases expect.
std::vector<int> Selected(const TOptionLists& l) {
  return {l.size.selected, l.video.selected, l.audio.selected, l.channel.selected};
}

const char* kFiveSizes = "176x144 320x240 480x320 640x480 1280x720";

// RestoreChoices reads a fresh ini, so every case shows the defaults for its profile and mode.
TEST(Choices, DefaultsOfEachMode) {
  const struct {
    int n;
    bool file_mode;
    std::vector<int> selected;
  } cases[] = {
      {103, true, {4, 5, 5, 1}},   // fifth size, both source qualities, Stereo
      {103, false, {4, 2, 2, 1}},  // "Normal" twice in the title mode
      {27, true, {0, 2, 2, 1}},
      {118, true, {2, 2, 2, 1}},  // 5 lies outside an ".mp4" size list: the title default
      {4, true, {2, 2, 2, 1}},    // ".mp4": no source entries, 5 falls back to 2 each
      {112, true, {0, 2, 2, 1}},  // disc profiles: PAL, and the disabled lists still hold one
  };
  for (const auto& c : cases) {
    TOptionLists lists = ListsFor(c.n, c.file_mode, kFiveSizes);
    RestoreChoices(c.n, c.file_mode, FreshIni(), lists);
    EXPECT_EQ(Selected(lists), c.selected) << c.n << (c.file_mode ? " file" : " title");
  }
}

// Positions saved for 103 come back after a restore into freshly built lists.
TEST(Choices, SavedPositionsComeBackAndOnlyTheUsedKeysAreWritten) {
  const std::string ini = FreshIni();
  TOptionLists lists = ListsFor(103, true, kFiveSizes);
  lists.size.selected = 1;
  lists.video.selected = 3;
  lists.audio.selected = 0;
  lists.channel.selected = 0;
  SaveChoices(103, ini, lists);
  TOptionLists again = ListsFor(103, true, kFiveSizes);
  RestoreChoices(103, true, ini, again);
  EXPECT_EQ(Selected(again), (std::vector<int>{1, 3, 0, 0}));

  // Audio profile 17 writes only its audio bitrate and channel keys; size and video bitrate stay
  // absent.
  TOptionLists audio = ListsFor(17, true, "*");
  audio.audio.selected = 4;
  SaveChoices(17, ini, audio);
  EXPECT_EQ(GetPrivateProfileString("17", "size", "absent", ini), "absent");
  EXPECT_EQ(GetPrivateProfileString("17", "video bitrate", "absent", ini), "absent");
  EXPECT_EQ(GetPrivateProfileString("17", "audio bitrate", "", ini), "4");
  EXPECT_EQ(GetPrivateProfileString("17", "Channel", "", ini), "1");

  // 33 has a row whose choices are not stored, so saving writes nothing for it.
  SaveChoices(33, ini, audio);
  EXPECT_EQ(GetPrivateProfileString("33", "audio bitrate", "absent", ini), "absent");
  SaveChoices(0, ini, audio);  // before the first profile: nothing
}

// A stored size of 9 is past the two-entry list, "garbage" is not a number and −3 is negative, so
// each falls back to profile 27's defaults.
TEST(Choices, StoredPositionsOutsideAListFallBack) {
  const std::string ini = FreshIni();
  WritePrivateProfileString("27", "size", "9", ini);
  WritePrivateProfileString("27", "video bitrate", "garbage", ini);
  WritePrivateProfileString("27", "Channel", "-3", ini);
  TOptionLists lists = ListsFor(27, true, "320x240 640x480");
  RestoreChoices(27, true, ini, lists);
  EXPECT_EQ(Selected(lists), (std::vector<int>{0, 2, 2, 1}));

  // Profile 103's short list has three entries (two sizes and the source size), so neither 7 nor
  // the title default 4 fits, and the last entry, 2, is chosen.
  WritePrivateProfileString("103", "size", "7", ini);  // title default 4 is outside too
  TOptionLists short_list = ListsFor(103, true, "320x240 640x480");
  RestoreChoices(103, true, ini, short_list);
  EXPECT_EQ(short_list.size.selected, 2);  // the last entry
}

// Fillers 26 and 124, 0 and 132 have no row, while 33 has one that stores nothing.
TEST(Choices, RowsOfTheTable) {
  EXPECT_FALSE(ChoiceRow(26));
  EXPECT_FALSE(ChoiceRow(124));
  EXPECT_FALSE(ChoiceRow(0));
  EXPECT_FALSE(ChoiceRow(132));
  EXPECT_FALSE(ChoiceRow(33)->stored);
  int rows = 0;
  // 120 rows against 116 named profiles means four unnamed numbers in this range still have a row,
  // 33 among them.
  for (int n = 1; n <= 131; ++n) rows += ChoiceRow(n).has_value();
  EXPECT_EQ(rows, 131 - 11);
  // Today's formats, devices and sites: every named one has a row, the
  // feet of their panels none; the audio ones store no size.
  for (int n = kFirstFormatsProfile; n <= kLastProfile; ++n) {
    if (!ProfileDisplayName(n)) {
      EXPECT_FALSE(ChoiceRow(n)) << n;
      continue;
    }
    ASSERT_TRUE(ChoiceRow(n)) << n;
    EXPECT_TRUE(ChoiceRow(n)->stored) << n;
    // Only 140 and 141 have a negative first file default, so they keep no size position.
    EXPECT_EQ(ChoiceRow(n)->file_defaults[0] < 0, n == 140 || n == 141) << n;
  }
}

// Ten sizes plus kOriginalSize make eleven entries, with the source size at index 10.
const char* kFormatsSizes =
    "426x240 640x360 640x480 854x480 720x480(NTSC) 720x576(PAL) 1280x720(720p) "
    "1920x1080(1080p) 2560x1440(1440p) 3840x2160(4K)";

// Today's formats keep the source's size by default and offer five qualities,
// never the source's own bitrates, in both modes and whatever came before.
TEST(Choices, TodaysFormatsDefaultToTheSourceSizeAndFiveQualities) {
  // Starting from 103's lists, which carry source entries, checks that each of these formats sets
  // its own lists whatever the previous profile left.
  for (const bool file_mode : {true, false}) {
    for (const int n : {133, 135, 137, 139, 143}) {
      SCOPED_TRACE(std::to_string(n) + (file_mode ? " file" : " title"));
      TOptionLists lists = ListsFor(103, file_mode, kFiveSizes);  // leaves source entries
      TVideoRateSlots slots;
      std::string format;
      ApplyCatalogueBlock(n, ProfileExtension(ProfileDisplayName(n)), file_mode,
                          {kFormatsSizes, "300 500 800 1200 1800", ""}, lists, slots, format);
      RestoreChoices(n, file_mode, FreshIni(), lists);
      EXPECT_EQ(lists.size.Count(), 11);
      EXPECT_EQ(lists.size.SelectedText(), kOriginalSize);
      EXPECT_EQ(lists.video.Count(), 5);
      EXPECT_EQ(lists.audio.Count(), 5);
      EXPECT_EQ(Selected(lists), (std::vector<int>{10, 2, 2, 1}));
    }
  }
  // Opus has only kNoVideo in its size list and a disabled video list, with the middle of five
  // audio qualities selected.
  TOptionLists opus = ListsFor(140, true, "*");
  RestoreChoices(140, true, FreshIni(), opus);
  EXPECT_EQ(opus.size.entries, std::vector<std::string>{kNoVideo});
  EXPECT_FALSE(opus.video.enabled);
  EXPECT_EQ(opus.audio.Count(), 5);
  EXPECT_EQ(opus.audio.selected, 2);
}

// sq, vq and aq are the positions set in the size, video and audio lists; kbps is the expected
// total of video plus audio.
struct TEstimateCase {
  const char* what;
  int profile;
  const char* sizes;
  int sq, vq, aq;
  bool file_mode;
  Toriginalinfo source;
  int kbps;
};

TEST(BitrateEstimate, Figures) {
  // The source's video rate of 1500 and audio rate of 224 show up in the cases that pick the
  // source's entries, for example 103 with vq 5 gives 1500 + 128.
  const Toriginalinfo src{"/v/a.avi", "720x576", "01:00:00", "1500", "224", ""};
  const TEstimateCase cases[] = {
      {"disc total", 112, "x", 0, 2, 2, true, src, 1393},
      {"svcd", 113, "x", 1, 0, 0, true, src, 1948},
      {"dvd", 114, "x", 0, 0, 0, false, src, 3222},
      {"122 480 Normal", 122, "320x240 640x480 1280x720", 1, 2, 2, true, src, 1598 + 128},
      {"120 remark", 120, "320x240(QVGA) 640x480", 0, 0, 1, true, src, 2498 + 192},
      {"118 factors", 118, "320x240 640x480", 0, 3, 3, true, src, 254 + 64},
      {"mp4 last quality is the source", 118, "320x240 640x480", 0, 4, 4, true, src, 1500 + 32},
      {"source size", 103, "320x240 640x480", 2, 2, 2, true, src, 1918 + 128},
      {"source video", 103, "320x240 640x480", 0, 5, 2, true, src, 1500 + 128},
      {"source audio", 103, "320x240 640x480", 0, 0, 5, true, src, 1500 + 224},
      {"source audio not for mp4", 4, "320x240 640x480", 0, 0, 4, true, src, 1500 + 32},
      {"title mode", 103, "320x240 640x480", 0, 4, 4, false, src, 362 + 32},
      {"3gp narrow band", 8, "176x144 352x288", 0, 2, 0, true, src, 480 + 12},
      {"amr", 71, "*", 0, 0, 4, true, src, 5},
      {"catalogue slot", 27, "320x240", 0, 1, 2, true, src, 400 + 128},
      {"size without x", 102, "PAL NTSC", 0, 0, 2, true, src, 128},
      // Today's formats: H.265, AV1 and VP9 at two thirds of the general rate.
      {"hevc 480 Normal", 133, kFormatsSizes, 2, 2, 2, true, src, 1066 + 128},
      {"av1 1080p Higher", 136, kFormatsSizes, 7, 0, 0, true, src, 4493 + 320},
      {"vp9 source size", 137, kFormatsSizes, 10, 2, 2, true, src, 1279 + 128},
      {"h264 in mkv, general factors", 139, kFormatsSizes, 6, 2, 2, true, src, 2398 + 128},
      {"h264 in mp4, general factors", 143, kFormatsSizes, 6, 2, 2, true, src, 2398 + 128},
      // Today's devices and sites: the catalogue's rates, never the source's.
      {"android slot", 144, "640x360 1280x720(720p)", 1, 0, 0, true, src, 500 + 320},
      {"web upload lower is a slot", 147, "1280x720(720p) 1920x1080(1080p)", 1, 4, 4, true, src,
       100 + 32},
      // Their last qualities are "Lower Quality", not the source's rates.
      {"lower is not the source", 134, kFormatsSizes, 2, 4, 4, true, src, 480 + 32},
      {"opus has no video part", 140, "*", 0, 0, 2, true, src, 128},
      {"opus lower is not the source", 140, "*", 0, 0, 4, true, src, 32},
      // FLAC: lossless at the sample rate the quality picks, Stereo.
      {"flac 48 kHz", 141, "*", 0, 0, 0, true, src, 922},
      {"flac 44.1 kHz", 141, "*", 0, 0, 2, true, src, 847},
      {"flac 22.05 kHz", 141, "*", 0, 0, 4, false, src, 423},
  };
  // Each case builds its lists like ListsFor but keeps the rate slots, which the estimate reads.
  // For example, 27 with vq 1 takes slot 1, which is "400" after the reversal.
  for (const TEstimateCase& c : cases) {
    TOptionLists lists;
    TVideoRateSlots rate_slots;
    std::string format;
    const char* name = ProfileDisplayName(c.profile);
    const std::string extension = ProfileExtension(name);
    const bool audio_only = std::string(c.sizes) == "*";
    ApplyCatalogueBlock(c.profile, extension, c.file_mode,
                        {c.sizes, audio_only ? "*" : "100 200 300 400 500", ""}, lists, rate_slots,
                        format);
    // Positions are set only on lists that are in use: audio-only profiles keep their size list,
    // and disabled video lists keep their default position.
    if (!audio_only) lists.size.selected = c.sq;
    if (lists.video.enabled) lists.video.selected = c.vq;
    lists.audio.selected = c.aq;
    lists.channel.selected = 1;
    // The input holds pointers to lists and rate_slots, so both must outlive the BitrateEstimate
    // call.
    TEstimateInput input{c.profile, extension, c.file_mode, &lists, &rate_slots};
    EXPECT_EQ(BitrateEstimate(input, c.source), c.kbps) << c.what;
  }
}

TEST(BitrateEstimate, AFrameSizeThatIsNotANumberIsAnError) {
  TOptionLists lists;
  TVideoRateSlots rate_slots;
  std::string format;
  ApplyCatalogueBlock(103, ".avi", true, {"320x240 640x480", "1 2 3 4 5", ""}, lists, rate_slots,
                      format);
  lists.size.selected = 2;  // the source's own size
  lists.video.selected = 0;
  lists.audio.selected = 0;
  TEstimateInput input{103, ".avi", true, &lists, &rate_slots};
  // "720xabc" gives a height that is not a number once the source size is picked, and the estimate
  // throws TNumberError.
  Toriginalinfo bad{"", "720xabc", "", "1", "1", ""};
  EXPECT_THROW(BitrateEstimate(input, bad), TNumberError);
}

// The size is kbps × seconds × 125 bytes divided by 1,048,576. For example, 1393 kbps for 3600 s
// is 626,850,000 bytes, shown as 597.81MB, and `point` sets the decimal mark.
TEST(OutputSizeText, MegabytesWithTwoDecimals) {
  const struct {
    int64_t kbps, seconds;
    char point;
    const char* text;
  } cases[] = {
      {1393, 3600, '.', "597.81MB"},
      {1393, 3600, ',', "597,81MB"},
      {0, 100, '.', "0.00MB"},
      {1000, 1, '.', "0.12MB"},
      {3222, 260000, '.', "99864.01MB"},
      {3222, 270000, '.', "1.0370E+005MB"},
      {3222, 700000, '.', "2.6886E+005MB"},  // past what 32 bits hold
  };
  for (const auto& c : cases)
    EXPECT_EQ(OutputSizeText(c.kbps, c.seconds, c.point), c.text) << c.kbps << " " << c.seconds;
}

// A row's size follows its duration text; an unknown length has no size.
TEST(OutputSizeText, AnUnknownDurationGivesAQuestionMark) {
  EXPECT_EQ(OutputSizeText(1393, std::string("01:00:00"), '.'), "597.81MB");
  EXPECT_EQ(OutputSizeText(1393, std::string("00:00:00"), '.'), "0.00MB");
  // The unknown-duration text gives "?" instead of a size, while "00:00:00" gives a size of zero.
  EXPECT_EQ(OutputSizeText(1393, std::string(kUnknownDuration), '.'), "?");
}

}  // namespace
}  // namespace fp
