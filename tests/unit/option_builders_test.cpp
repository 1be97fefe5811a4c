// The encoder options of a job from the profile, the lists and the source.
#include "convert/option_builders.h"

#include <gtest/gtest.h>

#include "convert/command_line.h"
#include "profiles/estimate.h"
#include "profiles/profile_table.h"

namespace fp {
namespace {

struct TSetup {
  TOptionLists lists;
  TVideoRateSlots rate_slots;
  std::string format_opt = " -vcodec x";
  Toriginalinfo source{"/videos/trip.avi", "720x576", "00:01:00", "1500", "224", ""};
  TOptionContext context;

  TSetup(int profile, const std::string& sizes, const std::string& rates = "100 200 300 400 500",
         bool file_mode = true, char point = '.') {
    const char* name = ProfileDisplayName(profile);
    const std::string extension = ProfileExtension(name ? name : "");
    ApplyCatalogueBlock(profile, extension, file_mode, {sizes, rates, format_opt}, lists,
                        rate_slots, format_opt);
    source.frame_rate = "30000/1001";
    context = {profile, extension, file_mode, &lists, &rate_slots, &source, point};
    lists.size.selected = 0;
    lists.video.selected = 2;
    lists.audio.selected = 2;
  }
};

TEST(OptionBuilders, SizeAndAspect) {
  const struct {
    int profile;
    const char* sizes;
    int sq;
    char point;
    const char* size;
    const char* aspect;
  } cases[] = {
      {102, "320x240 1280x720", 0, '.', " -s 320x240", " -aspect 1.3333"},
      {102, "320x240 1280x720", 1, '.', " -s 1280x720", " -aspect 1.7778"},
      {102, "320x240 1280x720", 2, '.', " -s 720x576", " -aspect 1.2500"},  // the source's own
      {102, "320x240(QVGA) 640x480", 0, ',', " -s 320x240", " -aspect 1,3333"},
      {27, "320x240 640x480", 1, '.', " -s 640x480", " -aspect 1.3333"},
      {112, "x", 0, '.', "", ""},
  };
  for (const auto& c : cases) {
    TSetup s(c.profile, c.sizes, "100 200 300 400 500", true, c.point);
    s.lists.size.selected = c.sq;
    const std::string size = SizeOption(s.context);
    EXPECT_EQ(size, c.size) << c.sizes << " " << c.sq;
    EXPECT_EQ(AspectOption(s.context, size), c.aspect) << c.sizes << " " << c.sq;
  }
  // The source's own size keeps its pixels and is shown as the source is:
  // a 16:9 DVD stays 16:9, not the 3:2 of its 720x480; a chosen size is
  // shown at its own width over height whatever the source.
  const struct {
    const char* frame_size;
    const char* display_aspect;
    int sq;
    const char* size;
    const char* aspect;
  } kept[] = {
      {"720x480", "16:9", 2, " -s 720x480", " -aspect 1.7778"},
      {"720x576", "4:3", 2, " -s 720x576", " -aspect 1.3333"},
      {"720x480", "", 2, " -s 720x480", " -aspect 1.5000"},  // square pixels
      {"720x480", "16:9", 0, " -s 320x240", " -aspect 1.3333"},
  };
  for (const auto& c : kept) {
    TSetup s(102, "320x240 1280x720");
    s.source.frame_size = c.frame_size;
    s.source.display_aspect = c.display_aspect;
    s.lists.size.selected = c.sq;
    const std::string size = SizeOption(s.context);
    EXPECT_EQ(size, c.size) << c.frame_size << " " << c.display_aspect;
    EXPECT_EQ(AspectOption(s.context, size), c.aspect) << c.frame_size << " " << c.display_aspect;
  }
  // A space before the bracket stays in the size and not in the ratio.
  TSetup s(102, "320x240");
  s.lists.size.entries = {"640x480 (VGA)", "1280x720"};
  const std::string size = SizeOption(s.context);
  EXPECT_EQ(size, " -s 640x480 ");
  EXPECT_EQ(AspectOption(s.context, size), " -aspect 1.3333");
  // An audio profile has no size at all.
  TSetup audio(17, "*", "*");
  EXPECT_EQ(SizeOption(audio.context), "");
  EXPECT_EQ(AspectOption(audio.context, ""), "");
}

TEST(OptionBuilders, VideoRates) {
  const struct {
    int profile;
    const char* sizes;
    const char* rates;
    int sq, vq;
    const char* video;
  } cases[] = {
      {2, "320x240 640x480", "1 2 3 4 5", 0, 2, " -r 30000/1001 -b 799000"},
      {2, "320x240 640x480", "1 2 3 4 5", 0, 5, " -r 30000/1001 -b 1500000"},  // the source's own
      {27, "320x240", "300 500 700 1200 1600", 0, 2, " -r 30000/1001 -b 700000"},
      {17, "*", "*", 0, 5, ""},
      {112, "x", "x", 0, 2, ""},
      {8, "176x144 352x288", "1 2 3 4 5", 0, 2, " -r 30000/1001 -b 480000"},  // not less the audio
      // Today's formats: the last quality is "Lower Quality", not the source's rate;
      // an audio one has no video options at all.
      {134, "320x240 640x480", "1 2 3 4 5", 1, 4, " -r 30000/1001 -b 480000"},
      {134, "320x240 640x480", "1 2 3 4 5", 2, 2, " -r 30000/1001 -b 1279000"},  // the source's size
      {140, "*", "*", 0, 4, ""},
  };
  for (const auto& c : cases) {
    TSetup s(c.profile, c.sizes, c.rates);
    s.lists.size.selected = c.sq;
    s.lists.video.selected = c.vq;
    EXPECT_EQ(VideoOption(s.context), c.video) << c.profile << " vq " << c.vq;
  }
}

// The job writes the source's own rate; a device's ceiling keeps every
// second, third ... picture, evenly; a rate that varies or is not known
// is left to the pictures' own times.
TEST(OptionBuilders, TheRateIsTheSourcesBroughtEvenlyUnderTheDevicesCeiling) {
  const struct {
    const char* rate;
    bool variable;
    double cap;
    const char* video;
  } cases[] = {
      {"60", false, 0, " -r 60 -b 799000"},
      {"30000/1001", false, 0, " -r 30000/1001 -b 799000"},
      {"24000/1001", false, 0, " -r 24000/1001 -b 799000"},
      {"25", false, 0, " -r 25 -b 799000"},
      {"29.61", true, 0, " -b 799000"},  // variable: the times are kept
      {"", false, 0, " -b 799000"},      // not known
      {"60", false, 30, " -r 30 -b 799000"},
      {"50", false, 30, " -r 25 -b 799000"},
      {"60000/1001", false, 30, " -r 30000/1001 -b 799000"},
      {"120", false, 30, " -r 30 -b 799000"},
      {"24", false, 30, " -r 24 -b 799000"},
      {"30000/1001", false, 30, " -r 30000/1001 -b 799000"},
      {"30", false, 30, " -r 30 -b 799000"},
      {"29.61", true, 30, " -b 799000"},  // the encoder brings it under -maxfps
      {"24000/1001", false, 24, " -r 24000/1001 -b 799000"},
      {"60", false, 24, " -r 20 -b 799000"},  // not 24: one picture in 2.5 would go unevenly
  };
  for (const auto& c : cases) {
    TSetup s(2, "320x240 640x480", "1 2 3 4 5");
    s.source.frame_rate = c.rate;
    s.source.variable_rate = c.variable;
    s.context.max_fps = c.cap;
    EXPECT_EQ(VideoOption(s.context), c.video) << c.rate << " under " << c.cap;
  }
  // A catalogue-rate profile alike.
  TSetup device(27, "320x240", "300 500 700 1200 1600");
  device.source.frame_rate = "60000/1001";
  device.context.max_fps = 30;
  EXPECT_EQ(VideoOption(device.context), " -r 30000/1001 -b 700000");
}

// The ceiling comes from the profile's option line.
TEST(OptionBuilders, TheOptionLinesCeilingReachesTheJob) {
  EXPECT_EQ(MaxFrameRate(" -vcodec mpeg4 -maxab 160k -maxfps 30 -f ipod"), 30);
  EXPECT_EQ(MaxFrameRate("-maxfps 24"), 24);
  EXPECT_EQ(MaxFrameRate(" -vcodec libx264 -r 24"), 0);
  EXPECT_EQ(MaxFrameRate(" -maxfps"), 0);
  TSetup s(27, "320x240", "300 500 700 1200 1600");
  s.source.frame_rate = "60";
  intputrec job;
  job.format_opt = " -vcodec mpeg4 -maxfps 30 -f ipod";
  BuildJobOptions(s.context, job);
  EXPECT_EQ(job.video_opt, " -r 30 -b 700000");
  // A disc's target sets its own rate.
  TSetup disc(114, "PAL NTSC");
  disc.source.frame_rate = "60";
  job.format_opt = " -target pal-dvd";
  BuildJobOptions(disc.context, job);
  EXPECT_EQ(job.video_opt, "");
  EXPECT_EQ(job.format_opt, " -target pal-dvd ");
}

TEST(OptionBuilders, AudioBitrateRateAndChannels) {
  const struct {
    int profile;
    int aq, channel;
    const char* bitrate;
    const char* rate;
    const char* channels;
  } cases[] = {
      {102, 3, 1, " -ab 64000", " -ar 22050 ", " -ac 2"},
      {102, 1, 0, " -ab 192000", " -ar 44100 ", " -ac 1"},
      {102, 0, 1, " -ab 320000", " -ar 48000 ", " -ac 2"},
      {102, 5, 1, " -ab 224000", " -ar 48000 ", " -ac 2"},  // the source's own
      {4, 4, 1, " -ab 32000", " -ar 22050 ", " -ac 2"},     // ".mp4": the table's last
      {123, 5, 1, " -ab 224000", " -ar 48000 ", " -ac 2"},  // ".MP4" is not ".mp4"
      {121, 4, 1, " -ab 32000", " -ar 22050 ", " -ac 2"},   // ".mp4" has no source entry
      {8, 0, 1, " -ab 12200", " -ar 8000 ", " -ac 1 "},     // ".3gp" narrow band
      {8, 4, 0, " -ab 4750", " -ar 8000 ", " -ac 1 "},
      {71, 2, 1, " -ab 7400", " -ar 8000 ", " -ac 1 "},  // ".amr"
      {112, 2, 1, "", "", " -ac 2"},                     // discs keep the channels
      {136, 4, 1, " -ab 32000", " -ar 22050 ", " -ac 2"},  // today's formats: the table's last
      {140, 4, 0, " -ab 32000", " -ar 22050 ", " -ac 1"},
  };
  for (const auto& c : cases) {
    TSetup s(c.profile, "176x144 352x288");
    s.lists.audio.selected = c.aq;
    s.lists.channel.selected = c.channel;
    const std::string bitrate = AudioBitrateOption(s.context);
    EXPECT_EQ(bitrate, c.bitrate) << c.profile << " aq " << c.aq;
    EXPECT_EQ(AudioRateOption(s.context, bitrate), c.rate) << c.profile << " aq " << c.aq;
    EXPECT_EQ(ChannelsOption(s.context), c.channels) << c.profile;
  }
}

TEST(OptionBuilders, DiscTargets) {
  const struct {
    int profile;
    int standard;
    const char* target;
  } cases[] = {
      {112, 0, " -target pal-vcd "},
      {112, 1, " -target ntsc-vcd "},
      {113, 0, " -target pal-svcd "},
      {114, 1, " -target ntsc-dvd "},
  };
  for (const auto& c : cases) {
    TSetup s(c.profile, "x");
    s.lists.size.selected = c.standard;
    EXPECT_EQ(TargetOption(s.context), c.target);
  }
}

TEST(OptionBuilders, TheVideoCdJobOfAFile) {
  TSetup s(112, "x");
  s.lists.channel.selected = 1;
  intputrec job;
  job.encoder_path = "/opt/tools/register.dat";
  job.input = "/videos/trip.avi";
  job.output = "/out/trip.mpg";
  job.format_opt = s.format_opt;
  BuildJobOptions(s.context, job);
  EXPECT_EQ(JobCommandLine(job),
            "/opt/tools/register.dat -y  -i /videos/trip.avi -ac 2  -target pal-vcd  "
            "/out/trip.mpg");
}

TEST(OptionBuilders, FiguresThatAreNotNumbersRefuseTheJob) {
  TSetup s(102, "320x240 640x480");
  s.lists.size.selected = 2;
  s.source.frame_size = "unknown";
  EXPECT_THROW(AspectOption(s.context, SizeOption(s.context)), TNumberError);
  TSetup t(102, "320x240 640x480");
  t.lists.audio.selected = 5;
  t.source.audio_bitrate = "";
  EXPECT_THROW(AudioBitrateOption(t.context), TNumberError);
}

}  // namespace
}  // namespace fp
