// The program as `make install` lays it out: installed into a temporary
// DESTDIR under an unusual prefix, the tree checked, the desktop data
// validated with the desktop's own checkers, and each launcher started from
// its desktop entry on a private X server until its window comes up.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "encoder_support.h"
#include "fixtures/fixtures.h"
#include "sources/file_sources.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "/opt/framepress-test";
const std::string kAppId = FP_APP_ID;

std::string Read(const fs::path& path) {
  return fixtures::ReadFileText(path.string());
}

// One installation for the whole suite: installing is the slow part.
class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TScratchDir;
    // Installing records what it wrote in the build tree; that record stays
    // as the last real installation left it.
    const fs::path manifest = fs::path(FP_BUILD_DIR) / "install_manifest.txt";
    const bool had_manifest = fs::exists(manifest);
    const std::string previous = had_manifest ? Read(manifest) : std::string();
    const TRunResult r = e2e::Run({FP_CMAKE, "--install", FP_BUILD_DIR, "--prefix", kPrefix},
                                  {{"DESTDIR", DestDir()}});
    if (had_manifest)
      std::ofstream(manifest, std::ios::binary | std::ios::trunc) << previous;
    else
      fs::remove(manifest);
    install_log_ = new std::string(r.out);
    install_status_ = r.status;
  }
  static void TearDownTestSuite() {
    delete scratch_;
    delete install_log_;
  }
  void SetUp() override { ASSERT_EQ(install_status_, 0) << *install_log_; }

  static std::string DestDir() { return *scratch_ / "dest"; }
  static fs::path Root() { return fs::path(DestDir()) / fs::path(kPrefix).relative_path(); }
  static fs::path Entry(const std::string& id) { return Root() / "share/applications" / id; }

  static TScratchDir* scratch_;
  static std::string* install_log_;
  static int install_status_;
};

TScratchDir* Install::scratch_ = nullptr;
std::string* Install::install_log_ = nullptr;
int Install::install_status_ = -1;

TEST_F(Install, WritesTheProgramFolderLaunchersAndDesktopDataUnderThePrefixOnly) {
  const std::string root = Root().string();
  for (const auto& entry : fs::recursive_directory_iterator(DestDir())) {
    const std::string path = entry.path().string();
    const bool inside = path == root || path.rfind(root + "/", 0) == 0;
    const bool on_the_way = entry.is_directory() && root.rfind(path + "/", 0) == 0;
    EXPECT_TRUE(inside || on_the_way) << path;
  }

  const fs::path folder = Root() / "lib/framepress";
  for (const char* name : {"framepress", "register.dat"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name))) << name;
    EXPECT_NE(fs::status(folder / name).permissions() & fs::perms::owner_exec, fs::perms::none)
        << name;
  }
  EXPECT_EQ(fs::read_symlink(folder / "framepress-dvd"), "framepress");
  // The cluster script names the program folder it was installed into: a
  // scheduler runs a copy of it from elsewhere.
  const fs::path script = folder / "convert-item.sh";
  EXPECT_NE(fs::status(script).permissions() & fs::perms::others_exec, fs::perms::none);
  EXPECT_NE(Read(script).find("installed_with=\"" + std::string(kPrefix) + "/lib/framepress\"\n"),
            std::string::npos)
      << Read(script);
  for (const char* name : {"profiles.qel", "skn.skn"})
    EXPECT_EQ(Read(folder / name), Read(fs::path(FP_BIN_DIR) / name)) << name;
  for (const auto& image : fs::recursive_directory_iterator(fs::path(FP_BIN_DIR) / "images"))
    EXPECT_TRUE(fs::exists(folder / fs::relative(image.path(), FP_BIN_DIR))) << image.path();

  // A launcher points at the program folder's own name for its edition, by a
  // relative link, so that a staged or moved tree keeps working.
  for (const std::string launcher : {"framepress", "framepress-dvd"}) {
    const fs::path link = Root() / "bin" / launcher;
    ASSERT_TRUE(fs::is_symlink(link)) << launcher;
    EXPECT_TRUE(fs::read_symlink(link).is_relative()) << launcher;
    EXPECT_EQ((link.parent_path() / fs::read_symlink(link)).lexically_normal(), folder / launcher);
  }

  const fs::path icons = Root() / "share/icons/hicolor";
  EXPECT_TRUE(fs::exists(icons / "scalable/apps" / (kAppId + ".svg")));
  for (int size : {48, 128, 256}) {
    const std::string folder_name = std::to_string(size) + "x" + std::to_string(size);
    const QImage png(QString::fromStdString((icons / folder_name / "apps" / (kAppId + ".png"))));
    EXPECT_EQ(png.size(), QSize(size, size)) << size;
    EXPECT_TRUE(png.hasAlphaChannel()) << size;
  }
  EXPECT_TRUE(fs::exists(Root() / "share/metainfo" / (kAppId + ".metainfo.xml")));
}

