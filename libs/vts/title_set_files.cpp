#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "vts.h"

namespace vts {
namespace {

// VTS_nn_0.IFO, VTS_nn_0.BUP or VTS_nn_k.VOB of title set n, any letter case.
bool OfTitleSet(const char* name, int n) {
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "VTS_%02d_", n);
  if (std::strlen(name) != 12 || strncasecmp(name, prefix, 7) != 0) return false;
  if (!std::isdigit(static_cast<unsigned char>(name[7])) || name[8] != '.') return false;
  return strcasecmp(name + 9, "IFO") == 0 || strcasecmp(name + 9, "BUP") == 0 ||
         strcasecmp(name + 9, "VOB") == 0;
}

}  // namespace

std::string TitleSetFileNotRegular(const std::string& root, int title_set) {
  struct stat st;
  if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  // Where libdvdread looks for them.
  for (const char* sub : {"/VIDEO_TS", "/video_ts", ""}) {
    const std::string folder = root + sub;
    DIR* dir = opendir(folder.c_str());
    if (!dir) continue;
    std::string found;
    while (const dirent* entry = readdir(dir)) {
      if (!OfTitleSet(entry->d_name, title_set)) continue;
      const std::string path = folder + "/" + entry->d_name;
      // stat, not open: opening a FIFO waits for a writer.
      if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        found = path;
        break;
      }
    }
    closedir(dir);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace vts
