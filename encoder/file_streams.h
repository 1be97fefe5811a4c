// A file input's streams, as a conversion takes them: the picture (turned
// upright, HDR tone-mapped to what an ordinary screen shows, a chosen subtitle
// burnt in), the chosen audio track, a song's cover where the output keeps
// covers, a subtitle kept as a stream where the container holds it, and the
// file's names and dates.
#pragma once

#include <string>

#include "input_source.h"
#include "names/escape.h"
#include "options.h"
#include "probe.h"

namespace encoder {

// Fills the source's maps and the job's metadata options. Returns why the
// job cannot run (a chosen track the file does not have), or "".
std::string MapFileStreams(TEncodeJob& job, TInputSource& source, const TSourceFacts& facts);

// How far into the source the output should reach: where the streams it
// takes end (a video whose audio runs on still ends with its picture when
// the output drops the audio), else the file's duration; negative when
// unknown.
double OutputSeconds(const TEncodeJob& job, const TSourceFacts& facts);

// The filters that bring a PQ or HLG picture to BT.709 for an SDR screen;
// peak_nits from the stream's metadata, 0 to let the frames tell.
std::string ToneMapFilter(double peak_nits);

// A path as a value inside a filter graph ("subtitles=filename=...").
using names::FilterGraphPath;

// True when the output can hold HDR itself (a 10-bit HEVC or AV1 encode):
// then the picture keeps its PQ or HLG values and metadata.
bool KeepsHdr(const TEncodeJob& job);

// Gives the file open as fd the modification time of the file at path.
void CopyModificationTime(const std::string& path, int fd);

}  // namespace encoder
