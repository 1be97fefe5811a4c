// A DVD title encoded in segments is first copied as it is (its picture,
// the chosen sound, the chosen sub-picture stream, kept or burnt in;
// nothing encoded but LPCM, which goes losslessly) from the disc into
// the job's segment folder: its segments then seek in a file as
// a file job's do, side by side or after a kill, and a resumed run reads
// the disc no more. ffmpeg makes the disc's time stamps continuous as it
// copies, as it does when it converts the title in one run.
// The copy is written as "title.part.nut" and named "title.nut" once whole
// and on the disk: a killed copy is made again, a whole one kept with the
// segments, and it goes with them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "input_source.h"

namespace encoder {

// The title's bytes read afresh, and their number; null, with error, when
// they cannot be.
using TTitleOpener = std::function<std::shared_ptr<TInputFeed>(int64_t& bytes, std::string& error)>;

// What the copy holds besides the picture and the maps' streams.
struct TTitleCopy {
  // The sub-picture stream burnt into the picture ("0:i:0x20"), or "".
  std::string burnt;
  // LPCM sound, which no container of the copy takes as it is: it is
  // copied losslessly, at its own depth.
  bool lpcm = false;
};

// Makes source (a fed title, as OpenDvdInput made it and the look changed
// it) read the copy in folder, copying the title there first unless a run
// of the job did. Returns "" or why it cannot: no room beside the output
// for the title's size, a sector that cannot be read, ffmpeg's failure.
std::string StageTitle(const std::string& folder, const TTitleOpener& open, const TTitleCopy& what,
                       TInputSource& source);

}  // namespace encoder
