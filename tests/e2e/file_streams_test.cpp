// Files as people have them: phone videos turned upright, songs with covers,
// every audio track and subtitle of a file, dates and names kept, HDR made
// viewable on an ordinary screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/fm_main.h"
#include "common/fake_dialogs.h"
#include "common/fake_shell.h"
#include "convert/probe_tracks.h"
#include "encoder_support.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "platform/tthread.h"
#include "common/list_rows.h"

namespace fp::e2e {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

namespace fs = std::filesystem;

// Encoder options shared by every AVI conversion here; With appends to copies of it, so the
// constant itself never changes.
const std::vector<std::string> kAvi = {"-vcodec", "mpeg4", "-b", "2000k", "-acodec", "libmp3lame"};

// Takes options by value and appends to that copy, which lets calls nest, as in With(With(kAvi,
// {...}), choice).
std::vector<std::string> With(std::vector<std::string> options,
                              const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// Grey levels stored row by row; At reads index y * width + x with no bounds check, so callers
// keep x below width and y below height.
struct TGrey {
  int width = 0, height = 0;
  std::string pixels;  // one byte a pixel
  // The cast to unsigned char keeps levels 128..255 from turning negative when read from a
  // std::string.
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[y * width + x]); }
};

// The picture at seconds, at the output's own size, in grey levels.
TGrey Picture(const std::string& path, double seconds) {
  TGrey grey;
  // The size comes from ffprobe first so that the raw frame read below can be checked against it.
  auto size = Ffprobe(path, "v:0", "stream=width,height");
  grey.width = std::atoi(size["width"].c_str());
  grey.height = std::atoi(size["height"].c_str());
  // Putting -ss before -i seeks the input, and "file:" makes ffmpeg read the path as a plain file
  // even when it holds a colon.
  TRunResult r = Run({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", "file:" + path,
                      "-frames:v", "1", "-vf", "format=gray", "-f", "rawvideo", "pipe:1"});
  // Pixels are kept only when exactly width*height bytes came back (640x480 needs 307200);
  // otherwise they stay empty, and callers test for that.
  if (r.out.size() == static_cast<size_t>(grey.width) * grey.height) grey.pixels = r.out;
  return grey;
}

struct TBlob {
  // Bounds start inverted so the first matching row or column sets them; if nothing matches,
  // Width() comes out negative and the callers' size checks fail.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  // Bounds are inclusive: left 100 and right 199 give a width of 100.
  double Width() const { return right - left + 1; }
  double Height() const { return bottom - top + 1; }
  double CentreY() const { return (top + bottom) / 2.0; }
};

// The bounds of the pixels whose grey level lies in [low, high], counting
// only rows and columns where several do (edges blend into other levels).
TBlob Blob(const TGrey& g, int low, int high) {
  // Each matching pixel adds one to its row's count and one to its column's count.
  std::vector<int> rows(g.height, 0), cols(g.width, 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.At(x, y) >= low && g.At(x, y) <= high) ++rows[y], ++cols[x];
  TBlob b;
  for (int y = 0; y < g.height; ++y)
    if (rows[y] > 3) b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
  for (int x = 0; x < g.width; ++x)
    if (cols[x] > 3) b.left = std::min(b.left, x), b.right = std::max(b.right, x);
  return b;
}

// The fixtures' square is grey 0x50, the mark above it 0xA0, the rest white.
void ExpectUprightSquare(const std::string& output, bool check_mark) {
  const TGrey g = Picture(output, 1);
  ASSERT_FALSE(g.pixels.empty()) << output;
  // The band 55..105 brackets the square's level of 80 on both sides, leaving room for encoding
  // blur.
  const TBlob square = Blob(g, 55, 105);
  // This makes sure a square was found before its sides are divided.
  ASSERT_GT(square.Width(), 10) << output;
  const double shape = square.Width() / square.Height();
  // With the 0.06 tolerance, a square 100 pixels wide passes at heights from about 95 to 106.
  EXPECT_NEAR(shape, 1.0, 0.06) << output << ": the square came out " << square.Width() << "x"
                                << square.Height();
  if (!check_mark) return;
  // The band 140..185 brackets the mark's level of 160 and excludes both the square and the white
  // background.
  const TBlob mark = Blob(g, 140, 185);
  ASSERT_GT(mark.Width(), 3) << output;
  // Image rows count downward, so "above" means the mark's centre row is smaller than the square's
  // top row.
  EXPECT_LT(mark.CentreY(), square.top) << output << ": the mark is not above the square";
}

