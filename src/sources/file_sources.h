// Video files as sources: what a probe makes of a file, which files a
// folder offers, and the open dialog's filter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/probe_results.h"
#include "sources/toriginalinfo.h"

namespace fp {

// The name shown for a file: its file name without the extension.
std::string ItemName(std::string_view path);

// The record of a probed file, with the gaps of the probe filled in; none
// when the probe found no whole overall bitrate (the file is not added),
// unless its banner told no duration that can be read: a raw stream converts
// with the duration kUnknownDuration.
std::optional<Toriginalinfo> SourceFromProbe(const std::string& path, TProbeResults probe);

// Why a probe gave nothing to add the file with, in a few words.
std::string NotAddedReason(const TProbeOutcome& probe, int deadline_seconds);

// A file that was not added, and why.
struct TNotAdded {
  std::string path;
  std::string reason;
};
// The text of the one box that lists the files an add left out.
std::string NotAddedText(const std::vector<TNotAdded>& files);

// Add Folder (and a dropped folder) takes the extensions of Add Files' filter
// and today's .webm, .mts and .ogv, in any letter case, and no others.
bool FolderAccepts(std::string_view file_name);
// The folder's accepted files (not its subfolders), by name.
std::vector<std::string> FolderVideoFiles(const std::string& folder);

// The files that paths dropped on the list, or given at start, add: a file
// as Add Files takes it, a folder's files as Add Folder takes them, in order.
std::vector<std::string> FilesToAdd(const std::vector<std::string>& paths);

// The Add Files filter in Qt's form.
extern const char* const kAddFilesFilter;

// After removing the rows at removed (ascending) from a list of count rows:
// the row to select, or -1 when none is left.
int SelectionAfterRemove(int count, const std::vector<int>& removed);

}  // namespace fp