TEST_F(Install, DesktopDataPassesTheDesktopsCheckers) {
  const std::vector<std::vector<std::string>> checks = {
      {"desktop-file-validate", Entry(kAppId + ".desktop")},
      {"desktop-file-validate", Entry(kAppId + "Dvd.desktop")},
      {"appstreamcli", "validate", "--no-net",
       Root() / "share/metainfo" / (kAppId + ".metainfo.xml")},
  };
  for (const auto& check : checks) {
    const TRunResult r = e2e::Run(check);
    EXPECT_EQ(r.status, 0) << check.back() << "\n" << r.out;
    if (check[0] == "desktop-file-validate") {
      EXPECT_EQ(r.out, "") << check.back();
    }
  }
}

// The keys of a desktop entry's main group.
std::map<std::string, std::string> DesktopEntry(const fs::path& path) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(Read(path));
  bool main_group = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with('['))
      main_group = line == "[Desktop Entry]";
    else if (const size_t eq = line.find('='); main_group && eq != std::string::npos)
      keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

TEST_F(Install, EntriesNameTheirLauncherAndTheInstalledIcon) {
  const std::map<std::string, std::string> commands = {
      {kAppId + ".desktop", "framepress %F"}, {kAppId + "Dvd.desktop", "framepress-dvd %F"}};
  for (const auto& [id, command] : commands) {
    auto keys = DesktopEntry(Entry(id));
    EXPECT_EQ(keys["Exec"], command) << id;
    EXPECT_EQ(keys["Icon"], kAppId) << id;
    EXPECT_EQ(keys["StartupWMClass"], command.substr(0, command.find(' '))) << id;
  }
}

// "Open with" offers the file edition for every kind of file its Add Files
// dialog takes, as far as the MIME database knows the kind.
TEST_F(Install, FileEditionTakesTheVideoTypesOfItsAddFilesFilter) {
  const QStringList listed =
      QString::fromStdString(DesktopEntry(Entry(kAppId + ".desktop"))["MimeType"]).split(';');
  const QString filter = QString::fromLatin1(kAddFilesFilter).section(";;", 0, 0);
  const QStringList patterns = filter.section('(', 1).chopped(1).split(' ', Qt::SkipEmptyParts);
  ASSERT_GT(patterns.size(), 10) << filter.toStdString();
  // Playlists: names of streams elsewhere, with no picture to probe.
  const std::set<QString> playlists = {"*.asx", "*.ram"};
  QMimeDatabase database;
  for (const QString& pattern : patterns) {
    if (playlists.count(pattern)) continue;
    const QList<QMimeType> types = database.mimeTypesForFileName("clip" + pattern.mid(1));
    if (types.isEmpty()) continue;
    bool named = false;
    for (const QMimeType& type : types) named = named || listed.contains(type.name());
    EXPECT_TRUE(named) << pattern.toStdString() << " as " << types.first().name().toStdString();
  }
}

TEST_F(Install, IconIsDrawnInTheSkinsPalette) {
  const std::string svg = Read(Root() / "share/icons/hicolor/scalable/apps" / (kAppId + ".svg"));
  const std::string skin = Read(Root() / "lib/framepress/skn.skn");
  const QRegularExpression colour("#[0-9a-fA-F]{6}\\b");
  auto it = colour.globalMatch(QString::fromStdString(svg));
  int count = 0;
  for (; it.hasNext(); ++count) {
    const std::string used = it.next().captured().toLower().toStdString();
    EXPECT_NE(skin.find('"' + used), std::string::npos) << used;
  }
  EXPECT_GT(count, 2);
}

