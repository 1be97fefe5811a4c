// Which way the arrows point: a folder of src/ includes only the folders
// beneath it, and libs/ and the encoder include nothing of src/. A new
// include that points up fails here, naming the file and the line.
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
  auto scan = [&](const fs::path& folder, const std::string& from,
                  const std::set<std::string>& allowed) {
    if (!fs::is_directory(folder)) return;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      std::ifstream in(entry.path());
      int number = 0;
      for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch match;
        if (from == "core" && std::regex_search(line, widget_line))
          found.push_back(fs::relative(entry.path(), root).string() + ":" +
                          std::to_string(number) + ": core -> widgets");
        if (!std::regex_search(line, match, include_line)) continue;
        const std::string to = match[1];
        if (to == from || !kBeneath.contains(to) || allowed.contains(to)) continue;
        found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(number) +
                        ": " + from + " -> " + to);
      }
    }
  };
  for (const auto& [folder, allowed] : kBeneath) scan(root / "src" / folder, folder, allowed);
  for (const char* below : {"libs", "encoder"}) scan(root / below, below, {});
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
  std::vector<std::string> found = UpwardIncludes(root.path().toStdString());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"libs/vts/vts.cpp:2: libs -> platform",
                                             "src/core/queue.cpp:2: core -> widgets",
                                             "src/core/queue.cpp:3: core -> batch",
                                             "src/platform/text.h:2: platform -> app",
                                             "src/sources/record.cpp:2: sources -> convert"}));
}

}  // namespace
}  // namespace fp
