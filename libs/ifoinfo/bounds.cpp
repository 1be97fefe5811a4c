#include "bounds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace ifoinfo {
namespace {

constexpr uint64_t kSector = 2048;
// Real .ifo files stay far below this.
constexpr uint64_t kMaxIfoBytes = 16 << 20;
// libdvdread looks for shared chains by comparing every pair; its own limit.
constexpr uint64_t kMaxChainEntries = 10000;
constexpr uint64_t kTitleEntrySize = 12;
constexpr uint64_t kChainSize = 236;

class TBytes {
 public:
  explicit TBytes(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // True when [offset, offset + size) lies inside.
  bool Has(uint64_t offset, uint64_t size) const {
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }
  uint32_t U8(uint64_t at) const { return bytes_[at]; }
  uint32_t U16(uint64_t at) const { return bytes_[at] << 8 | bytes_[at + 1]; }
  uint32_t U32(uint64_t at) const { return U16(at) << 16 | U16(at + 2); }
  bool Starts(const char* magic) const {
    return Has(0, kSector) && std::memcmp(bytes_.data(), magic, std::strlen(magic)) == 0;
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

// Whether libdvdread reads the chain at byte at, with its command, program,
// cell playback and cell position tables, without a failure.
bool ChainReads(const TBytes& b, uint64_t at) {
  if (!b.Has(at, kChainSize)) return false;
  uint64_t programs = b.U8(at + 2), cells = b.U8(at + 3);
  if (uint64_t commands = b.U16(at + 0xE4)) {
    uint64_t table = at + commands;
    if (!b.Has(table, 8)) return false;
    uint64_t count = uint64_t{b.U16(table)} + b.U16(table + 2) + b.U16(table + 4);
    if (!b.Has(table + 8, count * 8)) return false;
  }
  if (uint64_t map = b.U16(at + 0xE6); map && programs && !b.Has(at + map, programs)) return false;
  if (uint64_t playback = b.U16(at + 0xE8); playback && cells && !b.Has(at + playback, cells * 24))
    return false;
  if (uint64_t position = b.U16(at + 0xEA); position && cells && !b.Has(at + position, cells * 4))
    return false;
  return true;
}

}  // namespace

bool ReadIfoBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Not blocking: a FIFO or a device in a file's place must not hang the
  // listing; only a regular file is read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  uint8_t sector[kSector];
  while (ok) {
    size_t n = 0;
    while (n < kSector) {
      const ssize_t got = read(fd, sector + n, kSector - n);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ok = false;
      if (got <= 0) break;
      n += static_cast<size_t>(got);
    }
    if (n < kSector) break;
    if (bytes.size() + kSector > kMaxIfoBytes) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), sector, sector + kSector);
  }
  close(fd);
  return ok;
}

bool VmgTablesInside(const std::vector<uint8_t>& bytes) {
  TBytes b(bytes);
  if (!b.Starts("DVDVIDEO-VMG")) return false;
  uint64_t table = b.U32(0xC4) * kSector;
  if (table == 0 || !b.Has(table, 8)) return false;
  uint64_t last_byte = b.U32(table + 4);
  // Some discs leave the table's size out; libdvdread then takes the count.
  if (last_byte == 0) last_byte = b.U16(table) * kTitleEntrySize + 7;
  uint64_t entries = last_byte + 1 - 8;
  return last_byte >= 8 && entries >= kTitleEntrySize && b.Has(table + 8, entries);
}

bool VtsTablesInside(const std::vector<uint8_t>& bytes) {
  TBytes b(bytes);
  if (!b.Starts("DVDVIDEO-VTS")) return false;
  uint64_t table = b.U32(0xCC) * kSector;
  if (table == 0 || !b.Has(table, 8)) return false;
  uint64_t count = b.U16(table);
  if (count > kMaxChainEntries || !b.Has(table + 8, count * 8)) return false;
  // libdvdread leaves out a chain it cannot read (some pressings have them),
  // but when two entries share such a chain it dereferences the missing one.
  std::map<uint32_t, int> entries;
  for (uint64_t i = 0; i < count; ++i) ++entries[b.U32(table + 8 + i * 8 + 4)];
  for (const auto& [start, n] : entries) {
    // It adds the offsets in 32 bits and seeks with a signed int.
    uint32_t at = static_cast<uint32_t>(table + start);
    if (n > 1 && (at > INT32_MAX || !ChainReads(b, at))) return false;
  }
  return true;
}

}  // namespace ifoinfo
