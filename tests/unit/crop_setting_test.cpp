// The black-bar choice: as the settings file keeps it, as the batch front
// takes it, and as a job hands it to the encoder.
#include <gtest/gtest.h>

#include "batch/batch_arguments.h"
#include "convert/option_builders.h"
#include "platform/ini_file.h"
#include "profiles/crop_setting.h"
#include "profiles/settings_file.h"

namespace fp {
namespace {

TEST(CropSetting, AutomaticUntilTurnedOffAndBothRoundTrip) {
  EXPECT_EQ(ReadSettings("fresh-crop", "/v/").crop, TCrop::Automatic);
  for (TCrop mode : {TCrop::Off, TCrop::Automatic}) {
    TSettings s;
    s.crop = mode;
    ASSERT_TRUE(WriteSettings("crop-tool", s));
    EXPECT_EQ(ReadSettings("crop-tool", "/v/").crop, mode);
  }
  for (const char* value : {"2", "-1", "off", ""}) {
    WritePrivateProfileString("output", "crop", value, "edited-crop.ini");
    EXPECT_EQ(ReadCrop("edited-crop"), TCrop::Automatic) << value;
  }
}

TEST(CropSetting, TheBatchFrontTakesAWordOrBarsOrSaysWhatIsWrong) {
  struct TCase {
    std::vector<std::string> args;
    std::optional<std::string> crop;
    std::string error;  // empty: converts
  };
  const TCase cases[] = {
      {{"a.mp4"}, std::nullopt, ""},
      {{"--crop", "none", "a.mp4"}, "none", ""},
      {{"--crop=AUTO", "a.mp4"}, "auto", ""},
      {{"--crop", "70:70:0:0", "a.mp4"}, "70:70:0:0", ""},
      {{"--crop", "71:70:0:0", "a.mp4"}, std::nullopt, "not auto, none or T:B:L:R"},
      {{"--crop", "70:70:0", "a.mp4"}, std::nullopt, "not auto, none or T:B:L:R"},
      {{"--crop", "some", "a.mp4"}, std::nullopt, "not auto, none or T:B:L:R"},
      {{"a.mp4", "--crop"}, std::nullopt, "needs auto, none or T:B:L:R"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"--convert", "--profile", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TBatchRequest request = ParseBatchArguments(args, true);
    if (c.error.empty()) {
      EXPECT_EQ(request.action, TBatchAction::Convert) << request.error;
      EXPECT_EQ(request.crop, c.crop) << c.args[0];
    } else {
      EXPECT_EQ(request.action, TBatchAction::Bad) << c.args[0];
      EXPECT_NE(request.error.find(c.error), std::string::npos) << request.error;
    }
  }
  EXPECT_NE(BatchUsage("framepress", true).find("--crop C"), std::string::npos);
}

TEST(CropSetting, AJobTellsTheEncoderOnlyWhatIsNotAutomatic) {
  intputrec job;
  job.channels_opt = " -ac 2";
  Crop(job, "auto");
  EXPECT_EQ(job.channels_opt, " -ac 2");
  Crop(job, CropWord(TCrop::Off));
  EXPECT_EQ(job.channels_opt, " -ac 2 -crop none");
  intputrec given;
  Crop(given, "70:70:0:0");
  EXPECT_EQ(given.channels_opt, " -crop 70:70:0:0");
}

}  // namespace
}  // namespace fp
