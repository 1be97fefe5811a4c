// The shipped catalogue: its shape, and default choices that land on real
// entries of the lists it gives.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "profiles/catalogue.h"
#include "profiles/choices.h"
#include "profiles/option_lists.h"
#include "profiles/profile_table.h"

namespace fp {
namespace {

const std::string kCatalogue = FP_SOURCE_DIR "/assets/profiles.qel";

std::vector<std::string> Lines() {
  std::ifstream in(kCatalogue);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& p : pieces) text += (text.empty() ? "" : " ") + p;
  return text;
}

// Profiles whose choice row has no size key: audio only.
bool WithoutVideo(int n) {
  const std::optional<TChoiceRow> row = ChoiceRow(n);
  return !row || row->file_defaults[0] < 0;
}

TEST(ProfilesQel, HasAFourLineBlockForEveryNumber) {
  EXPECT_EQ(Lines().size(), 4u * kLastProfile);
}

TEST(ProfilesQel, SizeAndRateLinesAreReadWhole) {
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u * kLastProfile);
  const std::regex size(R"([1-9][0-9]*x[1-9][0-9]*(\([^ ()]+\))?)");
  for (int n = kFirstProfile; n <= kLastProfile; ++n) {
    SCOPED_TRACE("profile " + std::to_string(n));
    const std::string& size_line = lines[4 * n - 3];
    const std::string& rate_line = lines[4 * n - 2];
    const std::vector<std::string> sizes = SplitPieces(size_line);
    const std::vector<std::string> rates = SplitPieces(rate_line);
    // A piece the splitting drops (two spaces, a one-letter tail) is lost.
    if (size_line != "*") {
      EXPECT_EQ(Joined(sizes), size_line);
      for (const std::string& s : sizes) EXPECT_TRUE(std::regex_match(s, size)) << s;
    }
    if (rate_line == "*") continue;
    ASSERT_EQ(rates.size(), 5u) << rate_line;
    EXPECT_EQ(Joined(rates), rate_line);
    for (int k = 0; k < 5; ++k) {
      EXPECT_TRUE(std::regex_match(rates[k], std::regex("[1-9][0-9]*"))) << rates[k];
      if (k > 0) {
        EXPECT_LT(std::stoi(rates[k - 1]), std::stoi(rates[k])) << rate_line;
      }
    }
  }
}

// Audio profiles must come out with "No Video", video profiles with sizes
// and the five rates their quality list reads.
TEST(ProfilesQel, VideoAndAudioProfilesMatchTheirClass) {
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u * kLastProfile);
  for (int n = kFirstProfile; n <= kLastProfile; ++n) {
    if (!ProfileDisplayName(n)) continue;
    SCOPED_TRACE("profile " + std::to_string(n));
    const std::string& option_line = lines[4 * n - 1];
    if (WithoutVideo(n)) {
      EXPECT_EQ(lines[4 * n - 3], "*");
      EXPECT_EQ(lines[4 * n - 2], "*");
      // Ogg, MP3, M4A and WMA files would take the picture along.
      EXPECT_NE((" " + option_line + " ").find(" -vn "), std::string::npos) << option_line;
    } else {
      EXPECT_GE(SplitPieces(lines[4 * n - 3]).size(), 1u);
      EXPECT_EQ(SplitPieces(lines[4 * n - 2]).size(), 5u);
    }
    EXPECT_FALSE(option_line.empty());
  }
}

TEST(ProfilesQel, DefaultSizesLandOnRealSizes) {
  for (int n = kFirstProfile; n <= kLastProfile; ++n) {
    const char* name = ProfileDisplayName(n);
    if (!name || WithoutVideo(n)) continue;
    const TChoiceRow row = *ChoiceRow(n);
    for (bool file_mode : {true, false}) {
      SCOPED_TRACE("profile " + std::to_string(n) + (file_mode ? ", file mode" : ", title mode"));
      TOptionLists lists;
      TVideoRateSlots slots;
      std::string format_opt;
      ApplyCatalogueBlock(n, ProfileExtension(name), file_mode, ReadCatalogueBlock(kCatalogue, n),
                          lists, slots, format_opt);
      const int position = file_mode ? row.file_defaults[0] : row.title_defaults[0];
      ASSERT_TRUE(lists.size.Contains(position)) << lists.size.Count() << " entries";
      const std::string entry = lists.size.entries[position];
      if (IsDiscProfile(n)) {
        EXPECT_EQ(entry, "PAL");
      } else if (IsFormatsProfile(n)) {
        EXPECT_EQ(entry, kOriginalSize);  // today's formats keep the source's size
        EXPECT_TRUE(lists.size.Contains(position - 1));
        EXPECT_EQ(lists.size.entries[position - 1], "3840x2160(4K)");
      } else {
        EXPECT_TRUE(std::regex_match(entry, std::regex(R"(\d+x\d+(\(.*\))?)"))) << entry;
      }
    }
  }
}

}  // namespace
}  // namespace fp
