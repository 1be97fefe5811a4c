// The desktop's real shell actions. Failures are not reported, the program
// having nothing to do about them, except a refused power-off: the person
// expects the machine to go down. Progress and notifications go over the
// session's D-Bus, to the launcher entry and notification services, where
// the desktop runs them.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"

namespace fp {

class QtShell : public IShell {
 public:
  void OpenFolder(const std::string& path) override;
  bool OpenPage(const std::string& url) override;
  std::string PowerOff() override;

  // The command PowerOff runs: the system's manager is asked, never forced.
  std::vector<std::string> power_off_command = {"systemctl", "poweroff"};
  void SetTaskProgress(double fraction, bool visible) override;
  void Notify(const std::string& summary, const std::string& body) override;
};

}  // namespace fp
