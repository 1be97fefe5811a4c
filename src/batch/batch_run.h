// The batch front: the program's arguments turned into a list of profiles or
// a queue converted without a window, by the same job preparation the
// window uses. Needs a QCoreApplication, never a display.
#pragma once

#include <optional>
#include <string>

#include "batch/batch_arguments.h"

namespace fp {

// Prints every profile with its choices for the edition; 0, or 1 when the
// catalogue cannot be read.
int ListProfiles(const std::string& exe_name, const std::string& program_folder);

// Lists the request's DVD: each title with its chapters and tracks, as the
// window lists them; 0, or the status of a DVD that cannot be listed.
int ListDvd(const TBatchRequest& request, const std::string& exe_name);

// Converts the request's files (file edition) or DVD titles; the exit status.
int ConvertBatch(const TBatchRequest& request, const std::string& exe_name,
                 const std::string& program_folder);

// What main does first: the exit status of a batch run, or none when the
// arguments ask for the window, whose paths to add then fill window_paths.
// Makes its own QCoreApplication.
std::optional<int> BatchMain(int argc, char** argv, std::vector<std::string>& window_paths);

}  // namespace fp
