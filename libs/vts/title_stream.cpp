#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "vts.h"

namespace vts {
namespace {

// libdvdread speaks through its logger only; our errors say what went wrong.
void DropMessage(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietLogger = {DropMessage};

// Sectors read with one call when the caller's buffer takes them whole.
constexpr int64_t kMaxDirectSectors = 512;

std::string Range(const TAddress& a) {
  return "sectors " + std::to_string(a.start_sector) + ".." + std::to_string(a.end_sector);
}

std::string TitleSetName(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

uint8_t Clamp(double value) {
  return static_cast<uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
}

// A palette entry is 0x00YYCrCb in studio range.
uint32_t ToRgb(uint32_t entry) {
  double y = 1.164 * (static_cast<int>((entry >> 16) & 0xff) - 16);
  double cr = static_cast<int>((entry >> 8) & 0xff) - 128;
  double cb = static_cast<int>(entry & 0xff) - 128;
  uint32_t r = Clamp(y + 1.596 * cr);
  uint32_t g = Clamp(y - 0.813 * cr - 0.391 * cb);
  uint32_t b = Clamp(y + 2.018 * cb);
  return r << 16 | g << 8 | b;
}

// Where a pack's PES packet for stream id starts; a pack is one sector.
bool PackCarries(const uint8_t* pack, int id) {
  if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return false;
  // MPEG-2 pack header: 14 bytes and its stuffing.
  size_t pos = 14 + (pack[13] & 7);
  while (pos + 6 <= kSectorSize) {
    const uint8_t* p = pack + pos;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1) return false;
    int stream = p[3];
    size_t length = static_cast<size_t>(p[4]) << 8 | p[5];
    if (stream == id) return true;
    if (stream == 0xBD && pos + 9 <= kSectorSize) {
      size_t sub = pos + 9 + p[8];  // after the PES header's optional fields
      if (sub < kSectorSize && pack[sub] == id) return true;
    }
    pos += 6 + length;
  }
  return false;
}

}  // namespace

struct TTitleStream::TImpl {
  TAddress address;
  dvd_reader_t* dvd = nullptr;
  dvd_file_t* file = nullptr;
  int64_t size = 0;
  int64_t position = 0;
  std::string error;
  uint8_t sector[kSectorSize];
  int64_t cached = -1;  // the sector (of the range) held in sector

  ~TImpl() { Close(); }

  void Close() {
    if (file) DVDCloseFile(file);
    if (dvd) DVDClose(dvd);
    file = nullptr;
    dvd = nullptr;
  }

