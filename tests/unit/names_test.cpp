// What register.dat and the program share: the temporary output names, read
// back and judged; the UTF-8 cuts, the escapers and the trimming.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "names/escape.h"
#include "names/host_mark.h"
#include "names/job_key.h"
#include "names/temporary_name.h"
#include "names/utf8.h"

namespace names {
namespace {

namespace fs = std::filesystem;

constexpr char kHost[] = "0123abcd";

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string FileName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

bool WholeUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8Length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The writer on names of every shape, and the parser giving back what the
// writer put in: the host, the pid, the extension and, through the match
// with the candidate, the output it stands for.
TEST(TemporaryName, WrittenAndReadBack) {
  const std::string long_ascii = Repeat("a", 300);
  const std::string long_2 = Repeat("\xc3\xa9", 150);         // é
  const std::string long_3 = Repeat("\xe2\x82\xac", 100);     // €
  const std::string long_4 = Repeat("\xf0\x9f\x8e\xac", 80);  // 🎬
  const struct {
    std::string output;
    long pid;
    std::string temp;  // empty: only the length and the cut are checked
  } cases[] = {
      {"/v/clip.mp4", 42, "/v/.clip.part-0123abcd-42.mp4"},
      {"clip.mp4", 42, "./.clip.part-0123abcd-42.mp4"},
      {"-name.mp4", 7, "./.-name.part-0123abcd-7.mp4"},
      {"/v/-x-y-.avi", 4194304, "/v/.-x-y-.part-0123abcd-4194304.avi"},
      {"/v/noext", 42, "/v/.noext.part-0123abcd-42"},
      {"/v/a.b.c.mkv", 42, "/v/.a.b.c.part-0123abcd-42.mkv"},
      {"/v/.hidden", 42, "/v/..hidden.part-0123abcd-42"},
      {"/v/old.part-99.avi", 42, "/v/.old.part-99.part-0123abcd-42.avi"},
      {"/v/x.part-0123abcd-5.avi", 42, "/v/.x.part-0123abcd-5.part-0123abcd-42.avi"},
      {"/v/caf\xc3\xa9.webm", 42, "/v/.caf\xc3\xa9.part-0123abcd-42.webm"},
      {"/v/" + long_ascii + ".mp4", 42, ""},
      {"/v/" + long_2 + ".mp4", 42, ""},
      {"/v/x" + long_2 + ".mp4", 42, ""},  // the other byte parity
      {"/v/" + long_3 + ".mkv", 42, ""},
      {"/v/" + long_4 + ".m4v", 42, ""},
      {"/v/y" + long_4, 42, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.substr(0, 40));
    const std::string temp = TemporaryNameFor(c.output, kHost, c.pid);
    if (!c.temp.empty()) {
      EXPECT_EQ(temp, c.temp);
    }
    const std::string file = FileName(temp);
    const std::string output_name = FileName(c.output);
    EXPECT_LE(file.size(), kMaxNameBytes);
    EXPECT_TRUE(WholeUtf8(file));
    if (output_name.size() > 200) {
      EXPECT_GE(file.size(), kMaxNameBytes - 3);  // cut, not trimmed
    }
    const std::optional<TMark> mark = ParseMark(file);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->host, kHost);
    EXPECT_EQ(mark->pid, c.pid);
    EXPECT_EQ(mark->ext, SplitOutputName(c.output).ext);
    EXPECT_TRUE(MarkStandsFor(file, output_name));
    // Another name, or its own without the extension, is not it; nor, where
    // the stem was not cut, its number.
    const TOutputName split = SplitOutputName(output_name);
    EXPECT_FALSE(MarkStandsFor(file, "z" + output_name));
    if (!split.ext.empty()) {
      EXPECT_FALSE(MarkStandsFor(file, split.stem));
    }
    if (mark->stem == split.stem) {
      EXPECT_FALSE(MarkStandsFor(file, split.stem + "_1" + split.ext));
    }
  }
}

// A shortened stem is matched, not guessed: the output it stands for is the
// candidate whose own temporary name it is, here one cut inside an "é".
TEST(TemporaryName, AShortenedStemIsMatchedAgainstTheCandidate) {
  const std::string output = "b" + Repeat("\xc3\xa9", 130) + ".mp4";
  const std::string file = FileName(TemporaryNameFor("/v/" + output, kHost, 123456));
  const std::optional<TMark> mark = ParseMark(file);
  ASSERT_TRUE(mark);
  EXPECT_LT(mark->stem.size(), SplitOutputName(output).stem.size());
  EXPECT_TRUE(MarkStandsFor(file, output));
  EXPECT_FALSE(MarkStandsFor(file, "c" + output.substr(1)));
  // A folder with shorter names cuts sooner, and the match knows its limit.
  const std::string short_file = FileName(TemporaryNameFor("/v/" + output, kHost, 123456, 143));
  EXPECT_LE(short_file.size(), 143u);
  EXPECT_TRUE(MarkStandsFor(short_file, output, 143));
  EXPECT_FALSE(MarkStandsFor(short_file, output));
}

TEST(TemporaryName, NamesThatOnlyLookLikeMarksAreNone) {
  for (const std::string file :
       {".trip.part-12ab.mpg", ".trip.part-.mpg", ".trip.part-123.mpg", "trip.part-0123abcd-5.mpg",
        ".trip.part-0123abcd-.mpg", ".trip.part-0123ABCD-5.mpg", ".trip.part-0123abcd-05.mpg",
        ".trip.part-0123abc-5.mpg", ".trip.part-0123abcd-5x.mpg", ".part-0123abcd-5.mpg",
        ".trip.part-0123abcd-5.a.b", "trip.mpg", ""})
    EXPECT_FALSE(ParseMark(file)) << file;
}

// Two containers on one host, or two hosts, differ in their mark even
// where their processes have the same pid.
TEST(HostMark, TellsNamespacesAndBootsApart) {
  const std::string here = HostMark();
  EXPECT_EQ(here.size(), 8u);
  EXPECT_EQ(here.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(here, HostMark());
  const std::string a = HostMarkOf("boot-1", "machine", "pid:[4026531836]");
  EXPECT_NE(a, HostMarkOf("boot-1", "machine", "pid:[4026532175]"));
  EXPECT_NE(a, HostMarkOf("boot-2", "machine", "pid:[4026531836]"));
  EXPECT_NE(HostMarkOf("ab", "c", ""), HostMarkOf("a", "bc", ""));
  EXPECT_EQ(a, HostMarkOf("boot-1", "machine", "pid:[4026531836]"));
}

// An output name is fitted before the job runs, so that its temporary name
// and a number still fit without another cut.
TEST(FittedOutputName, LeavesRoomForTheMarkAndANumber) {
  const std::string source = Repeat("\xc3\xa9", 125) + "abcd";  // 254 bytes
  for (const std::string ext : {".mp4", ".avi", ".webm", ""}) {
    SCOPED_TRACE(ext);
    const std::string fitted = FittedOutputName("/v/" + source + ext, 255);
    const TOutputName name = SplitOutputName(fitted);
    EXPECT_TRUE(WholeUtf8(name.stem));
    EXPECT_LE(name.stem.size(), StemRoom(ext, 255));
    EXPECT_GE(name.stem.size(), StemRoom(ext, 255) - 1);
    EXPECT_EQ(name.ext, ext);
    const std::string numbered = name.dir + name.stem + "_100000" + ext;
    const std::string temp = TemporaryNameFor(numbered, kHost, 2147483647);
    const std::optional<TMark> mark = ParseMark(FileName(temp));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->stem, name.stem + "_100000");  // nothing cut
    EXPECT_LE(FileName(temp).size(), 255u);
  }
  EXPECT_EQ(FittedOutputName("/v/clip.mp4", 255), "/v/clip.mp4");
}

class MarkStateTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& file) { return dir_.path().toStdString() + "/" + file; }
  // A mark file for host and pid, written as a stray file.
  std::string Make(const std::string& host, long pid) {
    const std::string path = TemporaryNameFor(Path("clip.mp4"), host, pid);
    std::ofstream(path) << "half";
    return path;
  }
  static TMark MarkOf(const std::string& path) { return *ParseMark(FileName(path)); }
  static long GonePid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
  }
  QTemporaryDir dir_;
};

