// The encoder's command lines: the text the user and the tests see, and the
// argument vector the child really gets (no shell ever parses the text).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/intputrec.h"

namespace fp {

// The text between double quotes when it holds a space, else unchanged.
std::string QuoteIfSpaced(std::string_view text);

std::string JobCommandLine(const intputrec& job);
std::vector<std::string> JobArguments(const intputrec& job);

std::string ProbeCommandLine(std::string_view encoder_path, std::string_view path);
std::vector<std::string> ProbeArguments(std::string_view encoder_path, std::string_view path);

}  // namespace fp
