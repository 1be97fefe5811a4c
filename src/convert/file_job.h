// Where a job's output goes: the folder from the output field, made when
// missing, and a name that never replaces an existing file.
#pragma once

#include <set>
#include <string>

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

// folder + the source's name with the extension replaced; when that is
// taken, folder + caption + "_" + n + extension for the first free n. A name
// is taken when a file of that name exists, when it is in taken, or when a
// running encoder is writing it (its ".stem.part-PID.ext" beside it).
std::string FileJobOutput(const std::string& folder, const std::string& source_path,
                          const std::string& caption, const std::string& extension,
                          const TTakenNames& taken = {});

// folder + caption (its leading spaces dropped) + extension, numbered likewise.
std::string CaptionJobOutput(const std::string& folder, const std::string& caption,
                             const std::string& extension, const TTakenNames& taken = {});

// The outputs that running encoders are writing in folder (ending with "/"),
// from their part files.
TTakenNames OutputsBeingWritten(const std::string& folder);

}  // namespace fp
