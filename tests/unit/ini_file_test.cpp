#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace fp {
namespace {

namespace fs = std::filesystem;

// Each test gets its own config home and a scratch folder for named paths.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    if (const char* old = getenv("XDG_CONFIG_HOME")) saved_config_home_ = old;
    config_home_ = Scratch("config");
    setenv("XDG_CONFIG_HOME", config_home_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_config_home_) {
      setenv("XDG_CONFIG_HOME", saved_config_home_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  std::string Scratch(const std::string& name) const {
    return dir_.path().toStdString() + "/" + name;
  }

  static void Put(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  QTemporaryDir dir_;
  std::string config_home_;
  std::optional<std::string> saved_config_home_;
};

struct ReadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* fallback;
  const char* want;
};

TEST_F(IniFileTest, ReadsLikeWindows) {
  const ReadCase cases[] = {
      {"plain", "[output]\npath=/v/\n", "output", "path", "d", "/v/"},
      {"section without case", "[Profiles]\nx=1\n", "PROFILES", "x", "d", "1"},
      {"key without case", "[p]\nSelcetIndex=3\n", "p", "selcetindex", "d", "3"},
      {"blanks around key and value", "[p]\n  key \t=   some value \t\n", "p", "key", "d",
       "some value"},
      {"blanks inside brackets", "[ plane ]\nvideo=0\n", "plane", "video", "d", "0"},
      {"caller's blanks", "[plane]\nvideo=0\n", " plane ", " video ", "d", "0"},
      {"double quotes dropped", "[p]\nk=\"  spaced  \"\n", "p", "k", "d", "  spaced  "},
      {"single quotes dropped", "[p]\nk='x'\n", "p", "k", "d", "x"},
      {"unmatched quote kept", "[p]\nk=\"abc\n", "p", "k", "d", "\"abc"},
      {"mixed quotes kept", "[p]\nk=\"abc'\n", "p", "k", "d", "\"abc'"},
      {"lone quote kept", "[p]\nk=\"\n", "p", "k", "d", "\""},
      {"inner quotes kept", "[p]\nk=a \"b\" c\n", "p", "k", "d", "a \"b\" c"},
      {"empty value is not the default", "[p]\nk=\n", "p", "k", "d", ""},
      {"value holding =", "[p]\nk=a=b\n", "p", "k", "d", "a=b"},
      {"missing key", "[p]\nother=1\n", "p", "k", "d", "d"},
      {"missing section", "[q]\nk=1\n", "p", "k", "d", "d"},
      {"key of the next section", "[p]\na=1\n[q]\nk=2\n", "p", "k", "d", "d"},
      {"key before any section", "k=1\n[p]\na=1\n", "p", "k", "d", "d"},
      {"commented key", "[p]\n;k=1\n  ; k=2\n", "p", "k", "d", "d"},
      {"line without =", "[p]\nk\n", "p", "k", "d", "d"},
      {"first duplicate key wins", "[p]\nk=1\nK=2\n", "p", "k", "d", "1"},
      {"first duplicate section wins", "[p]\nk=1\n[P]\nk=2\n", "p", "k", "d", "1"},
      {"Windows line ends", "[plane]\r\nvideo=0 \r\naudio=1\r\n", "plane", "audio", "d", "1"},
      {"Windows line ends, trimmed", "[plane]\r\nvideo=0 \r\n", "plane", "video", "d", "0"},
      {"byte order mark", "\xEF\xBB\xBF[p]\nk=1\n", "p", "k", "d", "1"},
      {"no final line end", "[p]\nk=last", "p", "k", "d", "last"},
      {"UTF-8 value",
       "[output]\npath=/home/zo\xC3\xAB/V\xC3\xAD"
       "deos/\n",
       "output", "path", "d",
       "/home/zo\xC3\xAB/V\xC3\xAD"
       "deos/"},
      {"UTF-8 names without case", "[\xC3\x89t\xC3\xA9]\nCl\xC3\x89=1\n", "\xC3\xA9T\xC3\x89",
       "cl\xC3\xA9", "d", "1"},
      {"default loses trailing blanks", "[p]\n", "p", "k", "  def  ", "  def"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Scratch("read.ini");
    Put(path, c.file);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.fallback, path), c.want);
  }
}

TEST_F(IniFileTest, MissingFileGivesTheDefault) {
  EXPECT_EQ(GetPrivateProfileString("p", "k", "1", Scratch("none.ini")), "1");
  EXPECT_EQ(GetPrivateProfileString("p", "k", "1", "never written.ini"), "1");
  EXPECT_FALSE(fs::exists(config_home_ + "/framepress")) << "reading must not make the folder";
}

struct WriteCase {
  const char* name;
  const char* before;  // nullptr: no file yet
  const char* section;
  const char* key;    // nullptr: delete the section
  const char* value;  // nullptr: delete the key
  const char* after;  // nullptr: still no file
};

std::optional<std::string_view> Opt(const char* s) {
  return s ? std::optional<std::string_view>(s) : std::nullopt;
}

TEST_F(IniFileTest, WritesLikeWindows) {
  const WriteCase cases[] = {
      {"new file", nullptr, "output", "path", "/v/", "[output]\npath=/v/\n"},
      {"new section at the end", "[a]\nx=1\n", "b", "y", "2", "[a]\nx=1\n\n[b]\ny=2\n"},
      {"new section after a blank line", "[a]\nx=1\n\n", "b", "y", "2", "[a]\nx=1\n\n[b]\ny=2\n"},
      {"new key at the end of its section", "[a]\nx=1\n\n; about b\n[b]\ny=2\n", "A", "z", "3",
       "[a]\nx=1\nz=3\n\n; about b\n[b]\ny=2\n"},
      {"new key in an empty section", "[a]\n[b]\ny=2\n", "a", "x", "1", "[a]\nx=1\n[b]\ny=2\n"},
      {"update keeps order, comments and spelling",
       "; top\n[Profiles]\n  SelcetIndex = 1\n; note\nother=2\n", "profiles", "selcetindex", "4",
       "; top\n[Profiles]\nSelcetIndex=4\n; note\nother=2\n"},
      {"update changes the first duplicate", "[p]\nk=1\nk=2\n", "p", "K", "3", "[p]\nk=3\nk=2\n"},
      {"update in the first duplicate section", "[p]\nk=1\n[p]\nk=2\n", "p", "k", "3",
       "[p]\nk=3\n[p]\nk=2\n"},
      {"unknown lines kept", "junk before\n[a]\nnot a key\nx=1\n", "a", "x", "2",
       "junk before\n[a]\nnot a key\nx=2\n"},
      {"empty value", "[a]\nx=1\n", "a", "x", "", "[a]\nx=\n"},
      {"delete key", "[a]\nx=1\ny=2\n[b]\nx=3\n", "a", "X", nullptr, "[a]\ny=2\n[b]\nx=3\n"},
      {"delete key and its duplicates", "[a]\nx=1\n;c\nx=2\n", "a", "x", nullptr, "[a]\n;c\n"},
      {"delete section", "[a]\nx=1\n\n[b]\n;c\ny=2\n\n[c]\nz=3\n", "B", nullptr, nullptr,
       "[a]\nx=1\n\n[c]\nz=3\n"},
      {"delete every copy of a section", "[a]\nx=1\n[b]\n[A]\ny=2\n", "a", nullptr, nullptr,
       "[b]\n"},
      {"delete missing key", "[a]\nx=1", "a", "y", nullptr, "[a]\nx=1"},
      {"delete from no file", nullptr, "a", "y", nullptr, nullptr},
      {"delete section from no file", nullptr, "a", nullptr, nullptr, nullptr},
      {"Windows line ends kept", "[a]\r\nx=1\r\n", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
      {"byte order mark kept", "\xEF\xBB\xBF[a]\nx=1\n", "a", "x", "2", "\xEF\xBB\xBF[a]\nx=2\n"},
      {"no final line end", "[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Scratch("write.ini");
    fs::remove(path);
    if (c.before) Put(path, c.before);
    EXPECT_TRUE(WritePrivateProfileString(c.section, Opt(c.key), Opt(c.value), path));
    if (c.after) {
      EXPECT_EQ(Get(path), c.after);
    } else {
      EXPECT_FALSE(fs::exists(path));
    }
  }
}

TEST_F(IniFileTest, RefusesWhatWouldNotReadBack) {
  const std::string path = Scratch("refuse.ini");
  const std::string before = "[a]\nx=1\n";
  Put(path, before);
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "two\nlines", path));
  EXPECT_FALSE(WritePrivateProfileString("a", "x\r", "1", path));
  EXPECT_FALSE(WritePrivateProfileString("a", "k=v", "1", path));
  EXPECT_FALSE(WritePrivateProfileString("a", "", "1", path));
  EXPECT_FALSE(WritePrivateProfileString("a", ";x", "1", path));
  EXPECT_FALSE(WritePrivateProfileString("a]b", "x", "1", path));
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "1", ""));
  EXPECT_EQ(Get(path), before);
}