std::string BannerSize(const std::string& path) {
  Toriginalinfo info;
  // This reads the probe's text banner, not ffprobe's keyed output.
  const std::string banner = Probe(path).out;
  const size_t video = banner.find("Video:");
  // A file with no video stream yields an empty size.
  if (video == std::string::npos) return "";
  // The line runs to the first '\r' after "Video:"; when there is none, substr takes the rest of
  // the banner.
  std::istringstream line(banner.substr(video, banner.find('\r', video) - video));
  std::string word, size;
  while (std::getline(line, word, ','))
    if (word.find('x') != std::string::npos && std::isdigit(static_cast<unsigned char>(word[1])))
      size = word.substr(1);
  return size;
}

// --- Upright and in shape ---

TEST(FileStreams, AnyStoredTurnIsListedAndConvertedUpright) {
  struct TCase {
    const char* clip;
    bool check_mark;  // a mirrored picture's mark may come out on either side
  };
  // The cases store the turn in different ways (90, 180 and 270 degrees, mirrored, and a Matroska
  // tag); each must list and convert upright.
  for (const TCase& c : {TCase{"portrait_90.mp4", true}, TCase{"portrait_180.mp4", true},
                         TCase{"portrait_270.mp4", true}, TCase{"portrait_mirrored_90.mp4", false},
                         TCase{"portrait_tag_90.mkv", true}}) {
    SCOPED_TRACE(c.clip);
    const std::string clip = fixtures::Clip(c.clip);
    // Each clip must be listed at its upright size, whatever turn is stored.
    EXPECT_EQ(BannerSize(clip), "720x1280");
    TScratchDir dir;
    const std::string out = dir / "out.avi";
    TRunResult r =
        Convert(clip, With(kAvi, {"-s", "640x480", "-aspect", "1.3333", "-keepaspect"}), out);
    ASSERT_EQ(r.status, 0) << r.out;
    ExpectUprightSquare(out, c.check_mark);
    // Pillarboxed: the bars at the sides, the picture in the middle.
    const TGrey g = Picture(out, 1);
    // Columns 20 and 620 lie in the bars; column 320 lies inside the picture, which spans about
    // 185..455.
    EXPECT_LT(g.At(20, 240), 30);
    EXPECT_LT(g.At(620, 240), 30);
    EXPECT_GT(g.At(320, 400), 200);
  }
}

TEST(FileStreams, APortraitPhoneClipIsListedUprightAndKeepsItsShape) {
  FakeDialogs dialogs;
  FakeShell shell;
  TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress-upright"});
  window.show();
  QTemporaryDir out;
  window.ed_output->setText(out.path());
  ASSERT_TRUE(window.ApplyProfile(104));  // AVI: Xvid, MP3, at its default size
  // The window is asked to keep the source's shape for this run.
  window.keep_shape = true;
  dialogs.AnswerOpenFiles({fixtures::Clip("portrait_90.mp4")});
  window.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window.lv), 1);
  EXPECT_EQ(ListRow(window.lv, 0)->text(1), "720x1280");
  window.RunCommand("converter");
  // The event loop is pumped for up to 60000 ms, until the conversion clears its converting flag.
  ASSERT_TRUE(PumpEventsUntil([&] { return !window.state.converting; }, 60000));
  // On failure, the row's details are printed to show why.
  ASSERT_EQ(window.RowStatus(0), "Finish") << window.RowDetails(0).join('\n').toStdString();
  ExpectUprightSquare(window.job.output, true);
}

// --- Covers are not video ---

