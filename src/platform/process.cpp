#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace fp {

struct TProcess::State {
  std::mutex mutex;
  std::condition_variable ended;
  pid_t pid = -1;
  bool exited = false;  // reaped: the pid may belong to someone else now
  int status = 0;
  int output_read = -1;
  int input_write = -1;
  int wake_read = -1;
  int wake_write = -1;

  ~State() {
    for (int fd : {output_read, input_write, wake_read, wake_write})
      if (fd >= 0) close(fd);
  }
};

TProcess::TProcess() : state_(std::make_shared<State>()) {}

TProcess::~TProcess() = default;

pid_t TProcess::Pid() const {
  std::lock_guard lock(state_->mutex);
  return state_->pid;
}

bool TProcess::Exited() const {
  std::lock_guard lock(state_->mutex);
  return state_->exited;
}

bool TProcess::Start(const std::vector<std::string>& argv, const std::string& work_dir) {
  int output[2], input[2], wake[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    start_error_ = std::strerror(errno);
    return false;
  }
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
    start_error_ = std::strerror(errno);
    close(output[0]);
    close(output[1]);
    return false;
  }
  state_->output_read = output[0];
  state_->input_write = input[1];
  state_->wake_read = wake[0];
  state_->wake_write = wake[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  if (!work_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t no_signals, default_signals;
  sigemptyset(&no_signals);
  sigemptyset(&default_signals);
  for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&default_signals, sig);
  posix_spawnattr_setsigmask(&attr, &no_signals);
  posix_spawnattr_setsigdefault(&attr, &default_signals);
  // A group of its own, so that Terminate reaches the encoder's own children too.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  const int error =
      argv.empty() ? EINVAL : posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // Our copies of the child's ends go at once, so the output ends with the child.
  close(output[1]);
  close(input[0]);
  if (error != 0) {
    start_error_ = std::strerror(error);
    return false;
  }
  std::lock_guard lock(state_->mutex);
  state_->pid = pid;
  return true;
}

long TProcess::ReadOutput(char* buffer, size_t size) {
  if (state_->output_read < 0) return -1;
  pollfd fds[2] = {{state_->output_read, POLLIN, 0}, {state_->wake_read, POLLIN, 0}};
  for (;;) {
    const int ready = poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (fds[1].revents != 0) return 0;
    if (fds[0].revents != 0) break;
  }
  for (;;) {
    const ssize_t n = read(state_->output_read, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool TProcess::WriteInput(const char* bytes, size_t size) {
  if (state_->input_write < 0) return false;
  // A child that has gone would raise SIGPIPE in the whole program: it is
  // held back on this thread, and one that came of our write is taken.
  sigset_t pipe_signal, before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  bool written = true;
  while (size > 0) {
    const ssize_t n = write(state_->input_write, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (errno == EPIPE && !sigismember(&before, SIGPIPE)) {
        const timespec now = {0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
        }
      }
      written = false;
      break;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return written;
}

void TProcess::CloseInput() {
  if (state_->input_write < 0) return;
  close(state_->input_write);
  state_->input_write = -1;
}

void TProcess::CancelRead() {
  if (state_->wake_write >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(state_->wake_write, &byte, 1);
  }
}

int TProcess::Wait() {
  pid_t pid;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->pid < 0 || state_->exited) return state_->status;
    pid = state_->pid;
  }
  // Wait without reaping first, so Terminate never signals a recycled pid.
  siginfo_t info{};
  while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  std::lock_guard lock(state_->mutex);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  state_->status = status;
  state_->exited = true;
  state_->ended.notify_all();
  return status;
}

void TProcess::Terminate() {
  std::shared_ptr<State> state = state_;
  {
    std::lock_guard lock(state->mutex);
    if (state->pid < 0 || state->exited) return;
    kill(-state->pid, SIGTERM);
  }
  std::thread([state] {
    std::unique_lock lock(state->mutex);
    if (!state->ended.wait_for(lock, std::chrono::seconds(2), [&] { return state->exited; }))
      kill(-state->pid, SIGKILL);
  }).detach();
}

}  // namespace fp
