// What register.dat leaves behind: the finished file under a free name, or,
// when anything fails, nothing at all, with a line that says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "encoder_support.h"
#include "fixtures/clips.h"
#include "fixtures/deep_folder.h"
#include "fixtures/fixtures.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kQuickAvi = {"-s", "160x120", "-vcodec", "mpeg4", "-acodec", "mp3"};

// The file is read in binary mode so that the comparison below is byte for byte.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The last line the program would show to explain a failure.
std::string LastLine(const std::string& out) {
  // Pieces are walked from the end. A piece that begins with a line feed has that line feed
  // dropped. A piece that is empty after this, such as one holding only the line feed of a
  // trailing CR LF, is passed over. If every piece is empty, the result is "".
  std::vector<std::string> pieces = CrPieces(out);
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    std::string line = *it;
    if (!line.empty() && line[0] == '\n') line.erase(0, 1);
    if (!line.empty()) return line;
  }
  return "";
}

// The names to create in the scratch folder before the run, and the name the output must then get.
struct TExistingCase {
  std::vector<std::string> existing;
  const char* result;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const TExistingCase& c, std::ostream* os) {
  *os << c.result;
}

class EncoderNoReplace : public ::testing::TestWithParam<TExistingCase> {};

// Existing files must survive the run unchanged, and the output takes the first free numbered
// name. With clip.avi and clip_1.avi present, the output becomes clip_2.avi.
TEST_P(EncoderNoReplace, ExistingFilesAreKeptAndTheFirstFreeNumberIsUsed) {
  TScratchDir dir;
  // Each file holds its own name, so an overwritten or swapped file no longer matches the check
  // below.
  for (const std::string& name : GetParam().existing) std::ofstream(dir / name) << "keep " << name;
  TRunResult r = Convert(fixtures::Clip("h264_aac.mp4"), kQuickAvi, dir / "clip.avi");
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  for (const std::string& name : GetParam().existing)
    EXPECT_EQ(ReadAll(dir / name), "keep " + name);
  std::string result = dir / GetParam().result;
  // A width of 160 shows that the new file really was made with kQuickAvi's 160x120 size.
  EXPECT_EQ(Ffprobe(result, "v:0", "stream=width")["width"], "160");
  EXPECT_NE(r.out.find("Output: " + result + "\r\n"), std::string::npos);
  // One more entry than before: the result itself, and no partly written or temporary file.
  EXPECT_EQ(dir.Names().size(), GetParam().existing.size() + 1) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Names, EncoderNoReplace,
                         ::testing::Values(TExistingCase{{"clip.avi"}, "clip_1.avi"},
                                           TExistingCase{{"clip.avi", "clip_1.avi"},
                                                         "clip_2.avi"}));

struct TFailureCase {
  const char* name;
  std::vector<std::string> options;
  const char* input;  // a clip name, or a path under the scratch folder
  TEnv env;
  // With -1, the test only requires a status other than 0.
  int status;        // expected exit status, -1: any but 0
  const char* line;  // expected last line, or "" for any
};

