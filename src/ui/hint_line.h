// The hint line: what the skin object under the pointer does.
#pragma once

#include <QString>
#include <string_view>

namespace fp {

// "Welcome to use <name>." with the executable's name less a ".exe".
QString WelcomeText(std::string_view exe_name);

// The hint of an object, names compared with case; the welcome text otherwise.
QString HintText(const QString& object_name, std::string_view exe_name);

}  // namespace fp
