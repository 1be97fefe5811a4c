// DVD source addresses: "vts://NN*start*end*audio*sub*/root".
#include <gtest/gtest.h>

#include "vts/vts.h"

namespace {

struct TGood {
  const char* text;
  vts::TAddress address;
};

void PrintTo(const TGood& c, std::ostream* os) {
  *os << c.text;
}

class VtsAddressGood : public ::testing::TestWithParam<TGood> {};

TEST_P(VtsAddressGood, Parses) {
  const TGood& c = GetParam();
  vts::TAddress a;
  ASSERT_EQ(vts::ParseAddress(c.text, a), "");
  EXPECT_EQ(a.title_set, c.address.title_set);
  EXPECT_EQ(a.runs, c.address.runs);
  EXPECT_EQ(a.audio_id, c.address.audio_id);
  EXPECT_EQ(a.subpicture_id, c.address.subpicture_id);
  EXPECT_EQ(a.root, c.address.root);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, VtsAddressGood,
    ::testing::Values(
        TGood{"vts://01*0*284311*0x80*0*//media/cdrom",
              {1, {{0, 284311}}, 0x80, 0, "/media/cdrom"}},
        TGood{"vts://02*1578*3114*0xC1*0x21*//a/b", {2, {{1578, 3114}}, 0xC1, 0x21, "/a/b"}},
        TGood{"vts://99*7*7*0xa0*0x3f*/relative", {99, {{7, 7}}, 0xA0, 0x3F, "relative"}},
        TGood{"vts://01*0*1*0*0*//disc with spaces/x*y",
              {1, {{0, 1}}, 0, 0, "/disc with spaces/x*y"}},
        TGood{"vts://01*0*2147483647*0x88*0*//d", {1, {{0, 2147483647}}, 0x88, 0, "/d"}},
        // Runs in playing order: back before the first, one sector, then on.
        TGood{"vts://01*9000,0,7,20*9999,4999,7,30*0x80*0*//d",
              {1, {{9000, 9999}, {0, 4999}, {7, 7}, {20, 30}}, 0x80, 0, "/d"}}));

TEST(VtsAddress, WrittenOutReadsBackTheSame) {
  for (const char* text :
       {"vts://01*0*284311*0x80*0*//media/cdrom", "vts://07*500,0*999,99*0xC1*0x21*//a b/x*y"}) {
    vts::TAddress a;
    ASSERT_EQ(vts::ParseAddress(text, a), "");
    EXPECT_EQ(vts::AddressText(a), text);
  }
}

TEST(VtsAddress, RunsThatFollowOnAreJoined) {
  using R = std::vector<vts::TSectorRun>;
  EXPECT_EQ(vts::JoinedRuns(R{{0, 9}, {10, 19}, {20, 29}}), (R{{0, 29}}));
  EXPECT_EQ(vts::JoinedRuns(R{{20, 29}, {0, 9}, {10, 19}}), (R{{20, 29}, {0, 19}}));
  EXPECT_EQ(vts::JoinedRuns(R{{0, 9}, {11, 19}}), (R{{0, 9}, {11, 19}}));
  // A cell played twice is read twice.
  EXPECT_EQ(vts::JoinedRuns(R{{0, 9}, {0, 9}}), (R{{0, 9}, {0, 9}}));
  EXPECT_EQ(vts::RunsText(R{{20, 29}, {0, 19}}), "20,0*29,19");
  EXPECT_EQ(vts::RunsDescription(R{{20, 29}, {0, 19}}), "sectors 20..29, 0..19");
}

struct TBad {
  const char* name;
  const char* text;
  const char* says;  // a piece of the message
};

void PrintTo(const TBad& c, std::ostream* os) {
  *os << c.name;
}

class VtsAddressBad : public ::testing::TestWithParam<TBad> {};

TEST_P(VtsAddressBad, SaysWhatIsWrongInOneLine) {
  const TBad& c = GetParam();
  vts::TAddress a;
  a.root = "untouched";
  std::string error = vts::ParseAddress(c.text, a);
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_EQ(a.root, "untouched") << "a bad address changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, VtsAddressBad,
    ::testing::Values(
        TBad{"not_a_dvd", "file:///x.vob", "vts://"},
        TBad{"missing_fields", "vts://01*0*100*0x80*//x", "too few fields"},
        TBad{"no_fields", "vts://", "too few fields"},
        TBad{"letter_in_start", "vts://01*1a*100*0*0*//x", "start sector \"1a\""},
        TBad{"letter_in_end", "vts://01*0*1O0*0*0*//x", "end sector \"1O0\""},
        TBad{"signed_sector", "vts://01*-5*100*0*0*//x", "start sector \"-5\""},
        TBad{"empty_sector", "vts://01**100*0*0*//x", "start sector \"\""},
        TBad{"sector_too_large", "vts://01*0*2147483648*0*0*//x", "too large"},
        TBad{"end_before_start", "vts://01*10*5*0*0*//x", "end sector 5 comes before"},
        TBad{"second_run_backwards", "vts://01*0,10*5,9*0*0*//x", "end sector 9 comes before"},
        TBad{"more_starts_than_ends", "vts://01*0,10*5*0*0*//x", "2 start sectors but 1 end"},
        TBad{"empty_run", "vts://01*0,*5,6*0*0*//x", "start sector \"\""},
        TBad{"run_list_with_space", "vts://01*0, 10*5,20*0*0*//x", "start sector \" 10\""},
        // A field that holds a line break is quoted without it.
        TBad{"line_break_in_a_field", "vts://01*0*3\n*0*0*//x", "end sector \"3\\x0A\""},
        TBad{"missing_root", "vts://01*0*5*0*0*", "no root folder"},
        TBad{"root_without_slash", "vts://01*0*5*0*0*x", "no root folder"},
        TBad{"empty_root", "vts://01*0*5*0*0*/", "empty root"},
        // What an address made from VIDEO_TS.IFO's name holds.
        TBad{"title_set_of_video_ts", "vts://O_*0*5*0*0*//x", "title set \"O_\""},
        TBad{"title_set_zero", "vts://00*0*5*0*0*//x", "title set \"00\""},
        TBad{"title_set_three_digits", "vts://100*0*5*0*0*//x", "title set \"100\""},
        TBad{"audio_not_hex", "vts://01*0*5*0xG0*0*//x", "audio id \"0xG0\""},
        TBad{"audio_without_0x", "vts://01*0*5*80*0*//x", "audio id \"80\""},
        TBad{"audio_id_of_a_subtitle", "vts://01*0*5*0x20*0*//x", "names no audio"},
        TBad{"subtitle_id_of_audio", "vts://01*0*5*0*0x80*//x", "names no sub-picture"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VtsAddress, StreamIdsAndTheirKinds) {
  EXPECT_EQ(vts::StreamIdText(0xC1), "0xC1");
  EXPECT_EQ(vts::StreamIdText(0x20), "0x20");
  for (int id : {0x80, 0x87, 0x88, 0x8F, 0xA0, 0xA7, 0xC0, 0xDF})
    EXPECT_TRUE(vts::IsAudioStreamId(id));
  for (int id : {0x20, 0x3F, 0x7F, 0x90, 0xA8, 0xBF, 0xE0}) EXPECT_FALSE(vts::IsAudioStreamId(id));
  for (int id : {0x20, 0x3F}) EXPECT_TRUE(vts::IsSubPictureStreamId(id));
  for (int id : {0x1F, 0x40, 0x80}) EXPECT_FALSE(vts::IsSubPictureStreamId(id));
}

}  // namespace
