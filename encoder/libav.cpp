#include "libav.h"

#include <dlfcn.h>

namespace encoder {
namespace {

std::string Soname(const char* lib, int major) {
  return std::string("lib") + lib + ".so." + std::to_string(major);
}

}  // namespace

const TLibav* LoadLibav(std::string& error) {
  static TLibav libav;
  static bool loaded = false;
  if (loaded) return &libav;

  void* avutil = dlopen(Soname("avutil", LIBAVUTIL_VERSION_MAJOR).c_str(), RTLD_NOW);
  void* avcodec = dlopen(Soname("avcodec", LIBAVCODEC_VERSION_MAJOR).c_str(), RTLD_NOW);
  void* avformat = dlopen(Soname("avformat", LIBAVFORMAT_VERSION_MAJOR).c_str(), RTLD_NOW);
  if (!avutil || !avcodec || !avformat) {
    error = dlerror();
    return nullptr;
  }
#define ENCODER_LIBAV_LOAD(lib, name)                                  \
  libav.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
  if (!libav.name) {                                                   \
    error = "libav has no " #name;                                     \
    return nullptr;                                                    \
  }
  ENCODER_LIBAV_FUNCTIONS(ENCODER_LIBAV_LOAD)
#undef ENCODER_LIBAV_LOAD
  loaded = true;
  return &libav;
}

}  // namespace encoder
