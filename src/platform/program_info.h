// The executable's own name and folder. The name as started picks the edition
// (a symbolic link's name counts); the folder holds what ships beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// Records argv[0]; call once from main before anything asks for the name.
void InitProgramInfo(const char* argv0);

// The file name of argv[0] as started, without its folder.
std::string ExecutableName();

// The folder of the resolved executable, without a trailing "/".
std::string ProgramFolder();

// The file edition unless the name holds "dvd", in any letter case.
bool IsFileEdition(std::string_view exe_name);

// The files, folders or discs named on the command line, each made absolute
// against cwd (they are added once the window is up). A relative one that
// cannot be (no cwd: the working folder lies too deep to name, or the
// whole path would be too long) goes to unresolved instead.
std::vector<std::string> StartPaths(const std::vector<std::string>& args,
                                    const std::optional<std::string>& cwd,
                                    std::vector<std::string>* unresolved = nullptr);

// The desktop entry (and icon) the program is known by: its application id,
// with "Dvd" after it for the DVD edition.
std::string DesktopEntryId(std::string_view exe_name);
constexpr const char* kApplicationId = "io.github.framepress.Framepress";

// The processor cores this process may use, at least 1: the machine's, or
// fewer under an affinity mask or a CPU quota. The most jobs worth running
// at once, as more encoders than cores only take memory.
int ProcessorCores();

// name without a trailing ".exe" (any letter case); unchanged when it has none.
std::string DropExeSuffix(std::string_view name);

}  // namespace fp
