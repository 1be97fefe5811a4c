// Applying catalogue blocks to the option lists.
#include "profiles/catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "profiles/profile_table.h"

namespace fp {
namespace {

using Entries = std::vector<std::string>;

// The cases expect splitting at each single space, stopping at the first empty piece, so a doubled
// or leading space ends the list. They also expect a one-character piece such as "*" or "7" to end
// it, while "64" is kept and a remark in parentheses stays part of its piece.
TEST(SplitPieces, CutsAtSingleSpacesAndStopsAtAnEmptyPiece) {
  const struct {
    const char* line;
    Entries pieces;
  } cases[] = {
      {"320x240 640x480", {"320x240", "640x480"}},
      {"320x240  640x480", {"320x240"}},
      {" 320x240", {}},
      {"300 500 800 1200 1600", {"300", "500", "800", "1200", "1600"}},
      {"*", {}},
      {"320x240 7", {"320x240"}},
      {"320x240 64", {"320x240", "64"}},
      {"", {}},
      {"640x480(VGA) 1280x720(720p)", {"640x480(VGA)", "1280x720(720p)"}},
  };
  // Streaming the line after the check makes a failing case name its input.
  for (const auto& c : cases) EXPECT_EQ(SplitPieces(c.line), c.pieces) << c.line;
}

// The three outputs that ApplyCatalogueBlock writes into live here across calls, so consecutive
// Apply calls show what one profile's block keeps or removes from what the previous block left.
struct TApplied {
  TOptionLists lists;
  TVideoRateSlots rate_slots;
  std::string format_opt;

