// libFuzzer target: any bytes as VIDEO_TS.IFO or VTS_01_0.IFO must give no
// listing or a bounded, consistent one, and never a crash or a hang.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string path = base + "/ifoinfo-fuzz-" + std::to_string(getpid());
    mkdir(path.c_str(), 0700);
    return path;
  }();
  return folder;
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