// Names the case in test listings instead of its bytes.
void PrintTo(const TFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class EncoderFailure : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(EncoderFailure, LeavesNoFileAndSaysWhy) {
  const TFailureCase& c = GetParam();
  TScratchDir dir;
  // A name without '/' is a fixture clip. With '/', it is appended to the scratch folder path, so
  // "/missing.mp4" names a file that was never created there.
  std::string input = std::string(c.input).find('/') == std::string::npos ? fixtures::Clip(c.input)
                                                                          : dir.path() + c.input;
  TRunResult r = Convert(input, c.options, dir / "clip.avi", c.env);
  SCOPED_TRACE(r.out);
  if (c.status >= 0) {
    EXPECT_EQ(r.status, c.status);
  } else {
    EXPECT_NE(r.status, 0);
  }
  // The folder must be empty: no output, no temporary file.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << "nothing is left behind";
  std::string last = LastLine(r.out);
  EXPECT_FALSE(last.empty());
  if (*c.line) {
    EXPECT_EQ(last, c.line);
  }
  // Even a failing run must end its last line with CR LF.
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, EncoderFailure,
    ::testing::Values(
        TFailureCase{"unknown_codec", {"-vcodec", "nosuchcodec"}, "h264_aac.mp4", {}, -1, ""},
        TFailureCase{"bad_size", {"-s", "notasize"}, "h264_aac.mp4", {}, -1, ""},
        TFailureCase{"missing_input", kQuickAvi, "/missing.mp4", {}, -1, ""},
        TFailureCase{"text_input", kQuickAvi, "notes.txt", {}, -1, ""},
        TFailureCase{"ffmpeg_missing",
                     kQuickAvi,
                     "h264_aac.mp4",
                     {{"FRAMEPRESS_FFMPEG", "/nonexistent/ffmpeg"}},
                     127,
                     "register.dat: ffmpeg was not found (/nonexistent/ffmpeg): No such file or "
                     "directory"},
        TFailureCase{"ffmpeg_not_in_path",
                     kQuickAvi,
                     "h264_aac.mp4",
                     {{"PATH", "/nonexistent"}},
                     127,
                     "register.dat: ffmpeg was not found (ffmpeg in PATH): No such file or "
                     "directory"},
        TFailureCase{"ffmpeg_writes_nothing",
                     kQuickAvi,
                     "h264_aac.mp4",
                     {{"FRAMEPRESS_FFMPEG", "/bin/true"}},
                     1,
                     "register.dat: ffmpeg ended without writing the output"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two unusable output folders are tried: one that does not exist, and a regular file used as a
// folder. Each must give status 1 and exactly one line naming the folder with a trailing slash.
TEST(EncoderOutputFolder, UnwritableFolderIsOneLine) {
  TScratchDir dir;
  std::ofstream(dir / "plain_file") << "not a folder";
  for (const std::string& folder : {dir / "missing", dir / "plain_file"}) {
    TRunResult r = Convert(fixtures::Clip("h264_aac.mp4"), kQuickAvi, folder + "/clip.avi");
    SCOPED_TRACE(r.out);
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    EXPECT_EQ(r.out.rfind("register.dat: cannot write in the output folder " + folder + "/: ", 0),
              0u);
    // The first CR LF being the last two characters means the output is exactly one line.
    EXPECT_EQ(r.out.find("\r\n"), r.out.size() - 2);
  }
  // Only the plain file remains. Neither a missing folder nor any output was created.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"plain_file"});
}

// Names are bytes: a Latin-1 source and output keep theirs through the
// probe and the conversion, named relative to a folder deeper than the
// system can name by a path.
TEST(EncoderNames, NotUtf8AndRelativeInAFolderTooDeepToName) {
  TScratchDir dir;
  const fixtures::TDeepFolder deep(dir.path());
  deep.CopyIn(fixtures::Clip("short_640x480.mp4"), "caf\xe9.mp4");
  TRunResult probe, run;
  // The three results are stored here so that the checks can run after the scope of inside has
  // ended.
  std::map<std::string, std::string> made;
  {
    const fixtures::TDeepFolder::TInside inside(deep);
    probe = Probe("caf\xe9.mp4");
    run = Convert("caf\xe9.mp4", kQuickAvi, "sortie \xe9t\xe9.avi");
    made = Ffprobe("sortie \xe9t\xe9.avi", "v:0", "stream=width");
  }
  EXPECT_NE(probe.out.find("Duration: 00:00:03"), std::string::npos) << probe.out;
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(made["width"], "160");
  // Exactly the source and the output remain, both under their unchanged names.
  EXPECT_EQ(deep.Names(), (std::vector<std::string>{"caf\xe9.mp4", "sortie \xe9t\xe9.avi"}));
}

// Command lines that make no sense get one line and status 2, and nothing
// is written anywhere, not even a file named after a stray word.
TEST(EncoderCommandLine, NonsenseIsRefused) {
  TScratchDir dir;
  std::string in = dir / "in.mp4";
  fs::copy_file(fixtures::Clip("h264_aac.mp4"), in);
  std::string out = dir / "out.avi";
  // The cases cover no arguments, an option missing its value, no -i, a stray word, two inputs,
  // and values that are not numbers.
  std::vector<std::vector<std::string>> cases = {
      {},
      {"-y"},
      {"-y", "-i"},
      {"-y", "-i", in},
      {"-y", in, out},
      {"-y", "-i", in, "stray", out},
      {"-y", "-i", in, "-ab", out},
      {"-y", "-i", in, "-s", "320x240", "-ac"},
      {"-y", "-i", in, "-i", in, out},
      {"-y", "-i", in, "-ab", "loud", dir / "out.amr"},
      {"-y", "-i", in, "-maxab", "loud", out},
      {"-y", "-i", in, "-maxab", out},
  };
  for (const auto& args : cases) {
    // The encoder is started directly, without Convert, so each case is the complete command line.
    std::vector<std::string> argv = {fixtures::EncoderPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    TRunResult r = e2e::Run(argv);
    std::string shown;
    // The arguments are joined into the trace so that a failing case can be told apart from the
    // others.
    for (const std::string& a : args) shown += " " + a;
    SCOPED_TRACE(shown + " -> " + r.out);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("register.dat: ", 0), 0u);
    EXPECT_EQ(r.out.find("\r\n"), r.out.size() - 2);
  }
  // Only the copied input remains. No out.avi, out.amr or file named "stray" was written.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mp4"});
}

}  // namespace
}  // namespace fp::e2e