  // The option line defaults to " -f avi" so that most tests can pass only the size and rate
  // lines.
  void Apply(int n, bool file_mode, const std::string& size_line, const std::string& rate_line,
             const std::string& option_line = " -f avi") {
    // Filler numbers have no display name, so the null is turned into an empty string before
    // ProfileExtension sees it.
    const char* name = ProfileDisplayName(n);
    ApplyCatalogueBlock(n, ProfileExtension(name ? name : ""), file_mode,
                        {size_line, rate_line, option_line}, lists, rate_slots, format_opt);
  }
};

// A disc profile replaces the size list with the two standards whatever the size line says, and
// disables the other three lists. Its rate line is ignored, so the slots keep their default value,
// but its option line is copied as it stands.
TEST(ApplyCatalogueBlock, DiscProfilesOfferTheTwoStandardsOnly) {
  TApplied a;
  a.Apply(112, true, "352x288 352x240", "1 2 3 4 5", " -whatever");
  EXPECT_EQ(a.lists.size.entries, (Entries{"PAL", "NTSC"}));
  EXPECT_TRUE(a.lists.size.enabled);
  EXPECT_FALSE(a.lists.video.enabled);
  EXPECT_FALSE(a.lists.audio.enabled);
  EXPECT_FALSE(a.lists.channel.enabled);
  EXPECT_EQ(a.rate_slots, TVideoRateSlots{});  // the rate line is not used
  EXPECT_EQ(a.format_opt, " -whatever");
}

// Profile 17's "*" lines give a disabled size list holding only kNoVideo. The video list is left
// ending in kNoVideo with that entry selected, and the "*" lands in slot 0. Applying video profile
// 27 afterwards brings the video list back to five entries.
TEST(ApplyCatalogueBlock, AudioProfilesHaveNoVideoAndTheNextVideoProfileTakesItBack) {
  TApplied a;
  a.Apply(17, true, "*", "*");
  EXPECT_EQ(a.lists.size.entries, Entries{kNoVideo});
  EXPECT_EQ(a.lists.size.selected, 0);
  EXPECT_FALSE(a.lists.size.enabled);
  EXPECT_TRUE(a.lists.video.LastIs(kNoVideo));
  EXPECT_TRUE(a.lists.video.SelectedIsLast());
  EXPECT_FALSE(a.lists.video.enabled);
  EXPECT_EQ(a.rate_slots[0], "*");

  // The rates fill the slots in reverse: "300 500 800 1200 1600" puts "1600" in slot 0 and "300"
  // in slot 4.
  a.Apply(27, true, "320x240 480x320", "300 500 800 1200 1600");
  EXPECT_EQ(a.lists.video.Count(), 5);
  EXPECT_TRUE(a.lists.size.enabled);
  EXPECT_TRUE(a.lists.video.enabled);
  EXPECT_EQ(a.rate_slots, (TVideoRateSlots{"1600", "1200", "800", "500", "300"}));
}

// Profile 103 in file mode appends the source's size, video and audio entries. Each later case
// checks whether a profile of another kind removes them or keeps them.
TEST(ApplyCatalogueBlock, SourceQualityEntriesComeAndGoWithTheProfileClass) {
  const Entries sizes = {"176x144", "320x240", "640x480", "720x480", "1280x720"};
  TApplied a;
  a.Apply(103, true, "176x144 320x240 640x480 720x480 1280x720", "1 2 3 4 5");
  // The expected list is the five catalogue sizes followed by kOriginalSize as a sixth entry.
  Entries with_original = sizes;
  with_original.push_back(kOriginalSize);
  EXPECT_EQ(a.lists.size.entries, with_original);
  EXPECT_TRUE(a.lists.video.LastIs(kOriginalVideo));
  EXPECT_TRUE(a.lists.audio.LastIs(kOriginalAudio));

  a.Apply(118, true, "176x144 320x240 640x480 720x480 1280x720", "1 2 3 4 5");
  EXPECT_EQ(a.lists.size.entries, sizes);  // ".mp4": no source size either
  EXPECT_EQ(a.lists.video.Count(), 5);
  EXPECT_EQ(a.lists.audio.Count(), 5);

  a.Apply(123, true, "320x240 640x480", "1 2 3 4 5");  // ".MP4" is not ".mp4"
  EXPECT_TRUE(a.lists.video.LastIs(kOriginalVideo));
  EXPECT_TRUE(a.lists.audio.LastIs(kOriginalAudio));

  a.Apply(27, true, "320x240 640x480", "1 2 3 4 5");  // a catalogue-rate profile
  EXPECT_EQ(a.lists.video.Count(), 5);
  EXPECT_EQ(a.lists.audio.Count(), 5);

  // Profile 103 restores the source entries first, so the next call shows that the disc profile
  // itself removes them, even with lines like "x" that are not read as sizes.
  a.Apply(103, true, "320x240 640x480", "1 2 3 4 5");
  a.Apply(112, true, "x", "x");  // a disc profile drops them too
  EXPECT_EQ(a.lists.video.Count(), 5);
  EXPECT_EQ(a.lists.audio.Count(), 5);

  // A separate TApplied in title mode still gets the source size appended, but no source bitrate,
  // so video stays at five entries.
  TApplied title;
  title.Apply(103, false, "320x240 640x480", "1 2 3 4 5");
  EXPECT_EQ(title.lists.video.Count(), 5);
  EXPECT_TRUE(title.lists.size.LastIs(kOriginalSize));
}

// MP4 H.264 is one of today's formats: the source's size, no source
// bitrates. Today's devices and sites are held to their rates like the
// classic devices: no source size, no source quality.
TEST(ApplyCatalogueBlock, TodaysProfilesTakeTheirClass) {
  TApplied a;
  a.Apply(103, true, "320x240 640x480", "1 2 3 4 5");
  // After 103 left source entries, 143 keeps the source size after its own sizes but drops the
  // source bitrates. A size with a remark such as "(720p)" stays one entry.
  a.Apply(143, true, "640x360 1280x720(720p)", "1 2 3 4 5");
  EXPECT_EQ(a.lists.size.entries, (Entries{"640x360", "1280x720(720p)", kOriginalSize}));
  EXPECT_EQ(a.lists.video.Count(), 5);
  EXPECT_EQ(a.lists.audio.Count(), 5);
  // Each profile in the loop starts from 103's lists again, so every one must remove the source
  // entries itself; all of them take their five rates into the slots in reverse.
  for (const int n : {144, 145, 147, 148, 149}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(IsCatalogueRateProfile(n));
    EXPECT_FALSE(IsEstimatedRateProfile(n));
    EXPECT_FALSE(IsFormatsProfile(n));
    a.Apply(103, true, "320x240 640x480", "1 2 3 4 5");
    a.Apply(n, true, "1280x720(720p) 1920x1080(1080p)", "4000 5000 6000 7000 8000");
    EXPECT_EQ(a.lists.size.entries, (Entries{"1280x720(720p)", "1920x1080(1080p)"}));
    EXPECT_EQ(a.lists.video.Count(), 5);
    EXPECT_EQ(a.lists.audio.Count(), 5);
    EXPECT_EQ(a.rate_slots, (TVideoRateSlots{"8000", "7000", "6000", "5000", "4000"}));
  }
  // 143 is the only profile here that counts as a format with an estimated rate, which is why it
  // keeps the source size.
  EXPECT_TRUE(IsFormatsProfile(143));
  EXPECT_TRUE(IsEstimatedRateProfile(143));
}

// Only the first five rate pieces are used. "100 … 700" fills slot 0 with "500" down to slot 4
// with "100", and 600 and 700 are dropped.
TEST(ApplyCatalogueBlock, RateSlots) {
  TApplied a;
  a.Apply(27, true, "320x240", "100 200 300 400 500 600 700");
  EXPECT_EQ(a.rate_slots, (TVideoRateSlots{"500", "400", "300", "200", "100"}));
  // Two pieces fill only the last two slots: "900" goes to slot 4 and "950" to slot 3, while slots
  // 0 to 2 keep "500", "400", "300".
  a.Apply(28, true, "320x240", "900 950");  // fewer pieces keep older rate_slots
  EXPECT_EQ(a.rate_slots, (TVideoRateSlots{"500", "400", "300", "950", "900"}));
  a.Apply(29, true, "320x240 640x480", "*");  // "*" with two sizes changes nothing
  EXPECT_EQ(a.rate_slots, (TVideoRateSlots{"500", "400", "300", "950", "900"}));
}

// 26 is a filler with no display name, so its extension is empty, yet its block still sets the
// option line and the rate slots.
TEST(ApplyCatalogueBlock, ANumberWithoutANameStillReadsItsBlock) {
  TApplied a;
  a.Apply(26, true, "320x240", "10 20 30 40 50", " -f avi");
  EXPECT_EQ(a.format_opt, " -f avi");
  EXPECT_EQ(a.rate_slots[0], "50");
}

class CatalogueFileTest : public ::testing::Test {
 protected:
  // Each call overwrites profiles.qel with blocks 1 to `blocks` only.
  std::string Write(int blocks) {
    const std::string path = dir_.path().toStdString() + "/profiles.qel";
    std::ofstream file(path);
    for (int n = 1; n <= blocks; ++n)
      file << "label " << n << "\r\n"
           << n << "x" << n << "\r\n"
           << "1 2 3 4 " << n << "\r\n"
           << " -opt " << n << "\r\n";
    return path;
  }
  QTemporaryDir dir_;
};

// The lines come back without their CR, and block 112 holds "112x112" and " -opt 112".
TEST_F(CatalogueFileTest, ReadsTheBlockOfItsNumber) {
  const std::string path = Write(kLastProfile);
  const TCatalogueBlock block = ReadCatalogueBlock(path, 112);
  EXPECT_EQ(block.size_line, "112x112");
  EXPECT_EQ(block.rate_line, "1 2 3 4 112");
  EXPECT_EQ(block.option_line, " -opt 112");
  // Number 0 lies before the first block, and the result holds no size line rather than throwing.
  EXPECT_FALSE(ReadCatalogueBlock(path, 0).size_line);
}

// A catalogue cut short is refused whole, wherever the cut falls, and the
// refusal names the last profile that came through.
TEST_F(CatalogueFileTest, ACutFileIsDamagedNamingTheLastCompleteProfile) {
  // The file is read in binary so the CR bytes stay and the offsets computed below match the bytes
  // written back.
  std::string whole;
  {
    const std::string path = Write(kLastProfile);
    std::ifstream file(path, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(file), {});
  }
  // The place just after the text of line `line` (from 1), before its line end.
  const auto end_of_line = [&](int line) {
    size_t at = 0;
    // Each step moves past the next LF to the start of the following line. The CRLF search then
    // finds where that line's text ends, for example offset 7 for "label 1".
    for (int k = 1; k < line; ++k) at = whole.find('\n', at) + 1;
    return whole.find("\r\n", at);
  };
  const struct {
    const char* name;
    size_t keep;  // bytes kept
    const char* expected;
  } cases[] = {
      // " -opt 57" cut after its space still reads as an option line.
      {"inside an option line", end_of_line(4 * 57) - 2,
       "ends inside the block of profile 57; the last complete profile is 56 "
       "(PSP-PSP MPEG-4 Video(*.mp4))"},
      {"between CR and LF", end_of_line(4 * 30) + 1,
       "ends inside the block of profile 30; the last complete profile is 29 "
       "(iPod(480×320)MPEG-4 Codec(*.mp4))"},
      {"before the last line end", whole.size() - 2,
       "ends inside the block of profile 150; the last complete profile is 149 "
       "(Short Video Vertical 1080×1920 H.264(*.mp4))"},
      {"after a filler", end_of_line(4 * 26) + 2,
       "ends after 26 of the 150 profiles; the last complete profile is 26."},
      {"at a block's end", end_of_line(4 * 100) + 2,
       "ends after 100 of the 150 profiles; the last complete profile is 100 "
       "(SWF - SWF Format(*.swf))"},
      {"among today's formats", end_of_line(4 * 135) + 2,
       "ends after 135 of the 150 profiles; the last complete profile is 135 "
       "(MP4 - AV1 Video, AAC(*.mp4))"},
      {"inside the first profile after the first 131", end_of_line(4 * 131 + 1) + 2,
       "ends inside the block of profile 132; the last complete profile is 131 "
       "(MKV - WMV Movie(*.mkv))"},
      {"among today's devices", end_of_line(4 * 145) + 2,
       "ends after 145 of the 150 profiles; the last complete profile is 145 "
       "(Android Phone 1080p H.264 Video(*.mp4))"},
      {"inside the first line", 3, "ends inside the block of profile 1; no profile is complete"},
  };
  const std::string path = dir_.path().toStdString() + "/profiles.qel";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the file with only the first `keep` bytes of the whole catalogue.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, c.keep);
    for (const int n : {1, kLastProfile}) {  // before the cut and after it
      try {
        ReadCatalogueBlock(path, n);
        ADD_FAILURE() << "no error";
      } catch (const TCatalogueError& error) {
        const std::string text = error.what();
        // The message has to name the quoted path and say that the file is damaged, as well as
        // placing the cut.
        EXPECT_NE(text.find("\"" + path + "\" is damaged"), std::string::npos) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
      }
    }
  }
  // Text after the final block is not damage: profile 150 still reads its own option line.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << whole << "more\n";
  EXPECT_EQ(ReadCatalogueBlock(path, kLastProfile).option_line, " -opt 150");
}

