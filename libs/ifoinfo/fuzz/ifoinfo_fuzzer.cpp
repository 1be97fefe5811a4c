// libFuzzer target: any bytes as VIDEO_TS.IFO or a VTS_nn_0.IFO, with or
// without .BUP copies, must give no listing or a bounded, consistent one,
// and never a crash or a hang.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"

namespace {

const std::string& Folder();

void RemoveFolder() {
  ifoinfo::fuzz::ClearFolder(Folder());
  rmdir(Folder().c_str());
}

// A folder of our own for the files of each input, gone again when the run
// ends (kept alive past the static destructors for that).
const std::string& Folder() {
  static const std::string* folder = [] {
    std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string path = base + "/ifoinfo-fuzz-XXXXXX";
    if (!mkdtemp(path.data())) std::abort();
    auto* made = new std::string(path);
    std::atexit(RemoveFolder);
    return made;
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = ifoinfo::fuzz::WriteInput(Folder(), data, size);
  if (path.empty()) return 0;
  if (auto listing = ifoinfo::ReadListing(path)) {
    std::string fault = ifoinfo::fuzz::CheckListing(*listing);
    if (!fault.empty()) {
      std::fprintf(stderr, "inconsistent listing: %s\n", fault.c_str());
      std::abort();
    }
  }
  return 0;
}
