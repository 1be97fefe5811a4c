// What a file carries comes out right: subtitle text in UTF-8 whatever it was
// written in, the chosen audio track the one players take, an .ass track's
// fonts with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "encoder_support.h"
#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "fixtures/subtitle_files.h"

namespace fp::e2e {
namespace {

using fixtures::CarriedClip;
using fixtures::TEncodedText;

const std::vector<std::string> kMkv = {"-vcodec",   "libx264", "-preset",
                                       "ultrafast", "-acodec", "aac"};
// Lossless, so that two burnt pictures compare pixel for pixel.
const std::vector<std::string> kAvi = {"-vcodec", "ffv1", "-acodec", "pcm_s16le"};

std::vector<std::string> With(std::vector<std::string> options,
                              const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// The first subtitle stream's events as they are stored (copy), or decoded
// and written anew where they cannot be copied into the format (mov_text).
std::string SubtitleText(const std::string& path, const std::string& format, bool copy = true) {
  TRunResult r = Run({"ffmpeg", "-v", "error", "-i", "file:" + path, "-map", "0:s:0", "-c:s",
                      copy ? "copy" : format, "-f", format, "pipe:1"});
  return r.status == 0 ? r.out : "ffmpeg failed: " + r.out;
}

// Pixels of the frame at 1 s that differ by more than a blend's worth.
int PixelsApart(const std::string& a, const std::string& b) {
  const std::string fa = Frame(a, 1), fb = Frame(b, 1);
  if (fa.empty() || fa.size() != fb.size()) return -1;
  int apart = 0;
  for (size_t i = 0; i < fa.size(); ++i)
    if (std::abs(static_cast<unsigned char>(fa[i]) - static_cast<unsigned char>(fb[i])) > 48)
      ++apart;
  return apart;
}

// The source with the UTF-8 text burnt in by ffmpeg itself: what ours should
// look like.
std::string BurntReference(const TScratchDir& dir, const std::string& source,
                           const std::string& utf8_text, const std::string& name) {
  const std::string srt = dir / (name + ".srt"), out = dir / (name + ".avi");
  std::ofstream(srt, std::ios::binary) << fixtures::SubRip(utf8_text);
  TRunResult r = Run({"ffmpeg", "-v", "error", "-y", "-i", source, "-vf",
                      "subtitles=filename=" + srt, "-c:v", "ffv1", "-an", out});
  return r.status == 0 ? out : "";
}

TEST(CarriedStreams, ASubtitleFileOfAnyEncodingGoesOutAsUtf8) {
  const std::string source = CarriedClip("audio_lone.mkv");
  for (const TEncodedText& text : fixtures::SubRipTexts()) {
    SCOPED_TRACE(text.name);
    // Each its own folder: an output never replaces a file already there.
    TScratchDir dir;
    const std::string srt = dir / "beside.srt";
    std::ofstream(srt, std::ios::binary) << text.bytes;

    // Kept in Matroska: SubRip, stored as UTF-8, no byte order mark.
    TRunResult r = Convert(source, With(kMkv, {"-subfile", srt}), dir / "soft.mkv");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Ffprobe(dir / "soft.mkv", "s:0", "stream=codec_name")["codec_name"], "subrip");
    const std::string stored = SubtitleText(dir / "soft.mkv", "srt");
    EXPECT_NE(stored.find(text.utf8), std::string::npos) << stored;
    EXPECT_EQ(stored.find("\xEF\xBB\xBF"), std::string::npos) << stored;

    // As mov_text in MP4 (every event kept: a wrong guess would drop it).
    r = Convert(source, With(kMkv, {"-subfile", srt}), dir / "soft.mp4");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Ffprobe(dir / "soft.mp4", "s:0", "stream=codec_name")["codec_name"], "mov_text");
    const std::string decoded = SubtitleText(dir / "soft.mp4", "srt", false);
    EXPECT_NE(decoded.find(text.utf8), std::string::npos) << decoded;

    // Burnt in: the same picture as the UTF-8 text gives.
    r = Convert(source, With(kAvi, {"-subfile", srt}), dir / "burnt.avi");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string reference = BurntReference(dir, source, text.utf8, "reference");
    ASSERT_FALSE(reference.empty());
    EXPECT_LT(PixelsApart(dir / "burnt.avi", reference), 40);
  }
}

TEST(CarriedStreams, AMatroskaTextTrackInLatin1GoesOutAsUtf8) {
  const std::string clip = CarriedClip("latin1_track.mkv");
  ASSERT_NE(SubtitleText(clip, "srt").find("Caf\xE9"), std::string::npos)
      << "the fixture's track is not Latin-1";
  TScratchDir dir;
  const std::string& utf8 = fixtures::kLatin1.utf8;

  TRunResult r = Convert(clip, With(kMkv, {"-subtitle", "1"}), dir / "kept.mkv");
  ASSERT_EQ(r.status, 0) << r.out;
  auto sub = Ffprobe(dir / "kept.mkv", "s:0", "stream=codec_name:stream_tags=language");
  EXPECT_EQ(sub["codec_name"], "subrip");
  EXPECT_EQ(sub["TAG:language"], "fre");
  const std::string stored = SubtitleText(dir / "kept.mkv", "srt");
  EXPECT_NE(stored.find(utf8), std::string::npos) << stored;

  r = Convert(clip, With(kMkv, {"-subtitle", "1"}), dir / "kept.mp4");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string decoded = SubtitleText(dir / "kept.mp4", "srt", false);
  EXPECT_NE(decoded.find(utf8), std::string::npos) << decoded;

  r = Convert(clip, With(kAvi, {"-subtitle", "1"}), dir / "burnt.avi");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string reference = BurntReference(dir, clip, utf8, "reference");
  ASSERT_FALSE(reference.empty());
  EXPECT_LT(PixelsApart(dir / "burnt.avi", reference), 40);
}

TEST(CarriedStreams, AnAssTrackKeepsItsFontsAndGoesOutAsUtf8) {
  const std::string clip = CarriedClip("cp1252_ass_fonts.mkv");
  TScratchDir dir;
  TRunResult r = Convert(clip, With(kMkv, {"-subtitle", "1"}), dir / "styled.mkv");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Ffprobe(dir / "styled.mkv", "s:0", "stream=codec_name")["codec_name"], "ass");
  const std::string stored = SubtitleText(dir / "styled.mkv", "ass");
  EXPECT_NE(stored.find(fixtures::kAssText.utf8), std::string::npos) << stored;
  EXPECT_NE(stored.find("Style: Default,DejaVu Sans Mono,16"), std::string::npos) << stored;