TEST_F(IniFileTest, ValuesReadBackAsWritten) {
  const std::string path = Scratch("roundtrip.ini");
  const char* values[] = {
      "C:\\My Video\\", "/home/zo\xC3\xAB/Videos/", "", "a=b", "\"quoted\"", "0"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(WritePrivateProfileString("output", "path", value, path));
    const std::string want = std::string(value) == "\"quoted\"" ? "quoted" : value;
    EXPECT_EQ(GetPrivateProfileString("OUTPUT", "Path", "default", path), want);
  }
  ASSERT_TRUE(WritePrivateProfileString("output", "path", std::nullopt, path));
  EXPECT_EQ(GetPrivateProfileString("output", "path", "default", path), "default");
  ASSERT_TRUE(WritePrivateProfileString("output", std::nullopt, std::nullopt, path));
  EXPECT_EQ(Get(path), "");
}

TEST_F(IniFileTest, FolderlessNamesLiveInTheConfigFolder) {
  const std::string folder = config_home_ + "/framepress";
  EXPECT_EQ(IniPath("framepress.ini"), folder + "/framepress.ini");
  EXPECT_EQ(IniPath("pro framepress.ini"), folder + "/pro framepress.ini");
  EXPECT_EQ(IniPath("/etc/x/a.ini"), "/etc/x/a.ini");
  EXPECT_EQ(IniPath("sub/a.ini"), "sub/a.ini");

  // The folder is made by the first write.
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_TRUE(WritePrivateProfileString("plane", "video", "1", "pro framepress.ini"));
  EXPECT_EQ(Get(folder + "/pro framepress.ini"), "[plane]\nvideo=1\n");
  EXPECT_EQ(GetPrivateProfileString("plane", "video", "0", "pro framepress.ini"), "1");

  // A name with a folder gets no folder made for it.
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "1", Scratch("absent/a.ini")));
  EXPECT_FALSE(fs::exists(Scratch("absent")));
}