// A whole catalogue of an earlier version, which ends after profile 131,
// still serves its profiles; the later ones it lacks are told, not taken
// from a block that is not there. Cut short, it is damaged as before.
TEST_F(CatalogueFileTest, AnEarlierWholeCatalogueServesItsProfilesAndTellsTheLaterOnes) {
  // A catalogue that ends cleanly after block 131 is not damaged. Numbers it holds are served, and
  // 133 is refused with the count the file holds and the name of the profile asked for.
  const std::string path = Write(kLastClassicProfile);
  EXPECT_EQ(ReadCatalogueBlock(path, 1).option_line, " -opt 1");
  EXPECT_EQ(ReadCatalogueBlock(path, 131).option_line, " -opt 131");
  try {
    ReadCatalogueBlock(path, 133);
    ADD_FAILURE() << "no error";
  } catch (const TCatalogueError& error) {
    EXPECT_NE(std::string(error.what()).find(
                  "is of an earlier version: it holds the 131 first profiles and not 133 "
                  "(MP4 - H.265 (HEVC) Video, AAC(*.mp4))"),
              std::string::npos)
        << error.what();
  }
  std::string whole;
  {
    std::ifstream file(path, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(file), {});
  }
  // Removing the final CRLF turns the same catalogue into a damaged one, and profile 1 is refused
  // too.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 2);
  try {
    ReadCatalogueBlock(path, 1);
    ADD_FAILURE() << "no error";
  } catch (const TCatalogueError& error) {
    EXPECT_NE(std::string(error.what()).find("ends inside the block of profile 131"),
              std::string::npos)
        << error.what();
  }
}