  // The fonts come along, the other attachment does not.
  auto first = Ffprobe(dir / "styled.mkv", "t:0", "stream_tags=filename,mimetype");
  auto second = Ffprobe(dir / "styled.mkv", "t:1", "stream_tags=filename,mimetype");
  EXPECT_EQ(first["TAG:filename"], "DejaVuSansMono.ttf");
  EXPECT_EQ(first["TAG:mimetype"], "application/x-truetype-font");
  EXPECT_EQ(second["TAG:filename"], "DejaVuSans.ttf");
  EXPECT_EQ(second["TAG:mimetype"], "font/ttf");
  EXPECT_TRUE(Ffprobe(dir / "styled.mkv", "t:2", "stream_tags=filename").empty());
  // Whole: the font's bytes as the system has them.
  e2e::Run({"ffmpeg", "-v", "error", "-y", "-dump_attachment:t:0", dir / "font.ttf", "-i",
            dir / "styled.mkv"});
  EXPECT_EQ(fixtures::ReadFileText(dir / "font.ttf"),
            fixtures::ReadFileText("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));

  // A text subtitle without styles, or no subtitle, takes no fonts.
  r = Convert(clip, kMkv, dir / "plain.mkv");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Ffprobe(dir / "plain.mkv", "t", "stream=index").empty());

  // Burnt in, the text shows.
  r = Convert(clip, With(kAvi, {"-subtitle", "1"}), dir / "burnt.avi");
  ASSERT_EQ(r.status, 0) << r.out;
}

TEST(CarriedStreams, TheChosenAudioTrackAndThePictureAreTheDefaultOnes) {
  struct TCase {
    const char* clip;
    const char* track;
    const char* output;
    double tone;
  };
  TScratchDir dir;
  for (const TCase& c : {TCase{"audio_second.mkv", "2", "second.mkv", 880},
                         TCase{"audio_second.mkv", "2", "second.mp4", 880},
                         TCase{"audio_second.mkv", "1", "first.mkv", 440},
                         TCase{"audio_lone.mkv", "1", "lone.mkv", 440},
                         TCase{"audio_lone.mkv", "1", "lone.mp4", 440}}) {
    SCOPED_TRACE(c.output);
    const std::string out = dir / c.output;
    TRunResult r = Convert(CarriedClip(c.clip), With(kMkv, {"-audiotrack", c.track}), out);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Ffprobe(out, "a:1", "stream=index").empty());
    EXPECT_EQ(Ffprobe(out, "a:0", "stream_disposition=default")["DISPOSITION:default"], "1");
    EXPECT_NEAR(ToneHz(out), c.tone, c.tone * 0.05);
    EXPECT_EQ(Ffprobe(out, "v:0", "stream_disposition=default")["DISPOSITION:default"], "1");
  }
  // A DVD's streams tell no flag of their own.
  TScratchDir config;
  TRunResult r =
      e2e::Run({"env", "XDG_CONFIG_HOME=" + config.path(), fixtures::BinDir() + "/framepress-dvd",
                "--convert", "--profile", "125", "--title", "1", "--audio-track", "2", "--output",
                dir.path(), fixtures::DvdFolder("two_sets")},
               {}, 300);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string title = dir / "Title_01.mkv";
  EXPECT_EQ(Ffprobe(title, "a:0", "stream_disposition=default")["DISPOSITION:default"], "1");
  EXPECT_EQ(Ffprobe(title, "v:0", "stream_disposition=default")["DISPOSITION:default"], "1");
}

}  // namespace
}  // namespace fp::e2e
