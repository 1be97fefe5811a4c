#include "waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace preview {

TWaker::TWaker(std::function<void()> on_wake) : on_wake_(std::move(on_wake)) {
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    eventfd_t count;
    eventfd_read(fd_, &count);
    on_wake_();
  });
}

TWaker::~TWaker() {
  delete notifier_;
  close(fd_);
}

void TWaker::Wake() {
  eventfd_write(fd_, 1);
}

}  // namespace preview
