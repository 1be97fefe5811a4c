// The batch front's command line: what converts, what lists, what opens the
// window, and what is refused with the usage text.
#include "batch/batch_arguments.h"

#include <gtest/gtest.h>

#include "batch/batch_choices.h"
#include "batch/batch_progress.h"

namespace fp {
namespace {

using Args = std::vector<std::string>;

struct TCase {
  const char* what;
  Args args;
  bool file_edition;
  TBatchAction action;
  const char* error;  // a part of the error text, for Bad
};

void PrintTo(const TCase& c, std::ostream* os) {
  *os << c.what;
}

class BatchArgumentsTest : public testing::TestWithParam<TCase> {};

TEST_P(BatchArgumentsTest, GivesTheActionOrWhyNot) {
  const TCase& c = GetParam();
  const TBatchRequest request = ParseBatchArguments(c.args, c.file_edition);
  EXPECT_EQ(request.action, c.action) << c.what << ": " << request.error;
  if (c.action == TBatchAction::Bad) {
    EXPECT_NE(request.error.find(c.error), std::string::npos) << c.what << ": " << request.error;
  }
}

const TCase kCases[] = {
    {"paths alone open the window", {"a.mp4", "b.mkv"}, true, TBatchAction::Window, ""},
    {"nothing opens the window", {}, true, TBatchAction::Window, ""},
    {"a batch option without its word",
     {"--profile", "2", "a.mp4"},
     true,
     TBatchAction::Bad,
     "--profile is an option of --convert"},
    {"good conversion", {"--convert", "--profile", "2", "a.mp4"}, true, TBatchAction::Convert, ""},
    {"no resume without its word",
     {"--no-resume", "a.mp4"},
     true,
     TBatchAction::Bad,
     "--no-resume is an option of --convert"},
    {"values after =",
     {"--convert", "--profile=2", "--size=320x240", "a.mp4"},
     true,
     TBatchAction::Convert,
     ""},
    {"help wins", {"--convert", "--help"}, true, TBatchAction::Help, ""},
    {"short help", {"-h"}, false, TBatchAction::Help, ""},
    {"list", {"--list-profiles"}, true, TBatchAction::ListProfiles, ""},
    {"list with a file", {"--list-profiles", "a.mp4"}, true, TBatchAction::Bad, "takes nothing"},
    {"list and convert",
     {"--list-profiles", "--convert", "--profile", "2", "a"},
     true,
     TBatchAction::Bad,
     "go alone"},
    {"unknown option",
     {"--convert", "--profile", "2", "--fast", "a.mp4"},
     true,
     TBatchAction::Bad,
     "unknown option --fast"},
    {"missing value at the end",
     {"--convert", "a.mp4", "--profile"},
     true,
     TBatchAction::Bad,
     "--profile needs a value"},
    {"an option where a value goes",
     {"--convert", "--output", "--profile", "2", "a"},
     true,
     TBatchAction::Bad,
     "--output needs a value"},
    {"empty value",
     {"--convert", "--profile=", "a.mp4"},
     true,
     TBatchAction::Bad,
     "--profile needs a value"},
    {"no profile", {"--convert", "a.mp4"}, true, TBatchAction::Bad, "needs --profile"},
    {"profile 0",
     {"--convert", "--profile", "0", "a"},
     true,
     TBatchAction::Bad,
     "not a profile number"},
    {"profile 132",
     {"--convert", "--profile", "132", "a"},
     true,
     TBatchAction::Bad,
     "not a profile number"},
    {"profile not a number",
     {"--convert", "--profile", "2x", "a"},
     true,
     TBatchAction::Bad,
     "not a profile number"},
    {"no files", {"--convert", "--profile", "2"}, true, TBatchAction::Bad, "needs the files"},
    {"no disc", {"--convert", "--profile", "2"}, false, TBatchAction::Bad, "needs a DVD"},
    {"a mistyped batch word is no path",
     {"--convrt", "a.mp4"},
     true,
     TBatchAction::Bad,
     "unknown option --convrt"},
    {"a dash word is no path for the window",
     {"-name.mp4"},
     false,
     TBatchAction::Bad,
     "unknown option -name.mp4"},
    {"a dash word after -- opens the window", {"--", "-name.mp4"}, true, TBatchAction::Window, ""},
    {"a file named like an option after --",
     {"--convert", "--profile", "2", "--", "--size"},
     true,
     TBatchAction::Convert,
     ""},
    {"titles in the file edition",
     {"--convert", "--profile", "2", "--all-titles", "a"},
     true,
     TBatchAction::Bad,
     "DVD edition"},
    {"shape flags",
     {"--convert", "--profile", "2", "--keep-shape", "--stretch", "a"},
     true,
     TBatchAction::Convert,
     ""},
    {"a shape flag without its word",
     {"--keep-shape", "a.mp4"},
     true,
     TBatchAction::Bad,
     "--keep-shape is an option of --convert"},
    {"title K",
     {"--convert", "--profile", "2", "--title", "3", "/dvd"},
     false,
     TBatchAction::Convert,
     ""},
    {"title 0",
     {"--convert", "--profile", "2", "--title", "0", "/dvd"},
     false,
     TBatchAction::Bad,
     "not a title number"},
    {"title and all titles",
     {"--convert", "--profile", "2", "--title", "1", "--all-titles", "/d"},
     false,
     TBatchAction::Bad,
     "go alone"},
    {"chapters and tracks",
     {"--convert", "--profile", "2", "--chapter", "1,3-5", "--audio-track", "2", "--subtitle",
      "none", "/d"},
     false,
     TBatchAction::Convert,
     ""},
    {"chapters of every title",
     {"--convert", "--profile", "2", "--chapter", "2", "--all-titles", "/d"},
     false,
     TBatchAction::Bad,
     "--chapter is of one title"},
    {"a chapter range downwards",
     {"--convert", "--profile", "2", "--chapter", "5-3", "/d"},
     false,
     TBatchAction::Bad,
     "--chapter: 5-3 is not a chapter number"},
    {"a track that is no number",
     {"--convert", "--profile", "2", "--audio-track", "first", "/d"},
     false,
     TBatchAction::Bad,
     "--audio-track: first is not a track number"},
    {"a file's tracks",
     {"--convert", "--profile", "2", "--audio-track", "2", "--subtitle", "1", "a.mkv"},
     true,
     TBatchAction::Convert,
     ""},
    {"a file without sound",
     {"--convert", "--profile", "2", "--audio-track", "none", "a.mkv"},
     true,
     TBatchAction::Bad,
     "a file's audio tracks count from 1"},
    {"an angle",
     {"--convert", "--profile", "2", "--angle", "2", "/d"},
     false,
     TBatchAction::Convert,
     ""},
    {"angle 0",
     {"--convert", "--profile", "2", "--angle", "0", "/d"},
     false,
     TBatchAction::Bad,
     "--angle: 0 is not an angle number"},
    {"a file's angle",
     {"--convert", "--profile", "2", "--angle", "2", "a.mkv"},
     true,
     TBatchAction::Bad,
     "--angle is for the DVD edition"},
    {"a chapter without its word",
     {"--chapter", "2", "/d"},
     false,
     TBatchAction::Bad,
     "--chapter is an option of --convert"},
    {"a list file alone",
     {"--convert", "--profile", "2", "--list-file", "-"},
     true,
     TBatchAction::Convert,
     ""},
    {"a list file of a DVD",
     {"--convert", "--profile", "2", "--list-file", "l", "/d"},
     false,
     TBatchAction::Bad,
     "--list-file is for the file edition"},
    {"no jobs",
     {"--convert", "--profile", "2", "--jobs", "0", "a"},
     true,
     TBatchAction::Bad,
     "--jobs: 0 is not a number of jobs"},
    {"more jobs than cores",
     {"--convert", "--profile", "2", "--jobs", "4096", "a"},
     true,
     TBatchAction::Bad,
     "processor cores"},
    {"a report kind unknown",
     {"--convert", "--profile", "2", "--report", "xml", "a"},
     true,
     TBatchAction::Bad,
     "--report: xml is not a report kind (json)"},
    {"jobs without the word",
     {"--jobs", "2", "a"},
     true,
     TBatchAction::Bad,
     "--jobs is an option of --convert"},
    {"listing a DVD", {"--list", "/d"}, false, TBatchAction::ListDvd, ""},
    {"listing a title", {"--list", "--title", "2", "/d"}, false, TBatchAction::ListDvd, ""},
    {"listing nothing", {"--list"}, false, TBatchAction::Bad, "--list needs a DVD"},
    {"listing files", {"--list", "a.mp4"}, true, TBatchAction::Bad, "DVD edition"},
    {"listing and converting",
     {"--list", "--convert", "--profile", "2", "/d"},
     false,
     TBatchAction::Bad,
     "go alone"},
};

INSTANTIATE_TEST_SUITE_P(Table, BatchArgumentsTest, testing::ValuesIn(kCases));

TEST(BatchArguments, KeepsTheValuesAndPaths) {
  const TBatchRequest request = ParseBatchArguments(
      {"--convert", "--profile", "7", "--size", "320x240", "--quality=normal", "--audio", "low",
       "--channels", "mono", "--output", "out", "a.mp4", "dir"},
      true);
  EXPECT_EQ(request.profile, 7);
  EXPECT_EQ(request.size, "320x240");
  EXPECT_EQ(request.quality, "normal");
  EXPECT_EQ(request.audio, "low");
  EXPECT_EQ(request.channels, "mono");
  EXPECT_EQ(request.output, "out");
  EXPECT_EQ(request.paths, (Args{"a.mp4", "dir"}));
  EXPECT_EQ(request.keep_shape, std::nullopt);
  EXPECT_EQ(ParseBatchArguments({"a.mp4", "--", "--convert", "-x"}, true).paths,
            (Args{"a.mp4", "--convert", "-x"}));
  // The last of --keep-shape and --stretch counts.
  EXPECT_EQ(
      ParseBatchArguments({"--convert", "--profile", "2", "--stretch", "--keep-shape", "a"}, true)
          .keep_shape,
      true);
}

TEST(BatchArguments, JobsReportAndListFile) {
  const TBatchRequest request = ParseBatchArguments(
      {"--convert", "--profile", "2", "--jobs", "1", "--report", "json", "--list-file", "-"}, true);
  EXPECT_EQ(request.jobs, 1);
  EXPECT_TRUE(request.json_report);
  EXPECT_EQ(request.list_file, "-");
  EXPECT_EQ(ParseBatchArguments({"--convert", "--profile", "2", "a"}, true).jobs, 1);
  // Lines as given: spaces kept, empty lines and the last line end left out.
  EXPECT_EQ(ListFileItems("a.mp4\n\n dir /b.mkv \nlast"), (Args{"a.mp4", " dir /b.mkv ", "last"}));
  EXPECT_EQ(ListFileItems("one\n"), (Args{"one"}));
  EXPECT_TRUE(ListFileItems("").empty());
  // A list from a Windows editor: CR LF line ends and a byte-order mark.
  // Only the CR before a line's LF goes; a name's other bytes stay.
  const struct {
    std::string text;
    Args want;
  } windows[] = {
      {"a.mp4\r\nb c.mkv\r\n", {"a.mp4", "b c.mkv"}},
      {"\xef\xbb\xbf" "a.mp4\r\n\r\nlast", {"a.mp4", "last"}},
      {"\xef\xbb\xbf", {}},
      {"\r\n\r\n", {}},
      {"mixed\nends\r\n", {"mixed", "ends"}},
      {"odd\rname.mp4\r\n", {"odd\rname.mp4"}},
      {"two\r\r\n", {"two\r"}},
      {"cut\r", {"cut"}},
      {"a\xef\xbb\xbf.mp4\n\xef\xbb\xbf" "b", {"a\xef\xbb\xbf.mp4", "\xef\xbb\xbf" "b"}},
      {"caf\xe9.mp4\r\n", {"caf\xe9.mp4"}},
  };
  for (const auto& c : windows) EXPECT_EQ(ListFileItems(c.text), c.want) << c.text;
}

TEST(BatchArguments, UsageNamesTheEditionsOptions) {
  EXPECT_NE(BatchUsage("framepress", true).find("framepress --convert --profile N"),
            std::string::npos);
  EXPECT_EQ(BatchUsage("framepress", true).find("--all-titles"), std::string::npos);
  const std::string dvd = BatchUsage("framepress-dvd", false);
  EXPECT_NE(dvd.find("[--title K [--chapter C] | --all-titles]"), std::string::npos) << dvd;
  EXPECT_NE(dvd.find("[--audio-track N] [--subtitle N] [--angle N] DVD"), std::string::npos) << dvd;
  EXPECT_NE(dvd.find("framepress-dvd --list [--title K] DVD"), std::string::npos) << dvd;
  EXPECT_NE(dvd.find("a disc image (.iso)"), std::string::npos) << dvd;
}

TEST(BatchArguments, NoResumeStartsInterruptedJobsAfresh) {
  EXPECT_FALSE(ParseBatchArguments({"--convert", "--profile", "2", "a.mp4"}, true).no_resume);
  for (const bool file_edition : {true, false}) {
    const TBatchRequest request =
        ParseBatchArguments({"--convert", "--no-resume", "--profile", "2", "a"}, file_edition);
    EXPECT_EQ(request.action, TBatchAction::Convert) << request.error;
    EXPECT_TRUE(request.no_resume);
    EXPECT_NE(BatchUsage("framepress", file_edition).find("--no-resume     convert afresh"),
              std::string::npos);
  }
}

TEST(BatchArguments, ChapterListsAndTrackNumbers) {
  EXPECT_EQ(ParseNumberList("3"), (std::vector<int>{3}));
  EXPECT_EQ(ParseNumberList("1,3-5"), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(ParseNumberList("5,1-2,2"), (std::vector<int>{1, 2, 5}));
  for (const char* bad : {"", "0", "1,", ",1", "1-", "-2", "3-1", "a", "1.5", "1-1000"})
    EXPECT_TRUE(ParseNumberList(bad).empty()) << bad;
  EXPECT_EQ(ParseTrackNumber("0"), 0);
  EXPECT_EQ(ParseTrackNumber("None"), 0);
  EXPECT_EQ(ParseTrackNumber("2"), 2);
  EXPECT_EQ(ParseTrackNumber("-1"), std::nullopt);
  EXPECT_EQ(ParseTrackNumber("2a"), std::nullopt);
  const TBatchRequest request = ParseBatchArguments(
      {"--convert", "--profile", "2", "--audio-track=none", "--subtitle", "3", "--angle=2", "/d"},
      false);
  EXPECT_EQ(request.audio_track, 0);
  EXPECT_EQ(request.subtitle, 3);
  EXPECT_EQ(request.angle, 2);
}

TOptionList List(std::vector<std::string> entries, int selected = 0) {
  TOptionList list;
  list.entries = std::move(entries);
  list.selected = selected;
  return list;
}

TEST(BatchChoices, FindsAnEntryByNumberTextOrWord) {
  const TOptionList sizes = List({"320x240", "640x480(VGA)", "The original width and height"});
  EXPECT_EQ(FindChoice(sizes, "1"), 0);
  EXPECT_EQ(FindChoice(sizes, "3"), 2);
  EXPECT_EQ(FindChoice(sizes, "4"), -1);
  EXPECT_EQ(FindChoice(sizes, "0"), -1);
  EXPECT_EQ(FindChoice(sizes, "320x240"), 0);
  EXPECT_EQ(FindChoice(sizes, "640x480"), 1);
  EXPECT_EQ(FindChoice(sizes, "vga"), 1);
  EXPECT_EQ(FindChoice(sizes, "original"), 2);
  EXPECT_EQ(FindChoice(sizes, "320"), -1);  // a number is a position
  EXPECT_EQ(FindChoice(sizes, "32"), -1);
  EXPECT_EQ(FindChoice(sizes, "x"), -1);
  EXPECT_EQ(FindChoice(sizes, ""), -1);
  const TOptionList quality = List({"Higher Quality", "High Quality", "Normal", "Low Quality",
                                    "Lower Quality", "The Original Video Quliay"});
  EXPECT_EQ(FindChoice(quality, "high"), 1);  // not "Higher"
  EXPECT_EQ(FindChoice(quality, "HIGHER"), 0);
  EXPECT_EQ(FindChoice(quality, "normal"), 2);
  EXPECT_EQ(FindChoice(quality, "quality"), -1);  // more than one fits
  EXPECT_EQ(FindChoice(quality, "low quality"), 3);
}

TEST(BatchChoices, TypedChoicesGoIntoTheListsOrAreRefused) {
  TOptionLists lists;
  lists.size = List({"320x240", "640x480"});
  TBatchRequest request;
  request.profile = 2;
  request.size = "640x480";
  request.quality = "low";
  request.channels = "mono";
  EXPECT_EQ(ApplyTypedChoices(request, lists), "");
  EXPECT_EQ(lists.size.selected, 1);
  EXPECT_EQ(lists.video.selected, 3);
  EXPECT_EQ(lists.channel.selected, 0);

  request = TBatchRequest{};
  request.profile = 2;
  request.size = "800x600";
  EXPECT_EQ(ApplyTypedChoices(request, lists),
            "--size: \"800x600\" is not one of profile 2's: 1 320x240, 2 640x480 *");

  request.size = "320x240";
  lists.size.enabled = false;  // a profile without video
  EXPECT_EQ(ApplyTypedChoices(request, lists), "--size: profile 2 has no choice here");
}

TEST(BatchChoices, ChosenTextLeavesOutWhatCannotBeChosen) {
  TOptionLists lists;
  lists.size = List({"PAL", "NTSC"}, 1);
  lists.video.selected = 2;
  lists.audio.selected = 3;
  EXPECT_EQ(ChosenText(lists), "size NTSC, quality Normal, audio Low Quality, channels Stereo");
  lists.video.enabled = lists.audio.enabled = false;  // a disc profile
  EXPECT_EQ(ChosenText(lists), "size NTSC, channels Stereo");
}

TEST(BatchProgress, LineHoldsPercentSpeedAndTimeLeftWhenKnown) {
  TItemProgress progress{"[2/3] clip.mp4", 0.425, std::nullopt, std::nullopt};
  EXPECT_EQ(ProgressLine(progress, 0), "[2/3] clip.mp4   42%");
  EXPECT_EQ(ProgressLine(progress, 10), "[2/3] clip.mp4  [####......]  42%");
  progress.speed = 2.34;
  progress.left = 72;
  EXPECT_EQ(ProgressLine(progress, 0), "[2/3] clip.mp4   42%  2.3x  1:12 left");
  progress.fraction = 1.5;
  EXPECT_EQ(ProgressLine(progress, 4), "[2/3] clip.mp4  [####] 100%  2.3x  1:12 left");
}

// A source of unknown duration tells the time done, in place of bar and share.
TEST(BatchProgress, AnUnknownDurationShowsTheTimeDone) {
  TItemProgress progress{"[1/2] raw.h264", 0, std::nullopt, std::nullopt};
  progress.done = 65;
  EXPECT_EQ(ProgressLine(progress, 0), "[1/2] raw.h264  1:05 done");
  EXPECT_EQ(ProgressLine(progress, 10), "[1/2] raw.h264  1:05 done");
  progress.done = 3725;
  EXPECT_EQ(ProgressLine(progress, 10, 20), "[1/2]...  1:02:05 done");
}

TEST(BatchProgress, LongNamesAreShortenedToTheWidth) {
  const TItemProgress progress{"[1/1] " + std::string(100, 'a'), 0.5, std::nullopt, std::nullopt};
  const std::string line = ProgressLine(progress, 10, 60);
  EXPECT_EQ(line.size(), 60u);
  EXPECT_NE(line.find("...  [#####.....]  50%"), std::string::npos);
  // A name of several-byte characters is not cut inside one.
  const TItemProgress wide{"[1/1] " + std::string(38, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9", 0,
                           std::nullopt, std::nullopt};
  EXPECT_EQ(ProgressLine(wide, 0, 54), "[1/1] " + std::string(38, 'x') + "...    0%");
}

// A name cannot drive the terminal: controls and stray bytes are shown as
// \xHH, letters of any script pass as they are.
TEST(BatchProgress, ShownTextEscapesControlsAndStrayBytes) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain clip.mp4", "plain clip.mp4"},
      {"red\x1b[31m.mp4", "red\\x1b[31m.mp4"},
      {"over\rwrite\nline\t.mp4", "over\\x0dwrite\\x0aline\\x09.mp4"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"csi\xc2\x9b" "2J", "csi\\xc2\\x9b2J"},  // U+009B, a C1 control
      {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xac", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xac"},
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},  // U+00A0 is no control
      {"latin1 caf\xe9", "latin1 caf\\xe9"},  // not UTF-8
      {"csi8\x9b" "2J", "csi8\\x9b2J"},  // an 8-bit CSI
      {"overlong\xc0\xaf", "overlong\\xc0\\xaf"},
      {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
      {"cut\xe2\x82", "cut\\xe2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.name), c.shown) << c.name;
}

TEST(BatchProgress, JsonStringsKeepEveryByte) {
  const struct {
    std::string text, json;
  } cases[] = {
      {"plain.mp4", R"("plain.mp4")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"a\nb\x1b", R"("a\u000ab\u001b")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      // Latin-1 bytes, as Python's surrogateescape gives them back.
      {"caf\xe9", R"("caf\udce9")"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(BatchProgress, SummaryTellsOnlyWhatHappened) {
  EXPECT_EQ(BatchSummary(3, 0, 0, 0), "3 converted");
  EXPECT_EQ(BatchSummary(2, 1, 0, 0), "2 converted, 1 failed");
  EXPECT_EQ(BatchSummary(1, 0, 1, 2), "1 converted, 1 stopped, 2 not started");
  EXPECT_EQ(BatchSummary(0, 1, 0, 0, 2), "0 converted, 2 already converted, 1 failed");
}

}  // namespace
}  // namespace fp
