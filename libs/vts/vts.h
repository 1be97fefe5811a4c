// DVD source addresses ("vts://NN*start*end*audio*sub*/root") and the
// sectors they name, read with libdvdread as one byte stream.
//
// NN is the title set (01..99); start and end are sectors of that title
// set's title VOBs (VTS_NN_1.VOB onwards), both included; audio and sub are
// the program-stream ids of the chosen streams ("0x80", "0xC1", "0x20"), "0"
// for none; root is the folder that holds VIDEO_TS, written after "*/", so
// that "vts://01*0*284311*0x80*0*//media/cdrom" has the root "/media/cdrom".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vts {

constexpr int64_t kSectorSize = 2048;

struct TAddress {
  int title_set = 0;
  int32_t start_sector = 0;
  int32_t end_sector = 0;  // included
  int audio_id = 0;        // 0: no audio
  int subpicture_id = 0;   // 0: no sub-picture
  std::string root;
};

// True for a text in the address scheme, well formed or not.
bool IsAddress(std::string_view text);

// Returns "" and fills address, or says what is wrong in one line.
std::string ParseAddress(std::string_view text, TAddress& address);

// text with its control characters written as "\xNN", so that a message
// that quotes it stays one line.
std::string OneLine(std::string_view text);

// "0x80" for 0x80.
std::string StreamIdText(int id);

// True for the ids of audio streams (AC3, DTS, LPCM, MPEG) and of
// sub-pictures.
bool IsAudioStreamId(int id);
bool IsSubPictureStreamId(int id);

// The sectors of an address as bytes 0..Size()-1.
class TTitleStream {
 public:
  TTitleStream();
  ~TTitleStream();
  TTitleStream(const TTitleStream&) = delete;
  TTitleStream& operator=(const TTitleStream&) = delete;

  // Returns "" or why the sectors cannot be read (no such folder, no title
  // VOBs, sectors past the end of the title set).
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

  // The sub-picture colours (16 times 0xRRGGBB) of the program chain whose
  // cells hold the start sector; empty when the title set's .ifo cannot
  // tell.
  std::vector<uint32_t> SubPicturePalette() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace vts
