#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ifoinfo/describe.h"
#include "vts.h"

namespace vts {
namespace {

// libdvdread speaks through its logger only; our errors say what went wrong.
void DropMessage(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietLogger = {DropMessage};

// Sectors read with one call when the caller's buffer takes them whole.
constexpr int64_t kMaxDirectSectors = 512;
// Sectors looked at for scrambling when a stream opens (half a megabyte).
constexpr int64_t kCheckedSectors = 256;

std::string Range(const TSectorRun& run) {
  return RunsDescription({run});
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

// Where in a pack the PES packet of stream id starts; a pack is one sector.
const uint8_t* PacketOf(const uint8_t* pack, int id) {
  if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return nullptr;
  // MPEG-2 pack header: 14 bytes and its stuffing.
  size_t pos = 14 + (pack[13] & 7);
  while (pos + 6 <= kSectorSize) {
    const uint8_t* p = pack + pos;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1) return nullptr;
    int stream = p[3];
    size_t length = static_cast<size_t>(p[4]) << 8 | p[5];
    if (stream == id) return p;
    if (stream == 0xBD && pos + 9 <= kSectorSize) {
      size_t sub = pos + 9 + p[8];  // after the PES header's optional fields
      if (sub < kSectorSize && pack[sub] == id) return p;
    }
    pos += 6 + length;
  }
  return nullptr;
}

bool PackCarries(const uint8_t* pack, int id) {
  return PacketOf(pack, id) != nullptr;
}

uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// A pack whose first PES packet (video, audio or private stream 1) says its
// payload is scrambled. Navigation packs never are; an unscrambled disc
// leaves the two bits 0, and a decrypting read clears them.
bool Scrambled(const uint8_t* pack) {
  if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return false;
  if ((pack[4] & 0xC0) != 0x40) return false;  // not an MPEG-2 pack
  const uint8_t* p = pack + 14 + (pack[13] & 7);
  if (p[0] != 0 || p[1] != 0 || p[2] != 1) return false;
  const int id = p[3];
  const bool media = id == 0xBD || (id >= 0xC0 && id <= 0xEF);
  return media && (p[6] & 0xC0) == 0x80 && (p[6] & 0x30) != 0;
}

// A navigation pack: the pack header, the system header, then the PCI and
// the DSI packets (private stream 2, sub-streams 0 and 1) at fixed places.
constexpr size_t kDsi = 1031;
constexpr size_t kDsiVobuEnd = kDsi + 8;     // the VOBU's last sector, relative
constexpr size_t kDsiNextVobu = kDsi + 314;  // the next VOBU of the same cell
constexpr uint32_t kEndOfCell = 0x3fffffff;
constexpr size_t kPciStartTime = 57;  // the VOBU's first picture, 90 kHz
constexpr size_t kPciEndTime = 61;    // where the VOBU's pictures end
// How far back from a run's end its last navigation pack is looked for.
constexpr int64_t kLastNavSearch = 4096;

constexpr int64_t kClockWrap = int64_t{1} << 33;

int64_t Wrapped(int64_t time) {
  return ((time % kClockWrap) + kClockWrap) % kClockWrap;
}

// A 33-bit time stamp in the 5 bytes of a PES header: 4 bits of flags,
// bits 32..30, a marker, 29..15, a marker, 14..0, a marker.
void ShiftPesTime(uint8_t* p, int64_t offset) {
  int64_t t = (int64_t{p[0]} >> 1 & 7) << 30 | int64_t{p[1]} << 22 | (int64_t{p[2]} >> 1) << 15 |
              int64_t{p[3]} << 7 | p[4] >> 1;
  t = Wrapped(t + offset);
  p[0] = static_cast<uint8_t>((p[0] & 0xF1) | (t >> 29 & 0x0E));
  p[1] = static_cast<uint8_t>(t >> 22);
  p[2] = static_cast<uint8_t>((t >> 14 & 0xFE) | 1);
  p[3] = static_cast<uint8_t>(t >> 7);
  p[4] = static_cast<uint8_t>((t << 1 & 0xFE) | 1);
}

// Moves the clock of a pack (its SCR and the time stamps of its audio,
// video and sub-picture packets) by offset ticks of 90 kHz, so that a run
// read after another goes on in time where that one ends. What navigation
// packets carry is left as it is: the converter and the player skip them.
void ShiftPackTimes(uint8_t* pack, int64_t offset) {
  if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return;
  if ((pack[4] & 0xC4) != 0x44) return;  // not an MPEG-2 pack with its markers
  uint8_t* scr = pack + 4;
  int64_t base = (int64_t{scr[0]} >> 3 & 7) << 30 | (int64_t{scr[0]} & 3) << 28 |
                 int64_t{scr[1]} << 20 | (int64_t{scr[2]} >> 3) << 15 |
                 (int64_t{scr[2]} & 3) << 13 | int64_t{scr[3]} << 5 | scr[4] >> 3;
  base = Wrapped(base + offset);
  scr[0] = static_cast<uint8_t>((scr[0] & 0xC4) | (base >> 27 & 0x38) | (base >> 28 & 3));
  scr[1] = static_cast<uint8_t>(base >> 20);
  scr[2] = static_cast<uint8_t>((scr[2] & 0x04) | (base >> 12 & 0xF8) | (base >> 13 & 3));
  scr[3] = static_cast<uint8_t>(base >> 5);
  scr[4] = static_cast<uint8_t>((scr[4] & 0x07) | (base << 3 & 0xF8));
  size_t pos = 14 + (pack[13] & 7);
  while (pos + 9 <= kSectorSize) {
    uint8_t* p = pack + pos;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1) return;
    const int id = p[3];
    const size_t length = static_cast<size_t>(p[4]) << 8 | p[5];
    const bool media = id == 0xBD || (id >= 0xC0 && id <= 0xEF);
    if (media && (p[6] & 0xC0) == 0x80) {
      const int flags = p[7] >> 6;
      if (flags >= 2 && pos + 14 <= kSectorSize) ShiftPesTime(p + 9, offset);
      if (flags == 3 && pos + 19 <= kSectorSize) ShiftPesTime(p + 14, offset);
    }
    pos += 6 + length;
  }
}

bool IsNavPack(const uint8_t* pack) {
  static constexpr uint8_t kPci[] = {0, 0, 1, 0xBF};
  return pack[0] == 0 && pack[1] == 0 && pack[2] == 1 && pack[3] == 0xBA && pack[14] == 0 &&
         pack[15] == 0 && pack[16] == 1 && pack[17] == 0xBB &&
         std::memcmp(pack + 38, kPci, 4) == 0 && pack[44] == 0 &&
         std::memcmp(pack + 1024, kPci, 4) == 0 && pack[1030] == 1;
}

// A piece of the stream: count sectors from a sector of the title VOBs,
// starting at sector index `start` of the stream.
struct TPiece {
  int32_t first = 0;
  int64_t count = 0;
  int64_t start = 0;
  int64_t clock_offset = 0;  // 90 kHz ticks added to its times
};

}  // namespace

struct TTitleStream::TImpl {
  TAddress address;
  dvd_reader_t* dvd = nullptr;
  dvd_file_t* file = nullptr;
  int64_t size = 0;
  int64_t position = 0;
  std::string error;
  uint8_t sector[kSectorSize];
  int64_t cached = -1;  // the sector (of the stream) held in sector
  std::vector<TPiece> pieces;