TEST_F(IniFileTest, ConfigHomeFallsBackToHome) {
  const char* old_home = getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  setenv("HOME", Scratch("home").c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(IniPath("a.ini"), Scratch("home") + "/.config/framepress/a.ini");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
  EXPECT_EQ(IniPath("a.ini"), Scratch("home") + "/.config/framepress/a.ini");
  setenv("XDG_CONFIG_HOME", (config_home_ + "/").c_str(), 1);
  EXPECT_EQ(IniPath("a.ini"), config_home_ + "/framepress/a.ini");
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(IniFileTest, ReplaceKeepsLinkModeAndLeavesNoTemporaryFile) {
  const std::string real = Scratch("real/settings.ini");
  const std::string link = Scratch("link.ini");
  Put(real, "[a]\nx=1\n");
  chmod(real.c_str(), 0600);
  fs::create_symlink(real, link);

  ASSERT_TRUE(WritePrivateProfileString("a", "x", "2", link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Get(real), "[a]\nx=2\n");
  struct stat st;
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(Scratch("real")), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFile) {
  const std::string folder = Scratch("locked");
  const std::string path = folder + "/settings.ini";
  const std::string before = "; mine\n[a]\nx=1\n";
  Put(path, before);
  chmod(folder.c_str(), 0500);
  if (access(folder.c_str(), W_OK) == 0) {
    chmod(folder.c_str(), 0700);
    GTEST_SKIP() << "running with rights that ignore folder permissions";
  }
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "2", path));
  EXPECT_FALSE(WritePrivateProfileString("a", std::nullopt, std::nullopt, path));
  chmod(folder.c_str(), 0700);
  EXPECT_EQ(Get(path), before);
}

TEST_F(IniFileTest, WriteCutShortLeavesTheOldFile) {
  // A file size limit makes the write fail half way, as a full disk would,
  // and works whatever the rights of the user running the tests.
  const std::string folder = Scratch("full");
  const std::string path = folder + "/settings.ini";
  const std::string before = "[a]\nx=1\n";
  Put(path, before);
  const std::string long_value(4096, 'v');

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  limit.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool written = WritePrivateProfileString("a", "x", long_value, path);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);

  EXPECT_FALSE(written);
  EXPECT_EQ(Get(path), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
      << "the temporary file must be removed";
}

TEST_F(IniFileTest, UnmakeableConfigFolderFails) {
  // The config home is a file, so the folder cannot be made.
  const std::string blocker = Scratch("blocker");
  Put(blocker, "");
  setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "1", "framepress.ini"));
  EXPECT_EQ(GetPrivateProfileString("a", "x", "d", "framepress.ini"), "d");
}

