#include "dvd_input.h"

namespace encoder {

bool IsDvdAddress(const std::string& input) {
  return input.rfind("vts://", 0) == 0;
}

std::string OpenDvdInput(const std::string&) {
  return "DVD input is not supported yet";
}

}  // namespace encoder