  bool ReadSectors(int64_t first, int64_t count, uint8_t* out) {
    ssize_t n = DVDReadBlocks(file, static_cast<int>(address.start_sector + first),
                              static_cast<size_t>(count), out);
    if (n == count) return true;
    error = "cannot read sector " + std::to_string(address.start_sector + first) +
            " of title set " + TitleSetName(address.title_set) + " under " + OneLine(address.root);
    return false;
  }
};

TTitleStream::TTitleStream() : impl_(std::make_unique<TImpl>()) {}
TTitleStream::~TTitleStream() = default;

std::string TTitleStream::Open(const std::string& text) {
  TAddress address;
  if (std::string error = ParseAddress(text, address); !error.empty()) {
    impl_->error = error;
    return error;
  }
  return Open(address);
}

std::string TTitleStream::Open(const TAddress& address) {
  TImpl& d = *impl_;
  d.Close();
  d.address = address;
  d.size = d.position = 0;
  d.cached = -1;
  auto fail = [&](std::string error) {
    d.Close();
    d.error = error;
    return error;
  };
  struct stat st;
  if (stat(address.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("there is no DVD folder " + OneLine(address.root));
  d.dvd = DVDOpen2(nullptr, &kQuietLogger, address.root.c_str());
  if (!d.dvd) return fail("cannot read the DVD folder " + OneLine(address.root));
  d.file = DVDOpenFile(d.dvd, address.title_set, DVD_READ_TITLE_VOBS);
  std::string name = TitleSetName(address.title_set);
  if (!d.file)
    return fail("title set " + name + " has no title VOBs under " + OneLine(address.root));
  ssize_t sectors = DVDFileSize(d.file);
  if (sectors <= address.end_sector)
    return fail(Range(address) + " lie past the end of title set " + name + " (" +
                std::to_string(sectors < 0 ? 0 : sectors) + " sectors)");
  d.size = (static_cast<int64_t>(address.end_sector) - address.start_sector + 1) * kSectorSize;
  d.error.clear();
  return "";
}

int64_t TTitleStream::Read(void* buffer, int64_t size) {
  TImpl& d = *impl_;
  if (!d.file || size <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  size = std::min(size, d.size - d.position);
  while (done < size) {
    int64_t sector = d.position / kSectorSize;
    int64_t offset = d.position % kSectorSize;
    int64_t left = size - done;
    if (offset == 0 && left >= kSectorSize) {
      // Whole sectors go straight into the caller's buffer.
      int64_t count = std::min(left / kSectorSize, kMaxDirectSectors);
      if (!d.ReadSectors(sector, count, out + done)) return done > 0 ? done : -1;
      done += count * kSectorSize;
      d.position += count * kSectorSize;
      continue;
    }
    if (d.cached != sector) {
      if (!d.ReadSectors(sector, 1, d.sector)) return done > 0 ? done : -1;
      d.cached = sector;
    }
    int64_t n = std::min(left, kSectorSize - offset);
    std::memcpy(out + done, d.sector + offset, static_cast<size_t>(n));
    done += n;
    d.position += n;
  }
  return done;
}

int64_t TTitleStream::Seek(int64_t offset) {
  TImpl& d = *impl_;
  if (!d.file || offset < 0 || offset > d.size) return -1;
  d.position = offset;
  return offset;
}

int64_t TTitleStream::Tell() const {
  return impl_->position;
}

int64_t TTitleStream::Size() const {
  return impl_->size;
}

const TAddress& TTitleStream::Address() const {
  return impl_->address;
}

const std::string& TTitleStream::Error() const {
  return impl_->error;
}

int64_t TTitleStream::FindStream(int id, int64_t limit) {
  TImpl& d = *impl_;
  if (!d.file) return -1;
  int64_t sectors = std::min(limit, d.size) / kSectorSize;
  std::vector<uint8_t> chunk(static_cast<size_t>(kMaxDirectSectors * kSectorSize));
  for (int64_t first = 0; first < sectors; first += kMaxDirectSectors) {
    int64_t count = std::min(kMaxDirectSectors, sectors - first);
    if (!d.ReadSectors(first, count, chunk.data())) return -1;
    for (int64_t k = 0; k < count; ++k)
      if (PackCarries(chunk.data() + k * kSectorSize, id)) return (first + k) * kSectorSize;
  }
  return -1;
}

std::vector<uint32_t> TTitleStream::SubPicturePalette() const {
  const TImpl& d = *impl_;
  std::vector<uint32_t> palette;
  if (!d.dvd) return palette;
  ifo_handle_t* ifo = ifoOpen(d.dvd, d.address.title_set);
  if (!ifo) return palette;
  const pgc_t* found = nullptr;
  const pgcit_t* table = ifo->vts_pgcit;
  for (size_t k = 0; table && table->pgci_srp && k < table->nr_of_pgci_srp && !found; ++k) {
    const pgc_t* pgc = table->pgci_srp[k].pgc;
    if (!pgc || !pgc->cell_playback) continue;
    for (size_t j = 0; j < pgc->nr_of_cells && !found; ++j) {
      const cell_playback_t& cell = pgc->cell_playback[j];
      uint32_t start = static_cast<uint32_t>(d.address.start_sector);
      if (cell.first_sector <= start && start <= cell.last_sector) found = pgc;
    }
  }
  if (found)
    for (uint32_t entry : found->palette) palette.push_back(ToRgb(entry));
  ifoClose(ifo);
  return palette;
}

}  // namespace vts
