#include "ifoinfo.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "listing.h"

namespace ifoinfo {
namespace {

struct THandle {
  TListing listing;
  std::atomic<int32_t> current_chain{0};  // the chain ifoGetVideoDesc describes
};

std::mutex g_mutex;
std::deque<std::unique_ptr<THandle>> g_handles;  // handle n is g_handles[n - 1]

THandle* Find(int32_t handle) {
  std::lock_guard lock(g_mutex);
  if (handle < 1 || static_cast<size_t>(handle) > g_handles.size()) return nullptr;
  return g_handles[static_cast<size_t>(handle) - 1].get();
}

const TChain* FindChain(int32_t handle, int32_t i) {
  THandle* h = Find(handle);
  if (!h || i < 0 || static_cast<size_t>(i) >= h->listing.chains.size()) return nullptr;
  return &h->listing.chains[static_cast<size_t>(i)];
}

const char* Text(const std::vector<std::string>& texts, int32_t i) {
  if (i < 0 || static_cast<size_t>(i) >= texts.size()) return "";
  return texts[static_cast<size_t>(i)].c_str();
}

void PutTime(const TTime& time, uint8_t* out) {
  out[0] = time.hours;
  out[1] = time.minutes;
  out[2] = time.seconds;
  out[3] = static_cast<uint8_t>(time.frames | time.rate << 6);
}

void PutInt32(int32_t value, uint8_t* out) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace

int32_t ifoOpen(const char* path, int32_t flags) {
  if (!path || flags != 0) return 0;
  std::optional<TListing> listing = ReadListing(path);
  if (!listing) return 0;
  auto handle = std::make_unique<THandle>();
  handle->listing = std::move(*listing);
  std::lock_guard lock(g_mutex);
  g_handles.push_back(std::move(handle));
  return static_cast<int32_t>(g_handles.size());
}

int32_t ifoGetNumPGCI(int32_t handle) {
  THandle* h = Find(handle);
  return h ? static_cast<int32_t>(h->listing.chains.size()) : 0;
}

int32_t ifoGetPGCIInfo(int32_t handle, int32_t i, uint8_t* time) {
  const TChain* chain = FindChain(handle, i);
  if (time) PutTime(chain ? chain->time : TTime{}, time);
  if (!chain) return 0;
  Find(handle)->current_chain = i;
  return static_cast<int32_t>(chain->cells.size());
}

int32_t ifoGetPGCICells(int32_t handle, int32_t i, uint8_t* cells) {
  const TChain* chain = FindChain(handle, i);
  if (!chain || !cells) return 0;
  for (const TCell& cell : chain->cells) {
    std::memset(cells, 0, kIfoCellRecordSize);
    PutInt32(cell.first_sector, cells);
    PutInt32(cell.last_sector, cells + 4);
    cells[8] = static_cast<uint8_t>(cell.vob_id & 0xff);
    cells[9] = static_cast<uint8_t>(cell.vob_id >> 8);
    cells[10] = cell.cell_id;
    cells[11] = cell.block_type;
    cells[12] = cell.block_mode;
    PutTime(cell.time, cells + 13);
    cells += kIfoCellRecordSize;
  }
  return static_cast<int32_t>(chain->cells.size());
}

int32_t ifoGetPGCIChapters(int32_t handle, int32_t i, int32_t* first_cells) {
  const TChain* chain = FindChain(handle, i);
  if (!chain || !first_cells) return 0;
  std::copy(chain->chapter_cells.begin(), chain->chapter_cells.end(), first_cells);
  return static_cast<int32_t>(chain->chapter_cells.size());
}

const char* ifoGetVideoDesc(int32_t handle) {
  THandle* h = Find(handle);
  if (!h) return "";
  if (h->listing.chains.empty()) return h->listing.video.c_str();
  size_t i = static_cast<size_t>(h->current_chain.load());
  return h->listing.chains[i].video.c_str();
}

int32_t ifoGetNumAudio(int32_t handle) {
  THandle* h = Find(handle);
  return h ? static_cast<int32_t>(h->listing.audio.size()) : 0;
}

const char* ifoGetAudioDesc(int32_t handle, int32_t i) {
  THandle* h = Find(handle);
  return h ? Text(h->listing.audio, i) : "";
}

int32_t ifoGetNumSubPic(int32_t handle) {
  THandle* h = Find(handle);
  return h ? static_cast<int32_t>(h->listing.subpictures.size()) : 0;
}

const char* ifoGetSubPicDesc(int32_t handle, int32_t i) {
  THandle* h = Find(handle);
  return h ? Text(h->listing.subpictures, i) : "";
}

const char* ifoGetPGCIFile(int32_t handle, int32_t i) {
  const TChain* chain = FindChain(handle, i);
  return chain ? chain->ifo_path.c_str() : "";
}

}  // namespace ifoinfo
