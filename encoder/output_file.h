// The output file: ffmpeg writes a hidden temporary file beside it, which
// becomes the output only when the conversion succeeds, and never in place
// of a file that exists.
#pragma once

#include <fcntl.h>

#include <string>

#include "names/temporary_name.h"

namespace encoder {

using names::SplitOutputName;
using names::TOutputName;

// This run's temporary name for output (names/temporary_name.h).
std::string TemporaryNameFor(const std::string& output);

// Creates path exclusively and never through a link, which also tells
// whether the folder is writable, and holds its lock; fd stays open on it,
// so that the output is written through fd and a link put in its place
// meanwhile redirects nothing. Returns 0 or the errno.
int ReserveFile(const std::string& path, int& fd);

// Puts what was written to path (a file, or with O_DIRECTORY a folder's
// names) on the disk; false when it cannot be opened or synced.
bool SyncPath(const std::string& path, int flags = O_RDONLY | O_NOFOLLOW);

// Removes the temporary files of output that runs killed before they could
// clean up have left: ours by name, of a run that is provably gone.
void RemoveLeftovers(const std::string& output);

// Moves temp (still the file open as fd) to output, or, when output exists by
// then, to the first free "stem_N.ext" (the stem cut where the folder's
// names would be too long). Returns 0 and the name used, or the
// errno (ESTALE when temp is no longer our file).
int PublishFile(int fd, const std::string& temp, const std::string& output, std::string& used);

}  // namespace encoder
