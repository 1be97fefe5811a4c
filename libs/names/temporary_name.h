// The hidden file register.dat writes an output under until it is done, and
// the rule that says whose it is. "dir/.stem.part-HOST-PID.ext": hidden,
// the extension still last (ffmpeg picks the container from it), HOST the
// machine and PID namespace of the run (host_mark.h) and PID its process,
// so that runs on two machines or in two containers that share a folder
// never make the same name. The writer holds an exclusive lock on the file
// for as long as it writes it: a file whose lock can be taken has no writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace names {

constexpr size_t kMaxNameBytes = 255;

// An output path in parts: dir is "" or ends in "/"; ext runs from the last
// "." of the file name (a leading dot makes a hidden name, not an
// extension) and is "" without one.
struct TOutputName {
  std::string dir;
  std::string stem;
  std::string ext;
};
TOutputName SplitOutputName(std::string_view path);

// The longest file name a folder takes, in bytes: its NAME_MAX, at most
// kMaxNameBytes (255 when the system does not say).
size_t NameMax(const std::string& folder);

// The temporary name of output for the run pid of host: the stem shortened
// at a character boundary where the whole file name would pass max_bytes.
// An output without a folder gets "./", so that a name that starts with
// "-" never reads as an option.
std::string TemporaryNameFor(std::string_view output, std::string_view host, long pid,
                             size_t max_bytes = kMaxNameBytes);

// A temporary file name read back: the stem as written (perhaps shortened),
// the host, the pid and the extension.
struct TMark {
  std::string stem;
  std::string host;
  long pid = 0;
  std::string ext;
};
std::optional<TMark> ParseMark(std::string_view file_name);

// True when file_name is the temporary name that the mark's run gives
// output_name (both file names, without folders): a shortened stem is
// matched against the candidate, never guessed.
bool MarkStandsFor(std::string_view file_name, std::string_view output_name,
                   size_t max_bytes = kMaxNameBytes);

// The room an output's stem has in a folder whose names take name_max bytes:
// its temporary name (the longest pid) and a "_N" number must still fit.
size_t StemRoom(std::string_view ext, size_t name_max);

// output with its stem shortened at a character boundary to StemRoom;
// itself when it fits.
std::string FittedOutputName(std::string_view output, size_t name_max);

// The state of a temporary file's run, as this process can tell it.
enum class TMarkState {
  Ours,     // this process's own
  Running,  // its lock is held, or its process lives here
  Gone,     // provably ended: its lock is free and, where its host is ours, its pid is dead
};

// Whether the run that wrote path (named as mark) is still writing it. A
// file of another host counts as gone only once its lock is free and it has
// been left untouched for quiet_seconds, since a file system that does not
// share locks between machines shows every lock free.
TMarkState MarkStateOf(const std::string& path, const TMark& mark, long quiet_seconds = 600);

// Removes path when it is a leftover: a regular file of our user whose run
// is gone, still the file the name showed when its lock was taken. True
// when it was removed.
bool RemoveIfLeftover(const std::string& path, const TMark& mark, long quiet_seconds = 600);

// Creates path exclusively, never through a link, and takes its lock; fd
// stays open on it (its lock lasts as long as fd, or a copy of it a child
// holds, is open). Returns 0 or the errno.
int ReserveMarkedFile(const std::string& path, int& fd);

}  // namespace names
