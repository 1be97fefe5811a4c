// The DVD information library: the program chains, cells and streams of one
// .ifo file, read with libdvdread.
//
// Handed a VTS_nn_0.IFO, the chains are that title set's program chains in
// table order. Handed VIDEO_TS.IFO, they are the disc's titles in title
// order, each the entry chain of its title in its own title set; a title
// whose title set cannot be read is left out. ifoGetPGCIFile tells which
// title set's .ifo a chain comes from. A disc image (".iso") lists as its
// VIDEO_TS.IFO; its title sets are named below it, "disc.iso/VIDEO_TS/
// VTS_01_0.IFO", and open by that name too.
//
// Handles are numbers from 1; 0 means the file could not be read. They stay
// valid for the life of the process (there is no close call), any number of
// files can be open, and every call is safe from any thread. Texts returned
// live as long as their handle. Indices count from 0; a bad handle or index
// gives 0 or "".
#pragma once

#include <cstdint>

// Not extern "C": libdvdread itself exports an ifoOpen.
namespace ifoinfo {

// Size of one cell record: bytes 0-3 first sector, 4-7 last sector (signed
// 32-bit little-endian, in the title set's title VOBs), 8-9 VOB id
// (little-endian), 10 cell id, 11 block type (1: an angle block), 12 block
// mode (0 not in a block, 1 first, 2 inner, 3 last cell), then the playing
// time: 13 hours, 14 minutes, 15 seconds, 16 frames, as plain binary numbers;
// the top two bits of the frames byte are the frame rate as the disc codes
// it (1: 25 a second, 3: 29.97), the frames count in the low six.
constexpr int kIfoCellRecordSize = 17;
// Size of a chain's playing time: hours, minutes, seconds, frames (binary,
// with the frame rate in its top two bits, as in a cell record).
constexpr int kIfoTimeSize = 4;

// Opens an .ifo file by its path (VIDEO_TS.IFO or VTS_nn_0.IFO, any letter
// case). flags must be 0. Returns the handle, or 0.
int32_t ifoOpen(const char* path, int32_t flags);

int32_t ifoGetNumPGCI(int32_t handle);

// Fills time (kIfoTimeSize bytes) with chain i's playing time and returns its
// cell count.
int32_t ifoGetPGCIInfo(int32_t handle, int32_t i, uint8_t* time);

// Fills cells (kIfoCellRecordSize bytes per cell of chain i) and returns the
// number of records written.
int32_t ifoGetPGCICells(int32_t handle, int32_t i, uint8_t* cells);

// Fills first_cells (one int32_t per chapter; a chain has no more chapters
// than cells) with the cell (from 0) that each of chain i's chapters starts
// with, in playing order, and returns the number of chapters. A chapter is
// a program of the chain that its title's part-of-title table names (every
// program where the table names none) and spans the cells up to the next
// chapter's; 0 when the disc tells no programs.
int32_t ifoGetPGCIChapters(int32_t handle, int32_t i, int32_t* first_cells);

// Like "MPEG-2 720x576 PAL 16:9": coding, frame size, TV system, aspect. For
// a disc's VIDEO_TS.IFO it describes the title set of the chain last asked
// about with ifoGetPGCIInfo (of the first chain before that), as the listing
// asks for it once per title it lists.
const char* ifoGetVideoDesc(int32_t handle);

// Streams of the title set (for VIDEO_TS.IFO: of the first title's title
// set), in the title set's order. Audio like "English AC3 6ch 48kHz (0x80)",
// sub-pictures like "English (0x20)": the four characters before ")" are the
// stream's MPEG program-stream id, taken from the chains' stream control
// words. A stream that no chain marks as present has no "(...)".
int32_t ifoGetNumAudio(int32_t handle);
const char* ifoGetAudioDesc(int32_t handle, int32_t i);
int32_t ifoGetNumSubPic(int32_t handle);
const char* ifoGetSubPicDesc(int32_t handle, int32_t i);

// The path of the title set's .ifo that chain i comes from: the handle's own
// path for a VTS_nn_0.IFO, VTS_nn_0.IFO beside it for VIDEO_TS.IFO.
const char* ifoGetPGCIFile(int32_t handle, int32_t i);

}  // namespace ifoinfo
