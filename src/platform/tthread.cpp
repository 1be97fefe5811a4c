#include "platform/tthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace fp {

TThread::~TThread() {
  WaitFor();
}

void TThread::Start() {
  thread_ = std::thread([this] {
    Execute();
    finished_ = true;
  });
}

void TThread::WaitFor() {
  if (!thread_.joinable()) return;
  if (IsUiThread()) PumpEventsUntil([this] { return finished_.load(); }, -1);
  thread_.join();
}

void TThread::Synchronize(const std::function<void()>& fn) {
  if (IsUiThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread();
}

bool PumpEventsUntil(const std::function<bool()>& done, int timeout_ms) {
  const QDeadlineTimer deadline =
      timeout_ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeout_ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!done()) QThread::msleep(1);
  }
  return true;
}

}  // namespace fp