TEST(FileStreams, ASongsCoverIsNoVideoAndStaysWhereItBelongs) {
  const std::string song = fixtures::Clip("cover.mp3");
  const std::string banner = Probe(song).out;
  // The probe shows no video stream even though the song carries a cover.
  EXPECT_EQ(banner.find("Video:"), std::string::npos) << banner;
  EXPECT_NE(banner.find("Audio: mp3"), std::string::npos) << banner;

  TScratchDir dir;
  // A video profile: the song converts as one without a cover does.
  for (const char* name : {"cover.mp3", "tone.mp3"}) {
    const std::string out = dir / (std::string(name) + ".avi");
    TRunResult r = Convert(fixtures::Clip(name),
                           With(kAvi, {"-r", "25", "-s", "320x240", "-aspect", "1.3333"}), out);
    ASSERT_EQ(r.status, 0) << name << ": " << r.out;
    // An empty result means the output has no video stream at all.
    EXPECT_TRUE(Ffprobe(out, "v", "stream=codec_name").empty()) << name;
    EXPECT_EQ(Ffprobe(out, "a:0", "stream=codec_name")["codec_name"], "mp3") << name;
  }
  // Audio profiles whose containers hold covers keep it.
  for (const char* name : {"song.mp3", "song.m4a"}) {
    const std::string out = dir / name;
    // The audio codec follows the output's extension.
    const std::string codec = std::string(name).ends_with(".mp3") ? "libmp3lame" : "aac";
    // Even with -vn, the cover must come through in these containers.
    TRunResult r = Convert(song, {"-ab", "128000", "-vn", "-acodec", codec}, out);
    ASSERT_EQ(r.status, 0) << name << ": " << r.out;
    EXPECT_EQ(Ffprobe(out, "v:0", "stream=codec_name")["codec_name"], "mjpeg") << name;
    // Disposition 1 marks the stream as an attached cover picture, not a video.
    EXPECT_EQ(Ffprobe(out, "v:0", "stream_disposition=attached_pic")["DISPOSITION:attached_pic"],
              "1")
        << name;
  }
  // One that does not (WAV) gets the audio alone.
  const std::string wav = dir / "song.wav";
  ASSERT_EQ(Convert(song, {"-vn", "-acodec", "pcm_s16le"}, wav).status, 0);
  EXPECT_TRUE(Ffprobe(wav, "v", "stream=codec_name").empty());
}

// --- Every track of a file ---

// The brightest grey level in a box of the picture at 2 s.
int Brightest(const std::string& path, int x0, int y0, int x1, int y1) {
  const TGrey g = Picture(path, 2);
  // Starts at -1, which is what comes back when the picture is empty or the box lies outside it;
  // the loops stop at the picture's edges.
  int most = -1;
  for (int y = y0; y < y1 && y < g.height && !g.pixels.empty(); ++y)
    for (int x = x0; x < x1 && x < g.width; ++x) most = std::max(most, g.At(x, y));
  return most;
}

