// Checks a .ifo before libdvdread reads it. libdvdread trusts the sector
// numbers and counts it finds, and some of its paths for a read that fails
// crash (a title table freed twice, a chain shared by two entries used after
// it was dropped); so it gets a file only when none of those reads can fail.
#pragma once

#include <dvdread/dvd_reader.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ifoinfo {

// The bytes libdvdread can read of a file: whole 2048-byte sectors. False
// when the file cannot be read or is too large for an .ifo.
bool ReadIfoBytes(const std::string& path, std::vector<uint8_t>& bytes);

// The same of title set n's .ifo (0: VIDEO_TS.IFO) inside a disc image
// libdvdread has open.
bool ReadImageIfoBytes(dvd_reader_t* dvd, int n, std::vector<uint8_t>& bytes);

// VIDEO_TS.IFO: the header and the title table.
bool VmgTablesInside(const std::vector<uint8_t>& bytes);

// VTS_nn_0.IFO: the header, the program chain table, and every chain that
// two entries share.
bool VtsTablesInside(const std::vector<uint8_t>& bytes);

}  // namespace ifoinfo
