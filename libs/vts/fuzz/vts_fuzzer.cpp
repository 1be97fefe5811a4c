// libFuzzer target of the DVD source address parser and the sector reader.
// Byte 0 even: the rest is an address text; a parsed address must keep to
// its bounds and read back the same when written out again. Byte 0 odd: a
// title set to read, laid out as
//   byte 1      the title set asked for, 1 + (b % 3) (the files are title set 01's);
//               with bit 7 set a second run follows, sectors 0..start
//   bytes 2-5   start and end sector (big-endian, 16 bits each)
//   byte 6      a stream id to look for; byte 7 the size of each read
//   bytes 8-9   the length L of VTS_01_0.IFO, which follows
//   the rest    VTS_01_1.VOB
// and reading must give the runs' bytes (fewer where the .ifo names an
// interleaved cell in them) or an error, never a crash.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vts/vts.h"

namespace {

constexpr const char* kFiles[] = {"VTS_01_0.IFO", "VTS_01_1.VOB"};

const std::string& Root();

void RemoveRoot() {
  for (const char* name : kFiles) std::remove((Root() + "/VIDEO_TS/" + name).c_str());
  rmdir((Root() + "/VIDEO_TS").c_str());
  rmdir(Root().c_str());
}

// A DVD folder of our own, gone again when the run ends (kept alive past the
// static destructors for that).
const std::string& Root() {
  static const std::string* root = [] {
    std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string path = base + "/vts-fuzz-XXXXXX";
    if (!mkdtemp(path.data()) || mkdir((path + "/VIDEO_TS").c_str(), 0700) != 0) std::abort();
    auto* made = new std::string(path);
    std::atexit(RemoveRoot);
    return made;
  }();
  return *root;
}

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

bool Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

std::string Written(const vts::TAddress& a) {
  return vts::AddressText(a);
}

void FuzzAddress(const std::string& text) {
  vts::TAddress a;
  const std::string error = vts::ParseAddress(text, a);
  if (!error.empty()) {
    if (error.find('\n') != std::string::npos) Fault("a message of more than one line");
    return;
  }
  if (a.title_set < 1 || a.title_set > 99) Fault("title set out of range");
  if (a.runs.empty() || a.runs.size() > vts::kMaxRuns) Fault("no runs, or too many");
  for (const vts::TSectorRun& run : a.runs)
    if (run.first < 0 || run.last < run.first) Fault("sectors out of order");
  if (a.audio_id != 0 && !vts::IsAudioStreamId(a.audio_id)) Fault("not an audio id");
  if (a.subpicture_id != 0 && !vts::IsSubPictureStreamId(a.subpicture_id))
    Fault("not a sub-picture id");
  if (a.root.empty()) Fault("empty root");
  vts::TAddress again;
  if (!vts::ParseAddress(Written(a), again).empty() || Written(again) != Written(a))
    Fault("the address does not read back: " + Written(a));
}

void FuzzReader(const uint8_t* data, size_t size) {
  if (size < 10) return;
  vts::TAddress a;
  a.title_set = 1 + data[1] % 3;
  const int32_t start = data[2] << 8 | data[3];
  const int32_t end = data[4] << 8 | data[5];
  if (end < start) return;
  a.runs = {{start, end}};
  if (data[1] & 0x80) a.runs.push_back({0, start});
  int64_t named = 0;
  for (const vts::TSectorRun& run : a.runs) named += (int64_t{run.last} - run.first + 1);
  a.root = Root();
  const int id = data[6];
  const int64_t chunk = 1 + data[7] * 97;
  const size_t ifo = std::min<size_t>(data[8] << 8 | data[9], size - 10);
  const std::string folder = Root() + "/VIDEO_TS/";
  if (!Write(folder + kFiles[0], data + 10, ifo) ||
      !Write(folder + kFiles[1], data + 10 + ifo, size - 10 - ifo))
    return;

  vts::TTitleStream stream;
  if (!stream.Open(Written(a)).empty()) {
    if (stream.Size() != 0) Fault("a stream that did not open has a size");
    return;
  }
  if (stream.Size() <= 0 || stream.Size() > named * vts::kSectorSize ||
      stream.Size() % vts::kSectorSize != 0)
    Fault("the size is not the runs'");
  std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
  int64_t total = 0;
  for (int64_t n; (n = stream.Read(buffer.data(), chunk)) != 0; total += n) {
    if (n < 0) return;  // a sector that cannot be read is an error, not a crash
    if (n > chunk) Fault("a read past its buffer");
  }
  if (total != stream.Size() || stream.Tell() != stream.Size())
    Fault("the range was not read whole");
  if (stream.Seek(stream.Size() + 1) != -1 || stream.Seek(0) != 0) Fault("seeking is off");
  const int64_t found = stream.FindStream(id, stream.Size());
  if (found != -1 && (found < 0 || found >= stream.Size() || found % vts::kSectorSize != 0))
    Fault("a stream found outside the range");
  const size_t colours = stream.SubPicturePalette().size();
  if (colours != 0 && colours != 16) Fault("a palette of " + std::to_string(colours) + " colours");
  const std::string language = stream.StreamLanguage(id);
  if (!language.empty() &&
      (language.size() != 2 ||
       language.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos))
    Fault("a language that is no two-letter code: " + vts::OneLine(language));
  int width = 0, height = 0;
  if (stream.PictureSize(width, height) &&
      (width < 352 || width > 720 || height < 240 || height > 576))
    Fault("a picture size no DVD has");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    FuzzReader(data, size);
  else
    FuzzAddress(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}
