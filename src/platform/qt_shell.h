// The desktop's real shell actions. Failures are not reported: the program
// has nothing to do about them.
#pragma once

#include "platform/shell.h"

namespace fp {

class QtShell : public IShell {
 public:
  void OpenFolder(const std::string& path) override;
  void OpenPage(const std::string& url) override;
  void PowerOff() override;
};

}  // namespace fp
