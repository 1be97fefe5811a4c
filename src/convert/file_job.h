// Where a job's output goes: the folder from the output field, made when
// missing, and a name that never replaces an existing file.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace fp {

// The output folder as typed, made absolute against home: a relative folder
// would otherwise depend on whichever folder the program runs in. "~" and
// "~/..." name home too; blanks around the text are dropped; empty stays empty.
std::string AbsoluteOutputFolder(const std::string& text, const std::string& home);

// The folder with one trailing "/".
std::string WithTrailingSlash(const std::string& folder);

// Makes the folder with its parents and checks that files can be made in
// it; false with the reason otherwise.
bool PrepareOutputFolder(const std::string& folder, std::string& reason);

// Why the folder cannot be made when it, or the nearest of its parents that
// is there, is a symbolic link to nothing: "it is a link to T, which does not
// exist", or "P is a link to T, ..." for a parent P; empty otherwise.
std::string DanglingLinkFault(const std::string& folder);

// Outputs planned for jobs under way, whose files are not there yet: a
// name among them is taken as one that exists.
using TTakenNames = std::set<std::string>;

// What a job's record says when its output name had to be shortened.
inline constexpr const char* kShortenedNameNote =
    "The output name was shortened to fit the file system.";

// folder + the source's name with the extension replaced; when that is
// taken, folder + caption + "_" + n + extension for the first free n. A name
// is taken when a file of that name exists, when it is in taken, or when a
// run is writing it (its temporary file beside it, names/temporary_name.h).
// A name the folder could not hold with its temporary mark and a number is
// shortened at a character boundary, and shortened (when given) says so:
// a name too long would fail only once the whole job has been converted.
std::string FileJobOutput(const std::string& folder, const std::string& source_path,
                          const std::string& caption, const std::string& extension,
                          const TTakenNames& taken = {}, bool* shortened = nullptr);

// folder + caption (its leading spaces dropped) + extension, numbered and
// shortened likewise.
std::string CaptionJobOutput(const std::string& folder, const std::string& caption,
                             const std::string& extension, const TTakenNames& taken = {},
                             bool* shortened = nullptr);

// The temporary files of runs still writing in a folder, here or on another
// machine that shares it.
struct TOutputsBeingWritten {
  std::string folder;              // ends with "/"
  std::vector<std::string> marks;  // their file names
  size_t name_max = 255;           // the folder's
  // True when one of them is output's (a path in folder).
  bool Contains(const std::string& output) const;
};
TOutputsBeingWritten OutputsBeingWritten(const std::string& folder);

}  // namespace fp