  ~TImpl() { Close(); }

  void Close() {
    if (file) DVDCloseFile(file);
    if (dvd) DVDClose(dvd);
    file = nullptr;
    dvd = nullptr;
  }

  std::string Where(int64_t sector) const {
    return "sector " + std::to_string(sector) + " of title set " + TitleSetName(address.title_set) +
           " under " + OneLine(address.root);
  }

  // Sectors of the title VOBs, as they are on the disc.
  bool ReadDiscSectors(int64_t first, int64_t count, uint8_t* out) {
    ssize_t n = DVDReadBlocks(file, static_cast<int>(first), static_cast<size_t>(count), out);
    if (n != count) {
      error = "cannot read " + Where(first);
      return false;
    }
    for (int64_t k = 0; k < count; ++k)
      if (Scrambled(out + k * kSectorSize)) {
        error = std::string(kEncrypted) + ": " + Where(first + k) +
                " is scrambled (CSS) and no DVD decryption library (libdvdcss) could unscramble "
                "it";
        return false;
      }
    return true;
  }

  // Sectors of the stream, piece after piece.
  bool ReadSectors(int64_t first, int64_t count, uint8_t* out) {
    auto piece = std::upper_bound(pieces.begin(), pieces.end(), first,
                                  [](int64_t at, const TPiece& p) { return at < p.start; });
    while (count > 0 && piece != pieces.begin()) {
      const TPiece& p = *(piece - 1);
      const int64_t offset = first - p.start;
      const int64_t n = std::min(count, p.count - offset);
      if (n <= 0) return false;
      if (!ReadDiscSectors(p.first + offset, n, out)) return false;
      if (p.clock_offset != 0)
        for (int64_t k = 0; k < n; ++k) ShiftPackTimes(out + k * kSectorSize, p.clock_offset);
      out += n * kSectorSize;
      first += n;
      count -= n;
      ++piece;
    }
    return count == 0;
  }

