// The shell actions the program takes: opening a folder or a web page in the
// desktop's own applications, telling the desktop how a queue goes, and
// powering the machine off. Injected, so that tests record them instead.
#pragma once

#include <string>

namespace fp {

class IShell {
 public:
  virtual ~IShell() = default;
  // Shows path in the desktop's file manager.
  virtual void OpenFolder(const std::string& path) = 0;
  // Shows url in the default browser; false when no browser could be
  // started for it.
  virtual bool OpenPage(const std::string& url) = 0;
  // Shuts the machine down, without asking; the caller has asked. Empty
  // when the system took the order, else why it refused.
  virtual std::string PowerOff() = 0;
  // The progress (0..1) on the program's task bar entry, or none.
  virtual void SetTaskProgress(double fraction, bool visible) = 0;
  // A notification on the desktop; nothing where the desktop has none.
  virtual void Notify(const std::string& summary, const std::string& body) = 0;
};

}  // namespace fp