TEST(FileStreams, EveryAudioTrackAndSubtitleCanBeChosen) {
  const std::string clip = fixtures::Clip("tracks.mkv");
  Toriginalinfo info;
  ReadProbeTracks(Probe(clip).out, info);
  ASSERT_EQ(info.audio_tracks.size(), 2u);
  EXPECT_EQ(info.audio_tracks[1].title, "Director commentary\xE2\x88\xB6 part 1");
  ASSERT_EQ(info.subtitles.size(), 2u);
  // The first subtitle is text and the second is pictures; the soft-subtitle cases below rely on
  // this order.
  EXPECT_FALSE(info.subtitles[0].picture);
  EXPECT_TRUE(info.subtitles[1].picture);

  TScratchDir dir;
  // Into AVI: the tone of the chosen track, the chosen subtitle burnt in.
  struct TCase {
    std::vector<std::string> choice;
    double tone;
    bool text;  // "HELLO WORLD" near the bottom
    bool box;   // the DVD subtitle's box (240..480, 448..512)
  };
  // With no choice, track 1 plays at 440 Hz and nothing is burnt in; choosing track 2 gives 880
  // Hz; subtitle 1 puts text at the bottom and subtitle 2 draws the box.
  const TCase cases[] = {
      {{}, 440, false, false},
      {{"-audiotrack", "2"}, 880, false, false},
      {{"-subtitle", "1"}, 440, true, false},
      {{"-audiotrack", "2", "-subtitle", "2"}, 880, false, true},
  };
  int n = 0;
  for (const TCase& c : cases) {
    const std::string out = dir / ("choice" + std::to_string(n++) + ".avi");
    TRunResult r = Convert(clip, With(With(kAvi, {"-s", "720x576"}), c.choice), out);
    ASSERT_EQ(r.status, 0) << out << r.out;
    // The 5% tolerance allows 440 ± 22 Hz or 880 ± 44 Hz.
    EXPECT_NEAR(ToneHz(out), c.tone, c.tone * 0.05) << out;
    EXPECT_EQ(Brightest(out, 200, 520, 520, 560) > 150, c.text) << out;
    // The box sampled here, x 280..440 and y 460..500, lies inside the DVD subtitle's box, so only
    // that subtitle brightens it.
    EXPECT_EQ(Brightest(out, 280, 460, 440, 500) > 150, c.box) << out;
  }
  // Kept as a stream where the container holds it.
  struct TSoft {
    const char* name;
    const char* subtitle;
    const char* codec;  // "" : burnt in
    const char* language;
  };
  // Matroska keeps both subtitle kinds as streams with their language; MP4 keeps text as mov_text,
  // but a picture subtitle has an empty codec, meaning it is burnt in.
  for (const TSoft& s :
       {TSoft{"text.mkv", "1", "subrip", "eng"}, TSoft{"picture.mkv", "2", "dvd_subtitle", "ger"},
        TSoft{"text.mp4", "1", "mov_text", "eng"}, TSoft{"picture.mp4", "2", "", ""}}) {
    const std::string out = dir / s.name;
    TRunResult r =
        Convert(clip, {"-vcodec", "libx264", "-acodec", "aac", "-subtitle", s.subtitle}, out);
    ASSERT_EQ(r.status, 0) << s.name << r.out;
    auto sub = Ffprobe(out, "s:0", "stream=codec_name:stream_tags=language");
    EXPECT_EQ(sub["codec_name"], s.codec) << s.name;
    // A non-empty codec string means the subtitle is kept as a stream.
    if (*s.codec) {
      EXPECT_EQ(sub["TAG:language"], s.language) << s.name;
    } else {
      EXPECT_GT(Brightest(out, 280, 460, 440, 500), 150) << s.name;
    }
  }
  // A track the file does not have is told, not guessed.
  TRunResult r = Convert(clip, With(kAvi, {"-audiotrack", "3"}), dir / "none.avi");
  // Status 1 and a message naming the missing track are expected, not a silent fallback to another
  // track.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no audio track 3"), std::string::npos) << r.out;
}