TEST_F(MarkStateTest, ARunIsGoneOnlyWhenProvablySo) {
  const std::string ours = Make(HostMark(), getpid());
  const std::string dead = Make(HostMark(), GonePid());
  const std::string alive = Make(HostMark(), getppid());
  EXPECT_EQ(MarkStateOf(ours, MarkOf(ours)), TMarkState::Ours);
  EXPECT_EQ(MarkStateOf(dead, MarkOf(dead)), TMarkState::Gone);
  EXPECT_EQ(MarkStateOf(alive, MarkOf(alive)), TMarkState::Running);

  // Another host's pid tells nothing here: its lock does, and a free lock
  // counts only once the file has been left alone for the quiet time.
  const std::string foreign = Make("feedf00d", GonePid());
  EXPECT_EQ(MarkStateOf(foreign, MarkOf(foreign)), TMarkState::Running);
  EXPECT_EQ(MarkStateOf(foreign, MarkOf(foreign), 0), TMarkState::Gone);
  const int held = open(foreign.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(MarkStateOf(foreign, MarkOf(foreign), 0), TMarkState::Running);
  // A dead local pid whose file is still locked (its ffmpeg still writing).
  const int held_dead = open(dead.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held_dead, LOCK_EX), 0);
  EXPECT_EQ(MarkStateOf(dead, MarkOf(dead)), TMarkState::Running);
  EXPECT_FALSE(RemoveIfLeftover(dead, MarkOf(dead)));
  EXPECT_FALSE(RemoveIfLeftover(foreign, MarkOf(foreign), 0));
  close(held);
  close(held_dead);
  EXPECT_TRUE(RemoveIfLeftover(dead, MarkOf(dead)));
  EXPECT_TRUE(RemoveIfLeftover(foreign, MarkOf(foreign), 0));
  EXPECT_FALSE(RemoveIfLeftover(ours, MarkOf(ours), 0));
  EXPECT_FALSE(RemoveIfLeftover(alive, MarkOf(alive), 0));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(foreign));
  EXPECT_TRUE(fs::exists(ours));
}

