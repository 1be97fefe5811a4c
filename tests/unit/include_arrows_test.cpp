// Which way the arrows point: a folder of src/ includes only the folders
// beneath it, and libs/ and the encoder include nothing of src/. libs/names,
// which the encoder and src/ share, includes only itself and the system's
// headers: nothing of src/, of the encoder or of Qt. A new include that
// points up fails here, naming the file and the line.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fp {
namespace {

namespace fs = std::filesystem;

// What each folder of src/ may include besides itself.
const std::map<std::string, std::set<std::string>> kBeneath = {
    {"platform", {}},
    {"ui", {"platform"}},
    {"sources", {"platform"}},
    {"profiles", {"platform", "sources", "ui"}},
    {"convert", {"platform", "sources", "profiles"}},
    {"preview", {"platform", "sources", "profiles", "convert", "ui"}},
    {"core", {"platform", "sources", "profiles", "convert"}},
    {"batch", {"platform", "sources", "profiles", "convert", "core"}},
    {"app", {"platform", "sources", "profiles", "convert", "core", "ui", "preview", "batch"}},
};

// "file:line: folder -> included" for every include of the tree under root
// that points up, and "core -> widgets" for a widget the queue must do without.
std::vector<std::string> UpwardIncludes(const fs::path& root) {
  static const std::regex include_line(R"(^\s*#\s*include\s*["<]([a-z_]+)/)");
  static const std::regex widget_line(
      R"(^\s*#\s*include\s*<(QtWidgets/|QWidget|QApplication|QAbstract\w*View|QTree\w+|QDialog|QMessageBox|QComboBox|QLineEdit|QLabel|QProgressBar|QPushButton)\b)");
  std::vector<std::string> found;
  // Calls take(place, line) for every line of the C++ files under folder.
  const auto each_line = [&](const fs::path& folder, const auto& take) {
    if (!fs::is_directory(folder)) return;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      std::ifstream in(entry.path());
      int number = 0;
      for (std::string line; std::getline(in, line);)
        take(fs::relative(entry.path(), root).string() + ":" + std::to_string(++number), line);
    }
  };
  const auto scan = [&](const fs::path& folder, const std::string& from,
                        const std::set<std::string>& allowed) {
    each_line(folder, [&](const std::string& place, const std::string& line) {
      std::smatch match;
      if (from == "core" && std::regex_search(line, widget_line))
        found.push_back(place + ": core -> widgets");
      if (!std::regex_search(line, match, include_line)) return;
      const std::string to = match[1];
      if (to == from || !kBeneath.contains(to) || allowed.contains(to)) return;
      found.push_back(place + ": " + from + " -> " + to);
    });
  };
  for (const auto& [folder, allowed] : kBeneath) scan(root / "src" / folder, folder, allowed);
  for (const char* below : {"libs", "encoder"}) scan(root / below, below, {});
  // names: its own headers and the system's, nothing else.
  static const std::regex any_include(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
  each_line(root / "libs" / "names", [&](const std::string& place, const std::string& line) {
    std::smatch match;
    if (!std::regex_search(line, match, any_include)) return;
    const std::string to = match[2];
    const bool own = match[1] == "\"" && to.rfind("names/", 0) == 0;
    const bool system = match[1] == "<" && to.front() != 'Q';
    if (!own && !system) found.push_back(place + ": names -> " + to);
  });
  return found;
}

TEST(IncludeArrows, NoFolderIncludesOneAboveIt) {
  const std::vector<std::string> found = UpwardIncludes(FP_SOURCE_DIR);
  std::string list;
  for (const std::string& line : found) list += line + "\n";
  EXPECT_TRUE(found.empty()) << list;
}

TEST(IncludeArrows, AnUpwardIncludeIsFound) {
  QTemporaryDir root;
  auto write = [&](const std::string& name, const std::string& text) {
    const fs::path path = fs::path(root.path().toStdString()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  };
  write("src/convert/job.h", "#include \"convert/other.h\"\n#include \"sources/record.h\"\n");
  write("src/sources/record.cpp", "// arrow\n  #  include \"convert/job.h\"\n");
  write("src/platform/text.h", "#include <QString>\n#include <app/main_state.h>\n");
  write("src/core/queue.cpp", "#include <QTimer>\n#include <QTreeView>\n#include \"batch/run.h\"\n");
  write("libs/vts/vts.cpp", "#include \"vts/vts.h\"\n#include \"platform/text.h\"\n");
  // names is shared below both: either may include it, it includes neither.
  write("encoder/output_file.cpp", "#include \"output_file.h\"\n#include \"names/utf8.h\"\n");
  write("src/convert/file_job.cpp", "#include \"names/temporary_name.h\"\n");
  write("libs/names/utf8.cpp",
        "#include \"names/utf8.h\"\n#include <string>\n#include \"convert/file_job.h\"\n"
        "#include \"output_file.h\"\n#include <QString>\n");
  std::vector<std::string> found = UpwardIncludes(root.path().toStdString());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"libs/names/utf8.cpp:3: libs -> convert",
                                             "libs/names/utf8.cpp:3: names -> convert/file_job.h",
                                             "libs/names/utf8.cpp:4: names -> output_file.h",
                                             "libs/names/utf8.cpp:5: names -> QString",
                                             "libs/vts/vts.cpp:2: libs -> platform",
                                             "src/core/queue.cpp:2: core -> widgets",
                                             "src/core/queue.cpp:3: core -> batch",
                                             "src/platform/text.h:2: platform -> app",
                                             "src/sources/record.cpp:2: sources -> convert"}));
}

}  // namespace
}  // namespace fp
