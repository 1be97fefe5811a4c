#include "stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace encoder {
namespace {

std::atomic<int> g_signal{0};
int g_pipe[2] = {-1, -1};

void OnStop(int sig) {
  int saved = errno;
  g_signal.store(sig);
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void CatchStopSignals() {
  if (g_pipe[0] < 0) pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK);
  struct sigaction sa = {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // A reader that went away must not kill us before we clean up.
  signal(SIGPIPE, SIG_IGN);
}

int StopSignalFd() {
  return g_pipe[0];
}

int StopSignal() {
  return g_signal.load();
}

}  // namespace encoder
