// The executable's own name and folder. The name as started picks the edition
// (a symbolic link's name counts); the folder holds what ships beside it.
#pragma once

#include <string>
#include <string_view>

namespace fp {

// Records argv[0]; call once from main before anything asks for the name.
void InitProgramInfo(const char* argv0);

// The file name of argv[0] as started, without its folder.
std::string ExecutableName();

// The folder of the resolved executable, without a trailing "/".
std::string ProgramFolder();

// name without a trailing ".exe" (any letter case); unchanged when it has none.
std::string DropExeSuffix(std::string_view name);

}  // namespace fp
