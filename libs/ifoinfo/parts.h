// A title set's chapters: its part-of-title table (VTS_PTT_SRPT) read from
// the .ifo's bytes, and the cells each chain's chapters start with.
#pragma once

#include <dvdread/ifo_types.h>

#include <cstdint>
#include <vector>

namespace ifoinfo {

// One chapter of a title: a program of one of the title set's chains, both
// numbered from 1.
struct TPart {
  uint16_t chain = 0;
  uint16_t program = 0;
};

// Every title's chapters, in title and chapter order; empty when the table
// is missing or does not lie inside the bytes.
std::vector<std::vector<TPart>> ReadParts(const std::vector<uint8_t>& bytes);

// The cells (from 0, ascending) that chain number chain (from 1) starts its
// chapters with: the programs the part-of-title table names of it, or every
// program where it names none; empty when the chain has no usable program
// map.
std::vector<int32_t> ChapterCells(const pgc_t& pgc, int chain,
                                  const std::vector<std::vector<TPart>>& parts);

}  // namespace ifoinfo
