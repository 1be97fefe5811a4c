// What a finished output keeps of the job that made it, so that the same job
// run again (a scheduler's task requeued after it ended) finds its file
// instead of making a second one. The record is the job's key (job_key.h)
// with the file's size and modification time: a file cut, rewritten or
// replaced since is no longer the job's output.
//
// It is kept as the extended attribute user.framepress.job of the file, which
// goes wherever the file is renamed. Where the file system takes no extended
// attributes (FAT, some network shares), it is kept in a hidden file beside
// the output, ".framepress-job-HASH" (HASH of the output's file name, so
// that any name fits), written under a temporary name and renamed over, so
// that a reader never sees half a record.
#pragma once

#include <optional>
#include <string>

namespace names {

// Records key with output, a regular file. False when it could be kept
// neither way.
bool RecordJob(const std::string& output, const std::string& key);

// The same for the file open as fd, which output names or is about to name
// (the encoder records its part file before the rename, so that no moment
// sees the output without its record).
bool RecordJobOnFile(int fd, const std::string& output, const std::string& key);

// The same in the hidden file alone, as where extended attributes fail.
bool RecordJobBeside(const std::string& output, const std::string& key);

// True when output is a regular file (not a link) whose record names key and
// whose size and modification time are still those recorded.
bool HoldsJob(const std::string& output, const std::string& key);

// The finished output of the job key among the names an output planned as
// planned could have had: planned itself, and its stem (less a "_N" of its
// own) numbered "_1", "_2", ..., also where a number took the place of the
// stem's last characters. The lowest such name first; nullopt for none.
std::optional<std::string> FinishedOutputOf(const std::string& planned, const std::string& key);

}  // namespace names