  // The cells of the title set's chains that lie in an interleaved block,
  // each once, in the order of their first sectors.
  std::vector<TSectorRun> InterleavedCells() const {
    std::vector<TSectorRun> cells;
    ifo_handle_t* ifo = ifoOpen(dvd, address.title_set);
    if (!ifo) return cells;
    const pgcit_t* table = ifo->vts_pgcit;
    for (size_t k = 0; table && table->pgci_srp && k < table->nr_of_pgci_srp; ++k) {
      const pgc_t* pgc = table->pgci_srp[k].pgc;
      if (!pgc || !pgc->cell_playback) continue;
      for (size_t j = 0; j < pgc->nr_of_cells; ++j) {
        const cell_playback_t& cell = pgc->cell_playback[j];
        if (cell.interleaved && cell.first_sector <= cell.last_sector &&
            cell.last_sector <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
          cells.push_back(
              {static_cast<int32_t>(cell.first_sector), static_cast<int32_t>(cell.last_sector)});
      }
    }
    ifoClose(ifo);
    // Of cells that start together the longest first: a cell of another
    // chain that covers only part of a run's cell must not stand for it.
    std::sort(cells.begin(), cells.end(), [](const TSectorRun& a, const TSectorRun& b) {
      return a.first != b.first ? a.first < b.first : a.last > b.last;
    });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
  }

  // An interleaved cell's own VOBUs, found by following each navigation
  // pack to the next VOBU of the same cell (the other angles' or branches'
  // units lie between); empty when the packs do not lead through the cell.
  std::vector<TSectorRun> CellPieces(const TSectorRun& cell) {
    std::vector<TSectorRun> found;
    uint8_t pack[kSectorSize];
    for (int64_t at = cell.first; at <= cell.last;) {
      if (DVDReadBlocks(file, static_cast<int>(at), 1, pack) != 1 || !IsNavPack(pack)) return {};
      const int64_t last = std::min<int64_t>(at + U32At(pack + kDsiVobuEnd), cell.last);
      found.push_back({static_cast<int32_t>(at), static_cast<int32_t>(last)});
      const uint32_t next = U32At(pack + kDsiNextVobu);
      if (next == kEndOfCell) break;
      const int64_t step = next & kEndOfCell;
      if (at + step <= last) return {};
      at += step;
    }
    return found;
  }

  // The runs as pieces: an interleaved cell inside a run gives only its own
  // VOBUs; everything else reads as named.
  // The presentation times of the VOBU whose navigation pack is at sector.
  bool NavTimes(int64_t sector, uint32_t& start, uint32_t& end) {
    uint8_t pack[kSectorSize];
    if (DVDReadBlocks(file, static_cast<int>(sector), 1, pack) != 1 || !IsNavPack(pack))
      return false;
    start = U32At(pack + kPciStartTime);
    end = U32At(pack + kPciEndTime);
    return true;
  }

  // Where the pictures of a run begin and end, from its first and its last
  // navigation pack.
  bool RunTimes(const TSectorRun& run, uint32_t& start, uint32_t& end) {
    uint32_t unused = 0;
    return NavTimes(run.first, start, unused) && RunEnd(run, end);
  }

  bool RunEnd(const TSectorRun& run, uint32_t& end) {
    constexpr int64_t kChunk = 64;
    std::vector<uint8_t> chunk(kChunk * kSectorSize);
    const int64_t lowest = std::max<int64_t>(run.first, int64_t{run.last} - kLastNavSearch);
    for (int64_t top = run.last; top >= lowest; top -= kChunk) {
      const int64_t first = std::max(lowest, top - kChunk + 1);
      const int64_t count = top - first + 1;
      if (DVDReadBlocks(file, static_cast<int>(first), static_cast<size_t>(count), chunk.data()) !=
          count)
        return false;
      for (int64_t k = count - 1; k >= 0; --k)
        if (IsNavPack(chunk.data() + k * kSectorSize)) {
          end = U32At(chunk.data() + k * kSectorSize + kPciEndTime);
          return true;
        }
    }
    return false;
  }

  // Each run's clock goes on where the run before it ends: cells read out
  // of their order would otherwise jump back and forth in time, and the
  // converter would drop what seems to come late or too early.
  std::vector<int64_t> ClockOffsets() {
    std::vector<int64_t> offsets(address.runs.size(), 0);
    uint32_t previous_end = 0;
    bool known = false;
    for (size_t k = 0; k < address.runs.size(); ++k) {
      if (k > 0) offsets[k] = offsets[k - 1];
      uint32_t start = 0, end = 0;
      if (!RunTimes(address.runs[k], start, end)) {
        known = false;
        continue;
      }
      if (known) offsets[k] += int64_t{previous_end} - start;
      previous_end = end;
      known = true;
    }
    return offsets;
  }

  void MakePieces(const std::vector<TSectorRun>& interleaved) {
    std::vector<TSectorRun> parts;
    std::vector<int64_t> part_offsets;
    const std::vector<int64_t> offsets =
        address.runs.size() > 1 ? ClockOffsets() : std::vector<int64_t>(1, 0);
    for (size_t r = 0; r < address.runs.size(); ++r) {
      const TSectorRun& run = address.runs[r];
      int64_t from = run.first;
      for (const TSectorRun& cell : interleaved) {
        if (cell.first < from || cell.last > run.last) continue;
        std::vector<TSectorRun> own = CellPieces(cell);
        if (own.empty()) continue;
        if (cell.first > from)
          parts.push_back({static_cast<int32_t>(from), static_cast<int32_t>(cell.first - 1)});
        parts.insert(parts.end(), own.begin(), own.end());
        from = int64_t{cell.last} + 1;
      }
      if (from <= run.last) parts.push_back({static_cast<int32_t>(from), run.last});
      part_offsets.resize(parts.size(), offsets[r]);
    }
    pieces.clear();
    int64_t start = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
      const TSectorRun& part = parts[k];
      const int64_t count = int64_t{part.last} - part.first + 1;
      TPiece* last = pieces.empty() ? nullptr : &pieces.back();
      if (last && last->clock_offset == part_offsets[k] &&
          int64_t{last->first} + last->count == part.first)
        last->count += count;
      else
        pieces.push_back({part.first, count, start, part_offsets[k]});
      start += count;
    }
    size = start * kSectorSize;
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
  d.pieces.clear();
  auto fail = [&](std::string error) {
    d.Close();
    d.size = 0;
    d.pieces.clear();
    d.error = error;
    return error;
  };
  struct stat st;
  // A folder, or a disc image (a regular file: never a FIFO or a device
  // that would block the open).
  if (stat(address.root.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
    return fail("there is no DVD folder " + OneLine(address.root));
  if (const std::string odd = TitleSetFileNotRegular(address.root, address.title_set); !odd.empty())
    return fail(OneLine(odd) + " is not a regular file");
  d.dvd = DVDOpen2(nullptr, &kQuietLogger, address.root.c_str());
  if (!d.dvd) return fail("cannot read the DVD folder " + OneLine(address.root));
  d.file = DVDOpenFile(d.dvd, address.title_set, DVD_READ_TITLE_VOBS);
  std::string name = TitleSetName(address.title_set);
  if (!d.file)
    return fail("title set " + name + " has no title VOBs under " + OneLine(address.root));
  if (address.runs.empty()) return fail("the DVD address names no sectors");
  ssize_t sectors = DVDFileSize(d.file);
  for (const TSectorRun& run : address.runs)
    if (sectors <= run.last)
      return fail(Range(run) + " lie past the end of title set " + name + " (" +
                  std::to_string(sectors < 0 ? 0 : sectors) + " sectors)");
  d.MakePieces(d.InterleavedCells());
  // An encrypted disc that nothing here decrypts shows at its first sectors.
  const int64_t first = std::min<int64_t>(kCheckedSectors, d.size / kSectorSize);
  std::vector<uint8_t> check(static_cast<size_t>(first * kSectorSize));
  if (!d.ReadSectors(0, first, check.data()) && d.error.starts_with(kEncrypted))
    return fail(d.error);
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

bool TTitleStream::PicturesEnd(int64_t& ticks) {
  TImpl& d = *impl_;
  uint32_t end = 0;
  if (!d.file || d.pieces.empty() || !d.RunEnd(d.address.runs.back(), end)) return false;
  ticks = Wrapped(int64_t{end} + d.pieces.back().clock_offset);
  return true;
}

bool TTitleStream::ReadFollowing(int64_t index, uint8_t* sector) {
  TImpl& d = *impl_;
  if (!d.file || d.pieces.empty() || index < 0) return false;
  // An interleaved cell's next sectors are another angle's.
  const TPiece& last = d.pieces.back();
  const int64_t end = int64_t{last.first} + last.count;
  if (end != int64_t{d.address.runs.back().last} + 1) return false;
  if (end + index >= DVDFileSize(d.file)) return false;
  if (!d.ReadDiscSectors(end + index, 1, sector)) return false;
  if (last.clock_offset != 0) ShiftPackTimes(sector, last.clock_offset);
  return true;
}

bool PackTime(const uint8_t* pack, int id, int64_t& ticks) {
  const uint8_t* p = PacketOf(pack, id);
  // An MPEG-2 PES header whose flags say a presentation time follows.
  if (!p || p + 14 > pack + kSectorSize || (p[6] & 0xC0) != 0x80 || (p[7] >> 6) < 2) return false;
  const uint8_t* t = p + 9;
  ticks = (int64_t{t[0]} >> 1 & 7) << 30 | int64_t{t[1]} << 22 | (int64_t{t[2]} >> 1) << 15 |
          int64_t{t[3]} << 7 | t[4] >> 1;
  return true;
}

namespace {

// The title set's .ifo, closed when it goes.
struct TIfo {
  ifo_handle_t* ifo;
  TIfo(dvd_reader_t* dvd, int title_set) : ifo(dvd ? ifoOpen(dvd, title_set) : nullptr) {}
  ~TIfo() {
    if (ifo) ifoClose(ifo);
  }
  TIfo(const TIfo&) = delete;
  TIfo& operator=(const TIfo&) = delete;
};

// The program chain of the title set whose cells hold sector.
const pgc_t* ChainHolding(const ifo_handle_t& ifo, int32_t sector) {
  const pgcit_t* table = ifo.vts_pgcit;
  for (size_t k = 0; table && table->pgci_srp && k < table->nr_of_pgci_srp; ++k) {
    const pgc_t* pgc = table->pgci_srp[k].pgc;
    if (!pgc || !pgc->cell_playback) continue;
    for (size_t j = 0; j < pgc->nr_of_cells; ++j) {
      const cell_playback_t& cell = pgc->cell_playback[j];
      const auto start = static_cast<uint32_t>(sector);
      if (cell.first_sector <= start && start <= cell.last_sector) return pgc;
    }
  }
  return nullptr;
}

// "en" for a code stored as two letters, any case; "" for none.
std::string LanguageLetters(uint16_t code) {
  std::string letters = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
  for (char& c : letters) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return {};
  }
  return letters;
}

}  // namespace

std::vector<uint32_t> TTitleStream::SubPicturePalette() const {
  const TImpl& d = *impl_;
  std::vector<uint32_t> palette;
  const TIfo title_set(d.dvd, d.address.title_set);
  if (!title_set.ifo) return palette;
  if (const pgc_t* found = ChainHolding(*title_set.ifo, d.address.runs.front().first))
    for (uint32_t entry : found->palette) palette.push_back(ToRgb(entry));
  return palette;
}

std::string TTitleStream::SubPicturePaletteText() const {
  const std::vector<uint32_t> palette = SubPicturePalette();
  if (palette.size() != 16) return {};
  std::string text;
  for (uint32_t rgb : palette) {
    char entry[8];
    std::snprintf(entry, sizeof entry, "%06x", rgb & 0xffffff);
    if (!text.empty()) text += ",";
    text += entry;
  }
  return text;
}

std::string TTitleStream::StreamLanguage(int id) const {
  const TImpl& d = *impl_;
  const TIfo title_set(d.dvd, d.address.title_set);
  if (!title_set.ifo || !title_set.ifo->vtsi_mat) return {};
  const vtsi_mat_t& mat = *title_set.ifo->vtsi_mat;
  // The control words of a chain tell which stream of the attributes an id
  // is: those of the address's own chain first, then of any other.
  std::vector<const pgc_t*> chains = {ChainHolding(*title_set.ifo, d.address.runs.front().first)};
  const pgcit_t* table = title_set.ifo->vts_pgcit;
  for (size_t k = 0; table && table->pgci_srp && k < table->nr_of_pgci_srp; ++k)
    chains.push_back(table->pgci_srp[k].pgc);
  for (const pgc_t* chain : chains) {
    if (!chain) continue;
    for (int i = 0; i < std::min<int>(mat.nr_of_vts_audio_streams, 8); ++i) {
      const audio_attr_t& audio = mat.vts_audio_attr[i];
      if (ifoinfo::AudioStreamId(audio, chain->audio_control[i]) == id)
        return audio.lang_type == 1 ? LanguageLetters(audio.lang_code) : std::string();
    }
    for (int i = 0; i < std::min<int>(mat.nr_of_vts_subp_streams, 32); ++i) {
      const subp_attr_t& subpicture = mat.vts_subp_attr[i];
      if (ifoinfo::SubPictureStreamId(chain->subp_control[i]) == id)
        return subpicture.type == 1 ? LanguageLetters(subpicture.lang_code) : std::string();
    }
  }
  return {};
}

bool TTitleStream::PictureSize(int& width, int& height) const {
  const TImpl& d = *impl_;
  const TIfo title_set(d.dvd, d.address.title_set);
  if (!title_set.ifo || !title_set.ifo->vtsi_mat) return false;
  ifoinfo::PictureSize(title_set.ifo->vtsi_mat->vts_video_attr, width, height);
  return true;
}

}  // namespace vts
