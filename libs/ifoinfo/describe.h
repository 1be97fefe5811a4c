// Texts and stream ids from libdvdread's attribute records.
#pragma once

#include <dvdread/ifo_types.h>

#include <cstdint>
#include <string>

#include "listing.h"

namespace ifoinfo {

// "MPEG-2 720x576 PAL 16:9".
std::string DescribeVideo(const video_attr_t& video);

// The picture size a title set's attributes give: 720, 704 or 352 wide,
// 576 or 480 high, half that for the half-height code.
void PictureSize(const video_attr_t& video, int& width, int& height);

// The program-stream id of audio stream i from a chain's control word, or -1
// when the chain does not carry the stream. The number on the disc comes from
// the control word; the coding (from the attributes) gives the base.
int AudioStreamId(const audio_attr_t& audio, uint16_t control);
int SubPictureStreamId(uint32_t control);

// "English AC3 6ch 48kHz (0x80)"; without "(...)" when id < 0.
std::string DescribeAudio(const audio_attr_t& audio, int id);
// "English (0x20)"; without "(...)" when id < 0.
std::string DescribeSubPicture(const subp_attr_t& subpicture, int id);

// The language of a two-letter code as stored ("en" in the high and low
// byte), "Unknown" when there is none.
std::string LanguageName(uint16_t code);

// A dvd_time_t's binary-coded decimals as numbers.
TTime FromBcd(const dvd_time_t& time);

}  // namespace ifoinfo