// A writer killed outright may stay a zombie where nothing reaps it, and
// its pid may be handed on to a newer process: neither is still writing.
TEST_F(MarkStateTest, AZombieOrANewerProcessOfTheSamePidIsNoWriter) {
  const pid_t zombie = fork();
  if (zombie == 0) _exit(0);
  const std::string of_zombie = Make(HostMark(), zombie);
  // Ended, not yet collected.
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(zombie) + "/stat");
    std::string text;
    std::getline(stat, text);
    if (text.find(") Z") != std::string::npos) break;
    usleep(10000);
  }
  EXPECT_EQ(MarkStateOf(of_zombie, MarkOf(of_zombie)), TMarkState::Gone);
  EXPECT_TRUE(RemoveIfLeftover(of_zombie, MarkOf(of_zombie)));
  waitpid(zombie, nullptr, 0);

  // The file was last written an hour before its pid's process began.
  const pid_t newer = fork();
  if (newer == 0) {
    pause();
    _exit(0);
  }
  const std::string old = Make(HostMark(), newer);
  const timespec hour_ago[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), hour_ago, 0), 0);
  const std::string fresh = TemporaryNameFor(Path("other.mp4"), HostMark(), newer);
  std::ofstream(fresh) << "half";
  EXPECT_EQ(MarkStateOf(old, MarkOf(old)), TMarkState::Gone);
  EXPECT_EQ(MarkStateOf(fresh, MarkOf(fresh)), TMarkState::Running);
  kill(newer, SIGKILL);
  waitpid(newer, nullptr, 0);
}

// Only a regular file goes: never what a link named like a mark points to,
// nor a folder.
TEST_F(MarkStateTest, LinksAndFoldersAreNeverRemoved) {
  const std::string victim = Path("victim.txt");
  std::ofstream(victim) << "keep";
  const std::string link = TemporaryNameFor(Path("clip.mp4"), HostMark(), GonePid());
  fs::create_symlink(victim, link);
  EXPECT_FALSE(RemoveIfLeftover(link, MarkOf(link), 0));
  const std::string folder = TemporaryNameFor(Path("clip.avi"), HostMark(), GonePid());
  fs::create_directory(folder);
  EXPECT_FALSE(RemoveIfLeftover(folder, MarkOf(folder), 0));
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_directory(folder));
}

