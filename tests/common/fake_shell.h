// A shell for tests: records each action, in order, and does nothing else.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"

namespace fp {

class FakeShell : public IShell {
 public:
  void OpenFolder(const std::string& path) override { calls.push_back("OpenFolder:" + path); }
  bool OpenPage(const std::string& url) override {
    calls.push_back("OpenPage:" + url);
    return page_opens;
  }
  std::string PowerOff() override {
    calls.push_back("PowerOff");
    return power_off_refusal;
  }
  void SetTaskProgress(double fraction, bool visible) override {
    progress.push_back(visible ? fraction : -1);
  }
  void Notify(const std::string& summary, const std::string& body) override {
    notices.push_back(body.empty() ? summary : summary + ": " + body);
  }

  // What OpenPage answers: false as on a desktop without a browser.
  bool page_opens = true;
  // What PowerOff answers: empty when the system takes the order.
  std::string power_off_refusal;
  // "OpenFolder:<path>", "OpenPage:<url>" or "PowerOff", oldest first.
  std::vector<std::string> calls;
  // Each notification, "<summary>[: <body>]".
  std::vector<std::string> notices;
  // Each task bar progress set, -1 where it was hidden.
  std::vector<double> progress;
};

}  // namespace fp
