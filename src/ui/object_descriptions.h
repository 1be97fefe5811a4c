// What each skin object of the main window is called where it shows no
// text, and what it does, with the key that runs it: its tooltip, and what
// assistive technology says of it.
#pragma once

#include <vector>

namespace fp {

struct TObjectDescription {
  const char* object;
  const char* name;
  const char* tip;
};

const std::vector<TObjectDescription>& ObjectDescriptions();

}  // namespace fp