// The batch front chooses a file's tracks by the numbers its lists show.
TEST(FileStreams, TheBatchFrontChoosesAFilesTracks) {
  TScratchDir dir, config;
  // Each run gets a scratch config directory and deletes the earlier output, so a file left by the
  // first run cannot satisfy the later check that none is written.
  auto run = [&](std::vector<std::string> choice) {
    std::vector<std::string> argv = {"env",
                                     "XDG_CONFIG_HOME=" + config.path(),
                                     fixtures::BinDir() + "/framepress",
                                     "--convert",
                                     "--profile",
                                     "2",
                                     "--size",
                                     "720x576",
                                     "--output",
                                     dir.path()};
    argv.insert(argv.end(), choice.begin(), choice.end());
    argv.push_back(fixtures::Clip("tracks.mkv"));
    fs::remove(dir / "tracks.avi");
    // This timeout matches the one ConvertRow in the frame-rate tests passes to Run.
    return e2e::Run(argv, {}, 300);
  };
  TRunResult r = run({"--audio-track", "2", "--subtitle", "2"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NEAR(ToneHz(dir / "tracks.avi"), 880, 880 * 0.05);
  EXPECT_GT(Brightest(dir / "tracks.avi", 280, 460, 440, 500), 150);
  r = run({"--audio-track", "3"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("--audio-track 3: the file has 2 audio tracks"), std::string::npos) << r.out;
  // When the track choice fails, no output file may appear.
  EXPECT_FALSE(fs::exists(dir / "tracks.avi"));
}

TEST(FileStreams, TheWindowOffersAFilesTracksAndASubtitleBesideIt) {
  TScratchDir dir;
  // The clip is copied into the scratch directory so a subtitle file with the same stem can sit
  // beside it.
  const std::string clip = dir / "holiday.mkv";
  fs::copy_file(fixtures::Clip("tracks.mkv"), clip);
  // A single cue from 1 s to 4 s; the frame read at 2 s falls inside it.
  std::ofstream(dir / "holiday.srt") << "1\n00:00:01,000 --> 00:00:04,000\nBESIDE\n";
  FakeDialogs dialogs;
  FakeShell shell;
  TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress-tracks"});
  window.show();
  QTemporaryDir out;
  window.ed_output->setText(out.path());
  ASSERT_TRUE(window.ApplyProfile(104));
  dialogs.AnswerOpenFiles({clip});
  window.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window.lv), 1);
  ASSERT_TRUE(window.cb_audio->isVisible());
  ASSERT_EQ(window.cb_audio->count(), 2);
  EXPECT_EQ(window.cb_audio->itemText(0), "English AAC mono");
  EXPECT_EQ(window.cb_audio->itemText(1), "Director commentary\xE2\x88\xB6 part 1 (French)");
  // Four entries: none, the file's two subtitles, then the subtitle file beside it.
  ASSERT_EQ(window.cb_subtitle->count(), 4);
  EXPECT_EQ(window.cb_subtitle->itemText(0), "No Subtitle");
  EXPECT_EQ(window.cb_subtitle->itemText(1), "English SubRip");
  EXPECT_EQ(window.cb_subtitle->itemText(2), "German DVD picture");
  EXPECT_EQ(window.cb_subtitle->itemText(3), "holiday.srt");
  EXPECT_EQ(window.cb_audio->currentIndex(), 0);
  EXPECT_EQ(window.cb_subtitle->currentIndex(), 0);

  window.cb_audio->setCurrentIndex(1);
  window.cb_subtitle->setCurrentIndex(3);
  window.RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window.state.converting; }, 60000));
  ASSERT_EQ(window.RowStatus(0), "Finish") << window.RowDetails(0).join('\n').toStdString();
  // Combo index 1 becomes track number 2; the option string keeps its leading space.
  EXPECT_EQ(window.job.track_opt, " -audiotrack 2");
  EXPECT_EQ(window.job.subtitle_file, dir / "holiday.srt");
  // 44 is 5% of 880.
  EXPECT_NEAR(ToneHz(window.job.output), 880, 44);
  const TGrey g = Picture(window.job.output, 2);
  ASSERT_FALSE(g.pixels.empty());
  // Bright pixels at 2 s show that the side subtitle's cue was drawn.
  EXPECT_GT(Blob(g, 200, 255).Width(), 10) << "the subtitle beside the file is burnt in";

  // Soft in Matroska.
  TRunResult r =
      Convert(clip, {"-vcodec", "libx264", "-acodec", "aac", "-subfile", dir / "holiday.srt"},
              dir / "soft.mkv");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Ffprobe(dir / "soft.mkv", "s:0", "stream=codec_name")["codec_name"], "subrip");
  // The subtitle added with -subfile must also be marked as the default stream.
  EXPECT_EQ(Ffprobe(dir / "soft.mkv", "s:0", "stream_disposition=default")["DISPOSITION:default"],
            "1");
}

// --- Dates and names ---

