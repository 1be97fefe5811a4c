// The desktop's real shell actions. Failures are not reported: the program
// has nothing to do about them. Progress and notifications go over the
// session's D-Bus, to the launcher entry and notification services, where
// the desktop runs them.
#pragma once

#include "platform/shell.h"

namespace fp {

class QtShell : public IShell {
 public:
  void OpenFolder(const std::string& path) override;
  void OpenPage(const std::string& url) override;
  void PowerOff() override;
  void SetTaskProgress(double fraction, bool visible) override;
  void Notify(const std::string& summary, const std::string& body) override;
};

}  // namespace fp
