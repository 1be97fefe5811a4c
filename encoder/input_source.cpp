#include "input_source.h"

#include "dvd_input.h"

namespace encoder {

TInputSource OpenInputSource(const std::string& input) {
  if (IsDvdAddress(input)) return {"", OpenDvdInput(input)};
  // "file:" keeps a name with a colon from reading as a protocol.
  return {"file:" + input, ""};
}

}  // namespace encoder