// The reserved file is held: another process sees its lock taken.
TEST_F(MarkStateTest, AReservedFileIsLockedUntilClosed) {
  const std::string path = TemporaryNameFor(Path("clip.mp4"), "feedf00d", 99);
  int fd = -1;
  ASSERT_EQ(ReserveMarkedFile(path, fd), 0);
  int again = -1;
  EXPECT_EQ(ReserveMarkedFile(path, again), EEXIST);
  const pid_t child = fork();
  if (child == 0) _exit(MarkStateOf(path, MarkOf(path), 0) == TMarkState::Running ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(fd);
  EXPECT_EQ(MarkStateOf(path, MarkOf(path), 0), TMarkState::Gone);
}

TEST(Utf8, PrefixesEndOnCharacters) {
  const struct {
    std::string text;
    size_t max;
    std::string prefix;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abc", 2, "ab"},
      {"a\xc3\xa9z", 2, "a"},  // inside é
      {"a\xc3\xa9z", 3, "a\xc3\xa9"},
      {"\xe2\x82\xac\xe2\x82\xac", 5, "\xe2\x82\xac"},
      {"\xf0\x9f\x8e\xac!", 3, ""},
      {"\xf0\x9f\x8e\xac!", 4, "\xf0\x9f\x8e\xac"},
      {"ab\x80\x80\x80\x80z", 4, "ab\x80\x80"},  // stray bytes: cut where asked
      {"a\xe9z", 2, "a\xe9"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Prefix(c.text, c.max), c.prefix) << c.text;
}

TEST(Utf8, TrimmingAndCaptions) {
  EXPECT_EQ(Trimmed("  a b \r", " \r"), "a b");
  EXPECT_EQ(Trimmed("   "), "");
  EXPECT_EQ(TrimmedStart("  a  "), "a  ");
  EXPECT_EQ(CaptionStem("    Chapter_03 "), "Chapter_03 ");
  EXPECT_EQ(CaptionStem("  "), "");
}

// Log text: controls (C1 among them) and stray bytes as \xHH with capital
// digits; the terminal's the same with small ones.
TEST(Escape, PrintableTextInBothCases) {
  const struct {
    std::string text, log, terminal;
  } cases[] = {
      {"bad \x1b[2J\xe9", "bad \\x1B[2J\\xE9", "bad \\x1b[2J\\xe9"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\xC2\\x9B2J", "csi\\xc2\\x9b2J"},
      {"caf\xc3\xa9 \xf0\x9f\x8e\xac", "caf\xc3\xa9 \xf0\x9f\x8e\xac",
       "caf\xc3\xa9 \xf0\x9f\x8e\xac"},
      {"tab\tdel\x7f", "tab\\x09del\\x7F", "tab\\x09del\\x7f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintableText(c.text), c.log) << c.text;
    EXPECT_EQ(ShownText(c.text), c.terminal) << c.text;
  }
}

TEST(Escape, BannerAndFilterText) {
  EXPECT_EQ(BannerSafe("Video: x\r\nbitrate:\t1"), "Video\xE2\x88\xB6 x  bitrate\xE2\x88\xB6 1");
  EXPECT_EQ(FilterGraphPath("/v/it's a:b[1],c;d\\e.srt"),
            "/v/it\\\\\\'s a\\\\:b\\[1\\]\\,c\\;d\\\\\\\\e.srt");
}

// One job is the same source, as it is, and the same arguments; the output's
// name is not part of it.
TEST(JobKey, TheSameSourceAndChoicesAreOneJob) {
  QTemporaryDir dir;
  const std::string source = dir.path().toStdString() + "/clip.mp4";
  std::ofstream(source, std::ios::binary) << std::string(3 << 20, 'a');
  const std::vector<std::string> args = {"-y", "-i", source, "-r", "30", "-b", "800"};
  const std::string key = JobKey(args);
  ASSERT_EQ(key.size(), 16u);
  EXPECT_EQ(JobKey(args), key);
  std::vector<std::string> with_output = args;
  with_output.push_back("/out/clip.avi");
  EXPECT_EQ(JobKeyOfCommand(with_output), key);
  with_output.back() = "/out/clip_1.avi";
  EXPECT_EQ(JobKeyOfCommand(with_output), key);

  std::vector<std::string> other = args;
  other.back() = "900";
  EXPECT_NE(JobKey(other), key) << "another choice";
  // How it is run is no choice: its segments side by side, its record kept.
  for (const std::vector<std::string>& run : {std::vector<std::string>{"-segworkers", "4"},
                                              {"-jobrecord"},
                                              {"-jobrecord", "-segworkers", "2"}}) {
    std::vector<std::string> ran = args;
    ran.insert(ran.begin() + 3, run.begin(), run.end());
    EXPECT_EQ(JobKey(ran), key) << run.front();
  }
  // A byte of the head changed, the time and size kept.
  const auto time = fs::last_write_time(source);
  {
    std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(1000);
    file.put('b');
  }
  fs::last_write_time(source, time);
  EXPECT_NE(JobKey(args), key) << "another head";
  const std::string changed = JobKey(args);
  fs::last_write_time(source, time + std::chrono::seconds(1));
  EXPECT_NE(JobKey(args), changed) << "written again";

  EXPECT_EQ(JobKey({"-y", "-i", dir.path().toStdString() + "/gone.mp4"}), "");
  EXPECT_EQ(JobKey({"-y", "-i", dir.path().toStdString()}), "") << "a folder is no source";
  EXPECT_EQ(JobKey({"-i", "vts://01*0*99*0x80*0*/dvd"}).size(), 16u);
}

// A DVD title's job is the disc as it is: its address alone would take
// another disc in the same drive, or a folder authored again, for the
// one whose segments were kept.
TEST(JobKey, ADiscIsKnownByItsTitleSetFiles) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  fs::create_directory(root + "/VIDEO_TS");
  const auto write = [&](const std::string& name, size_t bytes) {
    std::ofstream(root + "/VIDEO_TS/" + name, std::ios::binary) << std::string(bytes, 'v');
  };
  write("VIDEO_TS.IFO", 100);
  write("VTS_01_0.IFO", 100);
  write("VTS_01_1.VOB", 4096);
  write("VTS_02_1.VOB", 4096);
  const std::vector<std::string> args = {"-i", "vts://01*0*1*0x80*0*/" + root, "-t", "9"};
  const std::string key = JobKey(args);
  ASSERT_EQ(key.size(), 16u);
  EXPECT_EQ(JobKey(args), key);

  write("VTS_02_1.VOB", 8192);
  EXPECT_EQ(JobKey(args), key) << "another title set's file";
  write("VTS_01_1.VOB", 8192);
  EXPECT_NE(JobKey(args), key) << "the title set written again";
  const std::string grown = JobKey(args);
  const auto time = fs::last_write_time(root + "/VIDEO_TS/VTS_01_1.VOB");
  fs::last_write_time(root + "/VIDEO_TS/VTS_01_1.VOB", time + std::chrono::seconds(1));
  EXPECT_NE(JobKey(args), grown) << "another time";
  const std::string touched = JobKey(args);
  write("VTS_01_2.VOB", 10);
  EXPECT_NE(JobKey(args), touched) << "one more file";

  // A disc image by its size; a folder that is gone is still a key, the
  // encoder tells what is wrong with it.
  const std::string image = root + "/disc.iso";
  std::ofstream(image, std::ios::binary) << std::string(4096, 'i');
  const std::vector<std::string> imaged = {"-i", "vts://01*0*1*0x80*0*/" + image};
  const std::string image_key = JobKey(imaged);
  std::ofstream(image, std::ios::binary) << std::string(8192, 'i');
  EXPECT_NE(JobKey(imaged), image_key);
  EXPECT_EQ(JobKey({"-i", "vts://01*0*1*0x80*0*/" + root + "/gone"}).size(), 16u);
}

}  // namespace
}  // namespace names
