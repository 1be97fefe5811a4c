// register.dat making interlaced pictures whole: interlaced files and disc
// titles deinterlaced, telecined film given back its film frames, and a
// progressive source left exactly as it was. Judged by ffmpeg's idet over
// the outputs, at the original size.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/fm_main.h"
#include "encoder_support.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "fixtures/interlaced.h"
#include "fixtures/rates.h"
#include "ifoinfo/ifoinfo.h"
#include "common/fake_dialogs.h"
#include "common/fake_shell.h"
#include "common/list_rows.h"

namespace fp::e2e {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

struct TIdet {
  int interlaced = 0, progressive = 0;
};

// idet's multi-frame verdicts over the whole of path's picture.
TIdet Idet(const std::string& path) {
  const TRunResult run = Run({"ffmpeg", "-hide_banner", "-nostdin", "-i", path, "-map", "0:v:0",
                              "-vf", "idet", "-an", "-f", "null", "-"});
  TIdet idet;
  const size_t at = run.out.find("Multi frame detection:");
  if (at == std::string::npos) return idet;
  const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
  auto count = [&](const char* key) {
    const size_t k = line.find(key);
    return k == std::string::npos ? 0 : std::atoi(line.c_str() + k + std::string(key).size());
  };
  idet.interlaced = count("TFF:") + count("BFF:");
  idet.progressive = count("Progressive:");
  return idet;
}

// The program's own option fields for a job at the source's size and rate.
std::vector<std::string> JobOptions(const std::string& size, const std::string& rate,
                                    std::vector<std::string> more = {}) {
  std::vector<std::string> options = {"-r", rate, "-b", "3000000", "-ac", "2"};
  options.insert(options.end(), more.begin(), more.end());
  options.insert(options.end(), {"-s", size, "-ar", "48000", "-vcodec", "mpeg4"});
  return options;
}

std::string VideoEntry(const std::string& path, const std::string& key) {
  return Ffprobe(path, "v:0", "stream=" + key)[key];
}

TEST(Deinterlace, AnInterlacedFileComesOutWholeAndNeverKeepsItCombed) {
  TScratchDir out;
  const std::string source = fixtures::Interlaced("pal_25i.mp4");
  const TRunResult whole = Convert(source, JobOptions("720x576", "25"), out / "whole.avi");
  ASSERT_EQ(whole.status, 0) << whole.out;
  EXPECT_NE(whole.out.find("Interlaced pictures: deinterlaced"), std::string::npos) << whole.out;
  const TIdet after = Idet(out / "whole.avi");
  EXPECT_GT(after.progressive, 140) << after.interlaced;
  EXPECT_LT(after.interlaced, 5);

  // As before there was a choice: every picture combed.
  const TRunResult kept =
      Convert(source, JobOptions("720x576", "25", {"-deinterlace", "never"}), out / "kept.avi");
  ASSERT_EQ(kept.status, 0) << kept.out;
  const TIdet combed = Idet(out / "kept.avi");
  EXPECT_GT(combed.interlaced, 140) << combed.progressive;
}

// Every byte as before: no filter is put in a progressive source's way.
TEST(Deinterlace, AProgressiveClipConvertsToTheSameBytesOnAutoAsOnNever) {
  TScratchDir out;
  const std::string source = fixtures::Clip("h264_aac.mp4");
  for (const char* mode : {"auto", "never"}) {
    const TRunResult run = Convert(source, JobOptions("640x480", "25", {"-deinterlace", mode}),
                                   out / (std::string(mode) + ".avi"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("deinterlaced"), std::string::npos) << run.out;
  }
  const std::string automatic = fixtures::ReadFileText(out / "auto.avi");
  EXPECT_FALSE(automatic.empty());
  EXPECT_TRUE(automatic == fixtures::ReadFileText(out / "never.avi"));
  // Always is taken at its word.
  const TRunResult always =
      Convert(source, JobOptions("640x480", "25", {"-deinterlace", "always"}), out / "always.avi");
  ASSERT_EQ(always.status, 0) << always.out;
  EXPECT_NE(always.out.find("Interlaced pictures: deinterlaced"), std::string::npos);
}

// The look for fields decodes hundreds of pictures: it runs only where
// fields can be, and says so either way. Counted by the ffmpeg runs a job
// makes: the conversion alone, or the conversion and the look's.
TEST(Deinterlace, OnlyPicturesThatCanHoldFieldsAreLookedAt) {
  struct TCase {
    const char* what;
    const char* size;
    const char* rate;
    std::vector<std::string> codec;
    const char* rotate;  // a display rotation, "" for none
    bool looked;
    const char* why;  // in the log line that tells the choice
  };
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "ultrafast"};
  const TCase cases[] = {
      {"a phone's upright picture", "1080x1920", "30", h264, "", false, "no size and rate"},
      {"a phone's picture turned for showing", "1920x1080", "30", h264, "90", false, "turned"},
      {"720p at 60", "1280x720", "60", h264, "", false, "no size and rate"},
      {"1080 lines at 30 exactly", "1920x1080", "30", h264, "", false, "no size and rate"},
      {"VP9 at a PAL size",
       "720x576",
       "25",
       {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"},
       "",
       false,
       "whole pictures only"},
      // Flagged progressive, yet a size and rate that fields come in.
      {"PAL H.264", "720x576", "25", h264, "", true, "can carry fields"},
      {"1080 lines at 29.97", "1920x1080", "30000/1001", h264, "", true, "can carry fields"},
  };
  TScratchDir dir;
  const std::string runs = dir / "runs", counter = dir / "ffmpeg";
  std::ofstream(counter) << "#!/bin/sh\necho run >> '" << runs << "'\nexec ffmpeg \"$@\"\n";
  std::filesystem::permissions(counter, std::filesystem::perms::owner_all);
  int n = 0;
  for (const TCase& c : cases) {
    // Matroska keeps no display rotation; MP4 does.
    const std::string name = "source" + std::to_string(n) + (*c.rotate ? ".mp4" : ".mkv");
    const std::string source = dir / name;
    const std::string picture =
        std::string("testsrc2=size=") + c.size + ":rate=" + c.rate + ":duration=1";
    std::vector<std::string> make = {"ffmpeg", "-hide_banner", "-nostdin", "-y",
                                     "-f",     "lavfi",        "-i",       picture};
    make.insert(make.end(), c.codec.begin(), c.codec.end());
    make.insert(make.end(), {"-pix_fmt", "yuv420p"});
    make.push_back(*c.rotate ? source + ".stored.mp4" : source);
    TRunResult made = e2e::Run(make);
    ASSERT_EQ(made.status, 0) << c.what << "\n" << made.out;
    // The display rotation is written only by a copy.
    if (*c.rotate)
      made = e2e::Run({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-i", source + ".stored.mp4",
                       "-c", "copy", "-metadata:s:v:0", std::string("rotate=") + c.rotate, source});
    ASSERT_EQ(made.status, 0) << c.what << "\n" << made.out;
    std::filesystem::remove(runs);
    const TRunResult run =
        Convert(source, {"-vcodec", "libx264", "-preset", "ultrafast", "-an"},
                dir / ("out" + std::to_string(n++) + ".mkv"), {{"FRAMEPRESS_FFMPEG", counter}});
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.out;
    const std::string told = c.looked ? "Looking for fields: " : "Not looking for fields: ";
    const size_t line = run.out.find(told);
    ASSERT_NE(line, std::string::npos) << c.what << "\n" << run.out;
    EXPECT_NE(run.out.substr(line, run.out.find('\r', line) - line).find(c.why), std::string::npos)
        << c.what << "\n"
        << run.out;
    const std::string counted = fixtures::ReadFileText(runs);
    const auto ffmpeg_runs = std::count(counted.begin(), counted.end(), '\n');
    if (c.looked) {
      EXPECT_GT(ffmpeg_runs, 1) << c.what;
      // A second's pictures, each decoded once.
      const std::string pictures = std::string(c.rate) == "25" ? "25" : "30";
      EXPECT_NE(run.out.find("Looked for fields in " + pictures + " pictures"), std::string::npos)
          << c.what << "\n"
          << run.out;
    } else {
      EXPECT_EQ(ffmpeg_runs, 1) << c.what;
      EXPECT_EQ(run.out.find("Looked for fields"), std::string::npos) << c.what << "\n" << run.out;
    }
  }
}

// A long file is looked at in three windows of 100 pictures; where the
// first shows plainly progressive pictures the other two are not decoded,
// and where it shows fields (a file flagged progressive that is woven from
// fields all the same) all three are.
TEST(Deinterlace, ALongFileIsLookedAtFurtherOnlyWhereItsFirstWindowShowsFields) {
  struct TCase {
    const char* what;
    const char* picture;
    bool woven;
  };
  const TCase cases[] = {
      {"progressive", "testsrc2=size=720x576:rate=25:duration=31", false},
      {"woven, flagged progressive",
       "testsrc2=size=720x576:rate=50:duration=31,tinterlace=mode=interleave_top", true},
  };
  TScratchDir dir;
  for (const TCase& c : cases) {
    const std::string source = dir / "long.mp4";
    ASSERT_EQ(e2e::Run({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i", c.picture,
                        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", source})
                  .status,
              0)
        << c.what;
    const TRunResult run =
        Convert(source, {"-t", "2", "-vcodec", "libx264", "-preset", "ultrafast", "-an"},
                dir / (std::string(c.woven ? "woven" : "progressive") + ".mkv"));
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.out;
    const size_t looked = run.out.find("Looked for fields in ");
    ASSERT_NE(looked, std::string::npos) << c.what << "\n" << run.out;
    const int pictures = std::atoi(run.out.c_str() + looked + 21);
    if (c.woven) {
      EXPECT_GT(pictures, 250) << c.what;
      EXPECT_NE(run.out.find("Interlaced pictures: deinterlaced"), std::string::npos) << run.out;
    } else {
      EXPECT_LT(pictures, 150) << c.what;  // one window of 100, not three
      EXPECT_EQ(run.out.find("deinterlaced"), std::string::npos) << run.out;
    }
  }
}

TEST(Deinterlace, TelecinedFilmComesOutAtFilmRateWhereTheOutputLeavesTheRateFree) {
  TScratchDir out;
  const std::string source = fixtures::Interlaced("ntsc_telecined.mp4");
  const TRunResult free_rate =
      Convert(source, {"-vcodec", "mpeg4", "-qscale", "2", "-s", "720x480"}, out / "film.mp4");
  ASSERT_EQ(free_rate.status, 0) << free_rate.out;
  EXPECT_NE(free_rate.out.find("Telecined film"), std::string::npos) << free_rate.out;
  EXPECT_EQ(VideoEntry(out / "film.mp4", "r_frame_rate"), "24000/1001");
  // 6 s of film: 144 film frames, none combed.
  EXPECT_NEAR(std::atoi(VideoEntry(out / "film.mp4", "nb_frames").c_str()), 144, 2);
  const TIdet film = Idet(out / "film.mp4");
  EXPECT_LT(film.interlaced, 3) << film.progressive;

  // The program asks for the source's 29.97: that would bring the repeated
  // pictures back, so film's rate stands; so it does under a device's 30.
  for (const auto& more : {std::vector<std::string>{}, std::vector<std::string>{"-maxfps", "30"}}) {
    const TRunResult asked =
        Convert(source, JobOptions("720x480", "30000/1001", more), out / "asked.avi");
    ASSERT_EQ(asked.status, 0) << asked.out;
    EXPECT_EQ(VideoEntry(out / "asked.avi", "r_frame_rate"), "24000/1001");
    EXPECT_NEAR(std::atoi(VideoEntry(out / "asked.avi", "nb_frames").c_str()), 144, 2);
    const TIdet film24 = Idet(out / "asked.avi");
    EXPECT_LT(film24.interlaced, 3) << film24.progressive;
  }
  // A rate a device demands stands: under 24, film's 23.976 is within it.
  const TRunResult capped =
      Convert(source, JobOptions("720x480", "15000/1001", {"-maxfps", "24"}), out / "capped.avi");
  ASSERT_EQ(capped.status, 0) << capped.out;
  EXPECT_EQ(VideoEntry(out / "capped.avi", "r_frame_rate"), "24000/1001");
}

// A subtitle burnt in makes the picture a filter graph; the pictures are
// still made whole in front of it, interlaced or telecined alike.
TEST(Deinterlace, PicturesAreMadeWholeUnderASubtitleBurntIn) {
  TScratchDir out;
  const std::string cues = out / "cues.srt";
  std::ofstream(cues) << "1\n00:00:01,000 --> 00:00:03,000\nWHOLE\n";
  const TRunResult film = Convert(fixtures::Interlaced("ntsc_telecined.mp4"),
                                  {"-vcodec", "mpeg4", "-qscale", "2", "-subfile", cues},
                                  out / "film.avi");
  ASSERT_EQ(film.status, 0) << film.out;
  EXPECT_EQ(VideoEntry(out / "film.avi", "r_frame_rate"), "24000/1001");
  EXPECT_NEAR(std::atoi(VideoEntry(out / "film.avi", "nb_frames").c_str()), 144, 2);
  EXPECT_LT(Idet(out / "film.avi").interlaced, 3);
  const TRunResult woven = Convert(fixtures::Interlaced("pal_25i.mp4"),
                                   {"-vcodec", "mpeg4", "-qscale", "2", "-subfile", cues},
                                   out / "woven.avi");
  ASSERT_EQ(woven.status, 0) << woven.out;
  const TIdet whole = Idet(out / "woven.avi");
  EXPECT_LT(whole.interlaced, 5) << whole.progressive;
}

// Title chain's first and last sectors, from the disc's own listing.
std::string TitleAddress(const std::string& root, int chain) {
  const int32_t h = ifoinfo::ifoOpen((root + "/VIDEO_TS/VIDEO_TS.IFO").c_str(), 0);
  uint8_t time[4];
  const int n = ifoinfo::ifoGetPGCIInfo(h, chain, time);
  std::vector<uint8_t> records(static_cast<size_t>(n) * ifoinfo::kIfoCellRecordSize);
  ifoinfo::ifoGetPGCICells(h, chain, records.data());
  auto sector = [&](int cell, int at) {
    const uint8_t* r = records.data() + cell * ifoinfo::kIfoCellRecordSize + at;
    return std::to_string(r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24);
  };
  return "vts://01*" + sector(0, 0) + "*" + sector(n - 1, 4) + "*0x80*0*/" + root;
}

TEST(Deinterlace, AnInterlacedDiscTitleComesOutWhole) {
  TScratchDir out;
  const std::string root = fixtures::Interlaced("ntsc_29i_dvd");
  const std::string title = TitleAddress(root, 0);
  const TRunResult whole =
      Convert(title, JobOptions("720x480", "30000/1001", {"-t", "00:00:04"}), out / "whole.avi");
  ASSERT_EQ(whole.status, 0) << whole.out;
  const TIdet after = Idet(out / "whole.avi");
  EXPECT_GT(after.progressive, 90) << after.interlaced;
  EXPECT_LT(after.interlaced, 4);

  const TRunResult kept = Convert(
      title, JobOptions("720x480", "30000/1001", {"-t", "00:00:04", "-deinterlace", "never"}),
      out / "kept.avi");
  ASSERT_EQ(kept.status, 0) << kept.out;
  EXPECT_GT(Idet(out / "kept.avi").interlaced, 90);
}

// An NTSC DVD's own rate (29.97) takes the film frames as a player shows them.
TEST(Deinterlace, ATelecinedDiscTitleToAnNtscDvdHasNoCombedPicture) {
  TScratchDir out;
  const std::string root = fixtures::Interlaced("ntsc_29i_dvd");
  const TRunResult run =
      Convert(TitleAddress(root, 1), {"-ac", "2", "-target", "ntsc-dvd"}, out / "film.mpg");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Telecined film"), std::string::npos) << run.out;
  EXPECT_EQ(VideoEntry(out / "film.mpg", "r_frame_rate"), "30000/1001");
  const TIdet after = Idet(out / "film.mpg");
  EXPECT_LT(after.interlaced, 4) << after.progressive;
  EXPECT_GT(after.progressive, 100);
}

// The distinct pictures of an output, by the numbers drawn into them.
std::vector<int> DistinctNumbers(const std::string& path) {
  std::vector<int> numbers = fixtures::FrameNumbers(path);
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// A disc of 480 film frames telecined to 29.97: each film frame comes out
// exactly once where the rate is free (the disc's row asks for its 29.97),
// and at least once, none lost, where an NTSC DVD fixes 29.97.
TEST(Deinterlace, AHardTelecinedDiscGivesEveryFilmFrameOnce) {
  TScratchDir out;
  const std::string root = fixtures::RateClip("film_480_dvd");
  const std::string title = TitleAddress(root, 0);
  std::vector<int> film(480);
  for (int i = 0; i < 480; ++i) film[static_cast<size_t>(i)] = i;
  for (const char* mode : {"auto", "always"}) {
    const std::string name = out / (std::string("film_") + mode + ".mkv");
    const TRunResult run =
        Convert(title,
                {"-r", "30000/1001", "-b", "2000000", "-ac", "2", "-deinterlace", mode, "-s",
                 "720x480", "-ar", "48000", "-vcodec", "libx264", "-preset", "ultrafast",
                 "-acodec", "aac"},
                name);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Telecined film"), std::string::npos) << run.out;
    EXPECT_EQ(VideoEntry(name, "r_frame_rate"), "24000/1001");
    EXPECT_EQ(fixtures::FrameNumbers(name), film) << mode;
  }
  const TRunResult dvd = Convert(title, {"-ac", "2", "-target", "ntsc-dvd"}, out / "film.mpg");
  ASSERT_EQ(dvd.status, 0) << dvd.out;
  EXPECT_EQ(VideoEntry(out / "film.mpg", "r_frame_rate"), "30000/1001");
  EXPECT_EQ(DistinctNumbers(out / "film.mpg"), film);
}

// The window hands the settings' choice to each job; automatic adds nothing.
TEST(Deinterlace, TheWindowsChoiceReachesTheJob) {
  FakeDialogs dialogs;
  FakeShell shell;
  TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress-deint"});
  window.show();
  QTemporaryDir out;
  window.ed_output->setText(out.path());
  ASSERT_TRUE(window.ApplyProfile(104));  // AVI: Xvid, MP3
  dialogs.AnswerOpenFiles({fixtures::Interlaced("pal_25i.mp4")});
  window.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window.lv), 1);
  window.cb_size->setCurrentIndex(window.cb_size->count() - 1);  // the source's own size
  for (TDeinterlace mode : {TDeinterlace::Never, TDeinterlace::Automatic}) {
    window.deinterlace = mode;
    window.RunCommand("converter");
    ASSERT_TRUE(PumpEventsUntil([&] { return !window.state.converting; }, 120000));
    EXPECT_EQ(window.RowStatus(0), "Finish") << window.RowDetails(0).join('\n').toStdString();
    EXPECT_EQ(window.job.channels_opt,
              mode == TDeinterlace::Never ? " -ac 2 -deinterlace never" : " -ac 2");
    const TIdet idet = Idet(window.job.output);
    if (mode == TDeinterlace::Never)
      EXPECT_GT(idet.interlaced, 140) << idet.progressive;
    else
      EXPECT_GT(idet.progressive, 140) << idet.interlaced;
  }
}

// The DVD edition: an interlaced title listed, converted at the disc's size.
TEST(Deinterlace, TheDvdEditionConvertsAnInterlacedTitleWhole) {
  FakeDialogs dialogs;
  FakeShell shell;
  TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress-dvd-deint"});
  window.show();
  QTemporaryDir out;
  window.ed_output->setText(out.path());
  ASSERT_TRUE(window.ApplyProfile(104));  // AVI: Xvid, MP3
  window.cb_size->setCurrentIndex(window.cb_size->findText("720x480(NTSC)"));
  ASSERT_GE(window.cb_size->currentIndex(), 0);
  dialogs.AnswerChooseFolder(fixtures::Interlaced("ntsc_29i_dvd"));
  window.RunCommand("dvdopen");
  ASSERT_EQ(RowCount(window.lv), 2);
  ListRow(window.lv, 1)->setCheckState(0, Qt::Unchecked);
  window.RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window.state.converting; }, 120000));
  EXPECT_EQ(window.RowStatus(0), "Finish") << window.RowDetails(0).join('\n').toStdString();
  const TIdet idet = Idet(window.job.output);
  EXPECT_GT(idet.progressive, 110) << idet.interlaced;
  EXPECT_LT(idet.interlaced, 4);
}

// The batch front reads the settings file's choice, and --deinterlace overrides it.
TEST(Deinterlace, TheBatchFrontTakesTheSettingOrItsOption) {
  TScratchDir dir;
  const std::filesystem::path settings = std::filesystem::path(dir.path()) / "framepress";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "framepress.ini") << "[output]\ndeinterlace=2\n";
  const fixtures::TEnv env = {{"XDG_CONFIG_HOME", dir.path()}};
  const std::string clip = fixtures::Interlaced("pal_25i.mp4");
  auto batch = [&](const std::string& folder, std::vector<std::string> more) {
    std::vector<std::string> args = {fixtures::BinDir() + "/framepress",
                                     "--convert",
                                     "--profile",
                                     "104",
                                     "--size",
                                     "720x576",
                                     "--output",
                                     dir / folder};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(clip);
    return e2e::Run(args, env, 300);
  };
  TRunResult run = batch("stored", {});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("deinterlacing never"), std::string::npos) << run.out;
  EXPECT_GT(Idet(dir / "stored/pal_25i.avi").interlaced, 140);
  run = batch("asked", {"--deinterlace", "auto"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_GT(Idet(dir / "asked/pal_25i.avi").progressive, 140);
}

}  // namespace
}  // namespace fp::e2e
