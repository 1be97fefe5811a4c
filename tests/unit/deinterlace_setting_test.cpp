// The deinterlace choice: as the settings file keeps it, as the batch front
// takes it, and as a job hands it to the encoder.
#include <gtest/gtest.h>

#include "batch/batch_arguments.h"
#include "convert/command_line.h"
#include "convert/option_builders.h"
#include "platform/ini_file.h"
#include "profiles/deinterlace.h"
#include "profiles/settings_file.h"

namespace fp {
namespace {

TEST(DeinterlaceSetting, AutomaticUntilChosenAndEveryChoiceRoundTrips) {
  EXPECT_EQ(ReadSettings("fresh-deint", "/v/").deinterlace, TDeinterlace::Automatic);
  for (TDeinterlace mode : {TDeinterlace::Always, TDeinterlace::Never, TDeinterlace::Automatic}) {
    TSettings s;
    s.deinterlace = mode;
    ASSERT_TRUE(WriteSettings("deint-tool", s));
    EXPECT_EQ(ReadSettings("deint-tool", "/v/").deinterlace, mode);
  }
  EXPECT_EQ(GetPrivateProfileString("output", "deinterlace", "", "deint-tool.ini"), "0");
}

TEST(DeinterlaceSetting, AHandEditedValueItCannotUseIsAutomatic) {
  for (const char* value : {"3", "-1", "yes", ""}) {
    WritePrivateProfileString("output", "deinterlace", value, "edited-deint.ini");
    EXPECT_EQ(ReadDeinterlace("edited-deint"), TDeinterlace::Automatic) << value;
  }
  WritePrivateProfileString("output", "deinterlace", "2", "edited-deint.ini");
  EXPECT_EQ(ReadDeinterlace("edited-deint"), TDeinterlace::Never);
}

struct TArgsCase {
  std::vector<std::string> args;
  std::optional<TDeinterlace> mode;
  std::string error;  // empty: converts
};

TEST(DeinterlaceSetting, TheBatchFrontTakesAWordOrSaysWhatIsWrong) {
  const std::vector<std::string> head = {"--convert", "--profile", "2"};
  const TArgsCase cases[] = {
      {{"a.mp4"}, std::nullopt, ""},
      {{"--deinterlace", "never", "a.mp4"}, TDeinterlace::Never, ""},
      {{"--deinterlace=Always", "a.mp4"}, TDeinterlace::Always, ""},
      {{"--deinterlace", "always", "--deinterlace", "auto", "a.mp4"}, TDeinterlace::Automatic, ""},
      {{"--deinterlace", "sometimes", "a.mp4"}, std::nullopt, "sometimes is not auto"},
      {{"a.mp4", "--deinterlace"}, std::nullopt, "needs auto, always or never"},
      {{"--deinterlace", "--stretch", "a.mp4"}, std::nullopt, "needs auto, always or never"},
  };
  for (const TArgsCase& c : cases) {
    std::vector<std::string> args = head;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TBatchRequest request = ParseBatchArguments(args, true);
    if (c.error.empty()) {
      EXPECT_EQ(request.action, TBatchAction::Convert) << request.error;
      EXPECT_EQ(request.deinterlace, c.mode) << c.args[0];
      EXPECT_EQ(request.paths, std::vector<std::string>{"a.mp4"});
    } else {
      EXPECT_EQ(request.action, TBatchAction::Bad);
      EXPECT_NE(request.error.find(c.error), std::string::npos) << request.error;
    }
  }
  // Without --convert it is a slip, not a file to add.
  const TBatchRequest slip = ParseBatchArguments({"--deinterlace=never", "a.mp4"}, true);
  EXPECT_EQ(slip.action, TBatchAction::Bad);
  EXPECT_NE(slip.error.find("is an option of --convert"), std::string::npos);
  EXPECT_NE(BatchUsage("framepress", true).find("--deinterlace D"), std::string::npos);
}

TEST(DeinterlaceSetting, AJobTellsTheEncoderOnlyWhatIsNotAutomatic) {
  intputrec job;
  job.encoder_path = "/p/register.dat";
  job.input = "/v/a.mp4";
  job.output = "/o/a.avi";
  job.channels_opt = " -ac 2";
  job.format_opt = " -vcodec mpeg4 ";
  const std::string before = JobCommandLine(job);
  Deinterlace(job, TDeinterlace::Automatic);
  EXPECT_EQ(JobCommandLine(job), before);  // the command line stays as specified
  for (TDeinterlace mode : {TDeinterlace::Always, TDeinterlace::Never}) {
    intputrec chosen = job;
    Deinterlace(chosen, mode);
    EXPECT_EQ(chosen.channels_opt, std::string(" -ac 2 -deinterlace ") + DeinterlaceWord(mode));
    const std::vector<std::string> args = JobArguments(chosen);
    const auto at = std::find(args.begin(), args.end(), "-deinterlace");
    ASSERT_NE(at, args.end());
    EXPECT_EQ(*(at + 1), DeinterlaceWord(mode));
    EXPECT_EQ(args.back(), "/o/a.avi");
  }
}

}  // namespace
}  // namespace fp
