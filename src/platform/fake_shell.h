// A shell for tests: records each action, in order, and does nothing else.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"

namespace fp {

class FakeShell : public IShell {
 public:
  void OpenFolder(const std::string& path) override { calls.push_back("OpenFolder:" + path); }
  void OpenPage(const std::string& url) override { calls.push_back("OpenPage:" + url); }
  void PowerOff() override { calls.push_back("PowerOff"); }

  // "OpenFolder:<path>", "OpenPage:<url>" or "PowerOff", oldest first.
  std::vector<std::string> calls;
};

}  // namespace fp