TEST_F(IniFileTest, ABatchIsOneReplacement) {
  const std::string path = Scratch("batch.ini");
  Put(path, "[a]\nx=1\ny=2\n");
  ASSERT_TRUE(WritePrivateProfileStrings(
      {{"a", "x", "10"}, {"b", "z", "3"}, {"a", "y", std::nullopt}, {"A", "w", "4"}}, path));
  EXPECT_EQ(Get(path), "[a]\nx=10\nw=4\n\n[b]\nz=3\n");
  // One refused change refuses the batch, and the file stays as it was.
  EXPECT_FALSE(WritePrivateProfileStrings({{"a", "x", "11"}, {"a", "bad=key", "1"}}, path));
  EXPECT_EQ(GetPrivateProfileString("a", "x", "", path), "10");
}

TEST_F(IniFileTest, AFifoInTheFilesPlaceNeitherHangsNorIsReplaced) {
  const std::string path = Scratch("fifo.ini");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(GetPrivateProfileString("a", "x", "fallback", path), "fallback");
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "1", path));
  EXPECT_FALSE(WritePrivateProfileStrings({{"a", "x", "1"}}, path));
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(IniFileTest, ALinkThatLeadsNowhereIsNotReplaced) {
  const std::string link = Scratch("dangling.ini");
  fs::create_symlink(Scratch("missing/target.ini"), link);
  EXPECT_EQ(GetPrivateProfileString("a", "x", "fallback", link), "fallback");
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "1", link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), Scratch("missing/target.ini"));
}

TEST_F(IniFileTest, OldTemporariesOfAKilledSaveAreRemoved) {
  const std::string folder = config_home_ + "/framepress";
  Put(folder + "/tool.ini", "[a]\nx=1\n");
  const std::vector<std::string> names = {".tool.ini.Ab12Cd", ".tool.ini.fresh1",
                                          ".tool.ini.toolong7", ".other.ini.Ab12Cd",
                                          "tool.ini.Ab12Cd"};
  for (const std::string& name : names) Put(folder + "/" + name, "half");
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const std::string& name : names)
    if (name != ".tool.ini.fresh1") fs::last_write_time(folder + "/" + name, old_time);
  RemoveLeftoverTemporaries("tool.ini");
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"tool.ini", ".tool.ini.fresh1", ".tool.ini.toolong7",
                                         ".other.ini.Ab12Cd", "tool.ini.Ab12Cd"}));
}

}  // namespace
}  // namespace fp