TEST(FileStreams, DatesAndNamesAreCarriedAndPlacesOnlyWhenAsked) {
  const std::string clip = fixtures::Clip("phone.mov");
  TScratchDir dir;
  // Creation time and title come through either way; location only with -keeplocation.
  for (bool keep : {false, true}) {
    const std::string out = dir / (keep ? "kept.mp4" : "plain.mp4");
    std::vector<std::string> options = {"-vcodec", "libx264", "-acodec", "aac"};
    if (keep) options.push_back("-keeplocation");
    TRunResult r = Convert(clip, options, out);
    ASSERT_EQ(r.status, 0) << r.out;
    auto tags = Ffprobe(out, "", "format_tags=creation_time,title,location");
    EXPECT_EQ(tags["TAG:creation_time"], "2024-07-14T10:20:30.000000Z");
    EXPECT_EQ(tags["TAG:title"], "Beach day");
    EXPECT_EQ(tags["TAG:location"], keep ? "+48.8583+002.2945/" : "") << keep;
  }
  // A file without a date of its own keeps the one it had on disk.
  const std::string undated = dir / "undated.mp4";
  fs::copy_file(fixtures::Clip("short_640x480.mp4"), undated);
  // 400 days back, far enough from now that the two timestamp checks cannot be confused.
  const auto then = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(undated, then);
  ASSERT_EQ(Convert(undated, kAvi, dir / "undated.avi").status, 0);
  // The undated source's time on disk is copied exactly onto the output.
  EXPECT_EQ(fs::last_write_time(dir / "undated.avi"), fs::last_write_time(undated));
  // A dated one is written now; its date is in the file.
  ASSERT_EQ(Convert(clip, kAvi, dir / "dated.avi").status, 0);
  // A dated source's output gets a current time on disk, later than the old one.
  EXPECT_GT(fs::last_write_time(dir / "dated.avi"), then);
}

// --- HDR made viewable ---

double MeanLuma(const std::string& path) {
  // This averages every frame of the file, not just one.
  TRunResult r = Run({"ffmpeg", "-v", "error", "-i", "file:" + path, "-vf", "format=gray", "-f",
                      "rawvideo", "pipe:1"});
  // -1 marks a file that ffmpeg could not decode.
  if (r.out.empty()) return -1;
  double sum = 0;
  for (char c : r.out) sum += static_cast<unsigned char>(c);
  return sum / r.out.size();
}

TEST(FileStreams, AnHdr10SourceIsToneMappedForAnSdrProfile) {
  const std::string clip = fixtures::Clip("hdr10.mp4");
  Toriginalinfo info;
  ReadProbeTracks(Probe(clip).out, info);
  EXPECT_TRUE(info.hdr);

  TScratchDir dir;
  const std::string ours = dir / "ours.avi";
  ASSERT_EQ(Convert(clip, With(kAvi, {"-s", "320x240"}), ours).status, 0);
  // ffmpeg's own tone mapping, and what a plain conversion makes of it.
  const std::string reference = dir / "reference.avi", plain = dir / "plain.avi";
  // ffmpeg's zscale and tonemap filters here linearise with a nominal peak of 100, map to BT.709
  // primaries with the Hable curve, then return to BT.709 TV-range yuv420p.
  ASSERT_EQ(e2e::Run({"ffmpeg", "-v", "error", "-i", clip, "-vf",
                      "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
                      "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p",
                      "-c:v", "mpeg4", "-b:v", "2000k", reference})
                .status,
            0);
  ASSERT_EQ(e2e::Run({"ffmpeg", "-v", "error", "-i", clip, "-c:v", "mpeg4", "-b:v", "2000k", plain})
                .status,
            0);
  // Both of the comparisons below are measured against this same reference.
  const double want = MeanLuma(reference);
  // Within 4 grey levels of ffmpeg's own; the washed-out plain one is ~40 off.
  EXPECT_NEAR(MeanLuma(ours), want, 4);
  // The plain conversion must differ clearly from the reference, or matching it would prove
  // nothing.
  EXPECT_GT(std::fabs(MeanLuma(plain) - want), 20);
}

TEST(FileStreams, AnHdrRowSaysSoInItsTooltip) {
  FakeDialogs dialogs;
  FakeShell shell;
  TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress-hdr"});
  window.show();
  dialogs.AnswerOpenFiles({fixtures::Clip("hdr10.mp4"), fixtures::Clip("short_640x480.mp4")});
  window.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window.lv), 2);
  // Rows follow the order the files were opened in: the HDR clip is row 0, and only its tooltip
  // ends with the HDR line.
  EXPECT_TRUE(ListRow(window.lv, 0)->toolTip(0).endsWith("\nHDR"));
  EXPECT_FALSE(ListRow(window.lv, 1)->toolTip(0).contains("HDR"));
}

}  // namespace
}  // namespace fp::e2e
