// The program's version and the libraries it runs on, as found at run time.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace fp {

// The version the build was made as ("0.1").
QString ProgramVersion();

// Each library by name with the version loaded: Qt, FFmpeg, libdvdread, libmpv.
std::vector<std::pair<QString, QString>> BuiltOn();

inline constexpr const char* kLicence =
    "Free software under the GNU General Public License, version 2 or later.";

}  // namespace fp