// The centre of a skin object of the main window, by its name.
QPoint SkinObjectCentre(const fs::path& skin, const QString& name) {
  std::vector<QJsonValue> open = {
      QJsonDocument::fromJson(QByteArray::fromStdString(Read(skin))).object().value("forms")};
  while (!open.empty()) {
    const QJsonValue value = open.back();
    open.pop_back();
    if (value.isArray())
      for (const QJsonValue& item : value.toArray()) open.push_back(item);
    if (!value.isObject()) continue;
    const QJsonObject object = value.toObject();
    const QJsonArray rect = object.value("rect").toArray();
    if (object.value("name").toString() == name && rect.size() == 4)
      return QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt()).center();
    for (const QJsonValue& member : object) open.push_back(member);
  }
  return {-1, -1};
}

// Each entry's command, looked up in the installed bin as the desktop would,
// on a private X server. The window that comes up carries the class the
// entry names (so the desktop matches the two), and it is the edition's: the
// edition's own button, clicked where it sits, opens the edition's folder
// chooser (the other edition has another button there).
TEST_F(Install, EachEntryStartsItsEdition) {
  // Each try starts its own X server and waits until it answers; a server
  // or program that dies on the way is tried again, and its words are kept.
  const char* script = R"sh(
    try_once() {
      rm -f "$1/display"
      Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp 4>"$1/display" 2>>"$1/xvfb.log" &
      xvfb=$!
      while [ ! -s "$1/display" ] && kill -0 $xvfb 2>/dev/null; do sleep 0.05; done
      export DISPLAY=":$(cat "$1/display")"
      answered=
      for i in $(seq 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && answered=1 && break
        kill -0 $xvfb 2>/dev/null || break
        sleep 0.1
      done
      window=
      if [ -n "$answered" ]; then
        $2 & app=$!
        for i in $(seq 100); do
          window=$(xdotool search --onlyvisible --class "^$3\$" 2>/dev/null | head -n 1)
          [ -n "$window" ] && break
          kill -0 $app 2>/dev/null || break
          sleep 0.1
        done
      fi
      if [ -z "$window" ]; then
        echo "no window on $DISPLAY (server answered: ${answered:-no})"
        kill $app $xvfb 2>/dev/null
        wait
        return 1
      fi
      echo "window: $window"
      for i in $(seq 25); do
        xdotool mousemove --window "$window" $4 $5 click 1
        sleep 0.2
        if xdotool search --onlyvisible --name "^$6\$" >/dev/null 2>&1; then
          echo "opened: $6"
          break
        fi
      done
      echo "exe: $(readlink /proc/$app/exe)"
      kill $app $xvfb
      wait
    }
    try_once "$@" || try_once "$@" || try_once "$@" || cat "$1/xvfb.log"
  )sh";
  struct TEdition {
    std::string entry;
    QString button;
    std::string chooser;
  };
  const TEdition editions[] = {
      {kAppId + ".desktop", "openfolder", "File Directory"},
      {kAppId + "Dvd.desktop", "dvdopen", "Select DVD Directory"},
  };
  for (const TEdition& edition : editions) {
    TScratchDir home;
    auto keys = DesktopEntry(Entry(edition.entry));
    const std::string command = keys["Exec"].substr(0, keys["Exec"].find(" %F"));
    fs::create_directory(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    const TEnv env = {{"PATH", (Root() / "bin").string() + ":" + getenv("PATH")},
                      {"HOME", home.path()},
                      {"XDG_CONFIG_HOME", home / "config"},
                      {"XDG_CACHE_HOME", home / "cache"},
                      {"XDG_RUNTIME_DIR", home / "runtime"},
                      {"QT_QPA_PLATFORM", "xcb"}};
    const QPoint at = SkinObjectCentre(Root() / "lib/framepress/skn.skn", edition.button);
    ASSERT_GT(at.x(), 0) << edition.button.toStdString();
    const TRunResult r =
        e2e::Run({"sh", "-c", script, "sh", home.path(), command, keys["StartupWMClass"],
                  std::to_string(at.x()), std::to_string(at.y()), edition.chooser},
                 env, 60);
    EXPECT_NE(r.out.find("opened: " + edition.chooser), std::string::npos) << edition.entry << "\n"
                                                                           << r.out;
    EXPECT_NE(r.out.find("exe: " + (Root() / "lib/framepress/framepress").string()),
              std::string::npos)
        << edition.entry << "\n"
        << r.out;
  }
}

}  // namespace
}  // namespace fp::e2e
