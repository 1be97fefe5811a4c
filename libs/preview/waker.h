// Wakes the UI thread from mpv's threads. A socket notifier rather than a
// posted call: posted calls wait while the UI thread is inside one, and Play
// may well be called from one.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace preview {

class TWaker : public QObject {
 public:
  // on_wake runs on the UI thread after one or more Wake calls.
  explicit TWaker(std::function<void()> on_wake);
  ~TWaker() override;
  // From any thread.
  void Wake();

 private:
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> on_wake_;
};

}  // namespace preview
