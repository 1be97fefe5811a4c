// Console output. The program reads our stdout through a pipe and splits it at
// CR: banner and message lines end in CR LF, progress lines in CR alone.
#pragma once

#include <string>
#include <string_view>

namespace encoder {

// Writes all of text to fd, retrying short writes; errors are dropped (the
// reader may be gone, and then there is nobody left to tell).
void WriteAll(int fd, std::string_view text);

// One message line on stdout, ended by CR LF, in a single write.
void PrintLine(std::string_view text);

// A message that starts with our own name, so it stands apart from ffmpeg's.
void PrintError(std::string_view text);

}  // namespace encoder
