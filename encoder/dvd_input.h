// DVD source addresses: "vts://NN*start*end*audio*sub*/root".
#pragma once

#include <string>

namespace encoder {

bool IsDvdAddress(const std::string& input);

// Not there yet: the sector reader will stream the title into ffmpeg's
// standard input. Returns the error text for the job.
std::string OpenDvdInput(const std::string& address);

}  // namespace encoder