// The formats' first edition ended after profile 141: it still serves what
// it holds, and tells MP4 H.264 and today's devices apart.
TEST_F(CatalogueFileTest, TheFormatsFirstCatalogueServesItsProfilesAndTellsTheLaterOnes) {
  // A catalogue ending after block 141 serves 141, and reports both 143 and 147 as missing rather
  // than damaged.
  const std::string path = Write(kLastFirstFormatsProfile);
  EXPECT_EQ(ReadCatalogueBlock(path, 141).option_line, " -opt 141");
  for (const int n : {143, 147}) {
    try {
      ReadCatalogueBlock(path, n);
      ADD_FAILURE() << "no error for " << n;
    } catch (const TCatalogueError& error) {
      EXPECT_NE(std::string(error.what()).find("it holds the 141 first profiles and not " +
                                               std::to_string(n) + " ("),
                std::string::npos)
          << error.what();
    }
  }
}

// A missing file is refused with a message that contains its name.
TEST_F(CatalogueFileTest, AMissingFileIsAnError) {
  try {
    ReadCatalogueBlock(dir_.path().toStdString() + "/none.qel", 1);
    FAIL();
  } catch (const TCatalogueError& error) {
    EXPECT_NE(std::string(error.what()).find("none.qel"), std::string::npos);
  }
}

