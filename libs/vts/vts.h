// DVD source addresses ("vts://NN*start*end*audio*sub*/root") and the
// sectors they name, read with libdvdread as one byte stream.
//
// NN is the title set (01..99); start and end are sectors of that title
// set's title VOBs (VTS_NN_1.VOB onwards), both included; audio and sub are
// the program-stream ids of the chosen streams ("0x80", "0xC1", "0x20"), "0"
// for none; root is the folder that holds VIDEO_TS, or a disc image file,
// written after "*/", so that "vts://01*0*284311*0x80*0*//media/cdrom" has
// the root "/media/cdrom".
//
// A chain whose cells do not lie in one run of sectors (cells out of order,
// cells skipped, an angle block) is read as several runs, one after the
// other: start and end are then lists of as many sectors, joined by ",",
// the k-th start and the k-th end making run k. "vts://01*9000,0*9999,4999*
// 0x80*0*//d" reads sectors 9000..9999, then 0..4999.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vts {

constexpr int64_t kSectorSize = 2048;

// At most this many runs: a chain has at most 255 cells.
constexpr size_t kMaxRuns = 255;

struct TSectorRun {
  int32_t first = 0;
  int32_t last = 0;  // included
  bool operator==(const TSectorRun&) const = default;
};

struct TAddress {
  int title_set = 0;
  std::vector<TSectorRun> runs;  // in playing order; one at least
  int audio_id = 0;              // 0: no audio
  int subpicture_id = 0;         // 0: no sub-picture
  std::string root;
};

// True for a text in the address scheme, well formed or not.
bool IsAddress(std::string_view text);

// Returns "" and fills address, or says what is wrong in one line.
std::string ParseAddress(std::string_view text, TAddress& address);

// The address's text: a parsed address written out reads back the same.
std::string AddressText(const TAddress& address);

// "start*end" of the runs: "0*99" for one run, "500,0*999,99" for two.
std::string RunsText(const std::vector<TSectorRun>& runs);

// Runs in playing order with each run that goes on where the one before
// ends joined to it, so that a chain of contiguous cells is one run.
std::vector<TSectorRun> JoinedRuns(const std::vector<TSectorRun>& runs);

// "sectors 0..99" or "sectors 500..999, 0..99".
std::string RunsDescription(const std::vector<TSectorRun>& runs);

// text with its control characters, and bytes that are not UTF-8, written
// as "\xNN" (names/escape.h), so that a message that quotes it stays one
// line and safe to show.
std::string OneLine(std::string_view text);

// "0x80" for 0x80.
std::string StreamIdText(int id);

// True for the ids of audio streams (AC3, DTS, LPCM, MPEG) and of
// sub-pictures.
bool IsAudioStreamId(int id);
bool IsSubPictureStreamId(int id);

// The first of title set n's files under root (a DVD folder, or the
// VIDEO_TS folder in it) that is there but is no regular file, as a path;
// "" when there is none or root is a disc image. libdvdread would wait
// forever opening a FIFO.
std::string TitleSetFileNotRegular(const std::string& root, int title_set);

// The presentation time (90 kHz ticks, 33 bits) of the packet of stream
// id (as FindStream takes it) that a pack carries; false when the pack
// carries none or it tells no time.
bool PackTime(const uint8_t* pack, int id, int64_t& ticks);

// The start of the message for sectors that come back scrambled.
constexpr std::string_view kEncrypted = "the disc is encrypted and cannot be read on this system";

// The sectors of an address, run after run, as bytes 0..Size()-1. A run
// that holds a cell of an interleaved block (the angles of an angle block,
// or the branches of seamless branching, in turns) reads only that cell's
// own pieces, found by following its navigation packs. Sectors that come
// back scrambled (the disc is encrypted and nothing here decrypts it) are
// an error starting with kEncrypted, at Open when the first sectors are.
class TTitleStream {
 public:
  TTitleStream();
  ~TTitleStream();
  TTitleStream(const TTitleStream&) = delete;
  TTitleStream& operator=(const TTitleStream&) = delete;

  // Returns "" or why the sectors cannot be read (no such folder, no title
  // VOBs, sectors past the end of the title set, an encrypted disc).
  std::string Open(const std::string& address);
  std::string Open(const TAddress& address);

  // Up to size bytes from the position on; 0 at the end, -1 when a sector
  // cannot be read (Error() tells).
  int64_t Read(void* buffer, int64_t size);
  // Moves to offset (0..Size()); returns it, or -1 when it lies outside.
  int64_t Seek(int64_t offset);
  int64_t Tell() const;
  int64_t Size() const;

  const TAddress& Address() const;
  const std::string& Error() const;

  // Where the first pack carrying stream id (0xE0 video, 0xC0.. MPEG audio,
  // or a private stream's 0x20.., 0x80.., 0x88.., 0xA0..) starts, looking at
  // the first limit bytes; -1 when it is not there. Keeps the position.
  int64_t FindStream(int id, int64_t limit);

  // Where the pictures of the last run end, on the stream's clock (90 kHz
  // ticks), as its last navigation pack tells; false when none does.
  bool PicturesEnd(int64_t& ticks);
  // Sector index (0 the first) of those that follow the last run on the
  // disc, on the stream's clock: the sound of a run's last pictures is
  // muxed after them, among the next cell's sectors. False past the title
  // set's end, after an interleaved cell, or when it cannot be read.
  bool ReadFollowing(int64_t index, uint8_t* sector);

  // The sub-picture colours (16 times 0xRRGGBB) of the program chain whose
  // cells hold the first run's start sector; empty when the title set's
  // .ifo cannot tell.
  std::vector<uint32_t> SubPicturePalette() const;
  // Those colours as ffmpeg's DVD subtitle decoder takes them (its
  // "palette" option, "rrggbb" 16 times joined by ","); "" when the .ifo
  // cannot tell them.
  std::string SubPicturePaletteText() const;
  // The language that the title set's .ifo gives the audio or sub-picture
  // stream id (in that chain), as its two-letter code ("en"); "" when it
  // tells none.
  std::string StreamLanguage(int id) const;
  // The title set's picture size (720x576, 352x240 ...); false when its .ifo
  // cannot be read.
  bool PictureSize(int& width, int& height) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace vts
