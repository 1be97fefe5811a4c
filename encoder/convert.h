// Convert mode ("register.dat -y -i INPUT <options> OUTPUT").
#pragma once

#include <string>
#include <vector>

namespace encoder {

// Exit statuses the program can rely on, besides ffmpeg's own.
constexpr int kExitFailed = 1;      // a message line says why
constexpr int kExitBadCommand = 2;  // the command line makes no sense
constexpr int kExitNoFfmpeg = 127;  // ffmpeg could not be started

// Runs the conversion and returns the exit status.
int RunConvert(const std::vector<std::string>& args);

}  // namespace encoder