// Damage anywhere in the file is an error that names the file and the line.
TEST_F(CatalogueFileTest, ADamagedFileIsAnErrorNamingTheFirstBadLine) {
  const struct {
    const char* name;
    std::string content;  // written after two good blocks
    const char* expected;
  } cases[] = {
      {"random bytes", std::string("\x8f\x01\xfe\x00zz\n", 6), "line 9: it is not text"},
      {"bad size", "label\n320x240 big\n1 2 3 4 5\n-o\n", "line 10: \"big\" is not a frame size"},
      {"bad rate", "label\n320x240\n100 fast 300\n-o\n", "line 11: \"fast\" is not a bitrate"},
      {"bad size remark", "label\n320x240(NTSC\n*\n-o\n", "line 10:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(2);
    std::ofstream(path, std::ios::app | std::ios::binary) << c.content;
    try {
      ReadCatalogueBlock(path, 1);  // the damage lies after the block asked for
      ADD_FAILURE() << "no error";
    } catch (const TCatalogueError& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find(path), std::string::npos) << text;
      EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
  }
}

// An empty file, a folder and a FIFO with the catalogue's extension must each throw
// TCatalogueError rather than yield a block.
TEST_F(CatalogueFileTest, AnEmptyFileAFolderAndAFifoAreErrors) {
  const std::string base = dir_.path().toStdString();
  std::ofstream(base + "/empty.qel");
  std::filesystem::create_directory(base + "/folder.qel");
  ASSERT_EQ(mkfifo((base + "/fifo.qel").c_str(), 0600), 0);
  for (const char* name : {"empty.qel", "folder.qel", "fifo.qel"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ReadCatalogueBlock(base + "/" + name, 1), TCatalogueError);
  }
}

// Named numbers give their display name; fillers, 0, 132 and anything past kLastProfile give null.
TEST(ProfileTable, NamesExtensionsAndFillers) {
  EXPECT_STREQ(ProfileDisplayName(2), "AVI-DivX Movie(*.avi)");
  EXPECT_STREQ(ProfileDisplayName(16), "AC3-Dolby Dingtal AC-3(*.ac3)");
  EXPECT_STREQ(ProfileDisplayName(27), "iPod(320×240)MPEG-4 Codec(*.mp4)");
  EXPECT_STREQ(ProfileDisplayName(131), "MKV - WMV Movie(*.mkv)");
  for (int filler : {26, 33, 40, 45, 52, 59, 67, 74, 82, 90, 98, 101, 109, 117, 124})
    EXPECT_EQ(ProfileDisplayName(filler), nullptr) << filler;
  EXPECT_EQ(ProfileDisplayName(0), nullptr);
  EXPECT_EQ(ProfileDisplayName(132), nullptr);  // the MKV sub-panel's foot
  EXPECT_EQ(ProfileDisplayName(kLastProfile + 1), nullptr);
  // Of 1 to 131, the fifteen fillers listed above leave 131 − 15 = 116 named profiles.
  int named = 0;
  for (int n = 1; n <= 131; ++n) named += ProfileDisplayName(n) != nullptr;
  EXPECT_EQ(named, 116);
  // From the first formats profile to the last, only 142, 146 and 150 have no name.
  for (int n = kFirstFormatsProfile; n <= kLastProfile; ++n) {
    const bool filler = n == 142 || n == 146 || n == 150;  // the feet of the new panels
    EXPECT_EQ(ProfileDisplayName(n) == nullptr, filler) << n;
  }
  EXPECT_EQ(ProfileExtension(ProfileDisplayName(143)), ".mp4");
  for (int n = kFirstTodayDeviceProfile; n <= kLastProfile; ++n)
    if (const char* name = ProfileDisplayName(n)) {
      EXPECT_EQ(ProfileExtension(name), ".mp4") << name;
    }
  EXPECT_EQ(ProfileExtension(ProfileDisplayName(137)), ".webm");
  EXPECT_EQ(ProfileExtension(ProfileDisplayName(140)), ".opus");
  EXPECT_EQ(ProfileExtension(ProfileDisplayName(141)), ".flac");
  // The extension is taken from the name's "(*.ext)" part with its case kept, so 53 gives ".MP4".
  // A name without a star gives an empty string.
  EXPECT_EQ(ProfileExtension("AVI-DivX Movie(*.avi)"), ".avi");
  EXPECT_EQ(ProfileExtension(ProfileDisplayName(53)), ".MP4");
  EXPECT_EQ(ProfileExtension(ProfileDisplayName(114)), ".vob");
  EXPECT_EQ(ProfileExtension("no star"), "");
}

}  // namespace
}  // namespace fp
