/*
 * Connects DVD title sectors to mpv. OpenDvdSource reads an address and works out how far mpv must
 * probe to meet its audio. AddVtsProtocol registers read-only callbacks that open one
 * vts::TTitleStream per address. ChooseDvdTracks later selects the audio once mpv lists it. Each
 * stream lives in the cookie mpv hands back to the callbacks until CloseSectors deletes it.
 */
#include "dvd_source.h"

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "mpv_nodes.h"

namespace preview {
namespace {

// mpv fixes its tracks from what it probes at the start, so a chosen stream
// must lie within the probe; we look this far for it.
constexpr int64_t kScanBytes = 16 << 20;
constexpr int64_t kMinProbeBytes = 1 << 20;
// With audio found 3 MiB in, the probe is 3 MiB + 256 KiB = 3,407,872 bytes; audio found within
// the first 768 KiB leaves it at 1 MiB.
constexpr int64_t kProbeMargin = 256 << 10;

int64_t ReadSectors(void* cookie, char* buffer, uint64_t size) {
  return static_cast<vts::TTitleStream*>(cookie)->Read(buffer, static_cast<int64_t>(size));
}

int64_t SeekSectors(void* cookie, int64_t offset) {
  int64_t at = static_cast<vts::TTitleStream*>(cookie)->Seek(offset);
  return at < 0 ? static_cast<int64_t>(MPV_ERROR_GENERIC) : at;
}

int64_t SizeOfSectors(void* cookie) {
  return static_cast<vts::TTitleStream*>(cookie)->Size();
}

void CloseSectors(void* cookie) {
  delete static_cast<vts::TTitleStream*>(cookie);
}

int OpenSectors(void*, char* uri, mpv_stream_cb_info* info) {
  auto* stream = new vts::TTitleStream;
  // Open returns an error text, empty on success. On failure the stream is freed here, since mpv
  // never receives a cookie to close.
  if (!stream->Open(std::string(uri)).empty()) {
    delete stream;
    return MPV_ERROR_LOADING_FAILED;
  }
  info->cookie = stream;
  info->read_fn = ReadSectors;
  info->seek_fn = SeekSectors;
  info->size_fn = SizeOfSectors;
  info->close_fn = CloseSectors;
  return 0;
}

// The id lavf gives a DVD stream: MPEG audio by its whole start code.
int64_t SourceIdOf(int id) {
  // For example 0xC1 becomes 0x1C1, while other ids such as 0x80 pass unchanged.
  return id >= 0xC0 && id <= 0xDF ? 0x100 + id : id;
}

}  // namespace

TDvdSource OpenDvdSource(const std::string& text) {
  TDvdSource source;
  vts::TTitleStream stream;
  source.error = stream.Open(text);
  if (!source.error.empty()) return source;
  source.address = stream.Address();
  source.probe_bytes = kMinProbeBytes;
  // The sub-pictures are drawn from a reading of their own (TSubPictures).
  if (const int id = source.address.audio_id; id != 0) {
    int64_t at = stream.FindStream(id, kScanBytes);
    if (at >= 0) source.probe_bytes = std::max(source.probe_bytes, at + kProbeMargin);
  }
  return source;
}

void AddVtsProtocol(mpv_handle* mpv) {
  mpv_stream_cb_add_ro(mpv, "vts", nullptr, OpenSectors);
}

bool ChooseDvdTracks(mpv_handle* mpv, const vts::TAddress& address) {
  mpv_node tracks;
  if (mpv_get_property(mpv, "track-list", MPV_FORMAT_NODE, &tracks) < 0) return false;
  struct TWanted {
    int id;
    const char* type;
    const char* property;
    bool done;
  } wanted[] = {{address.audio_id, "audio", "aid", address.audio_id == 0}};
  if (tracks.format == MPV_FORMAT_NODE_ARRAY) {
    for (int i = 0; i < tracks.u.list->num; ++i) {
      const mpv_node& track = tracks.u.list->values[i];
      for (TWanted& w : wanted) {
        if (w.done || !Is(track, "type", w.type) || IntField(track, "src-id") != SourceIdOf(w.id))
          continue;
        // A track already selected is left alone; either way it counts as chosen, though the
        // asynchronous set may not have taken effect yet.
        if (!FlagField(track, "selected")) {
          int64_t id = IntField(track, "id");
          mpv_set_property_async(mpv, 0, w.property, MPV_FORMAT_INT64, &id);
        }
        w.done = true;
      }
    }
  }
  mpv_free_node_contents(&tracks);
  return wanted[0].done;
}

}  // namespace preview
