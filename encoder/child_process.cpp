#include "child_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace encoder {
namespace {

// Above every descriptor number a child is given, so that moving one pipe end
// into place never overwrites another one.
constexpr int kHighFd = 64;

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecChild(char* const* argv, const std::vector<TPipeEnd>& pipes,
                            const int* child_ends, pid_t parent, int report_fd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // register.dat already died

  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);

  // Out of the way first: with the program's stdio closed a pipe end may be 0.
  int moved[8];
  for (size_t i = 0; i < pipes.size(); ++i)
    moved[i] = fcntl(child_ends[i], F_DUPFD_CLOEXEC, kHighFd);
  int devnull_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int devnull_out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(devnull_in, 0);
  dup2(devnull_out, 1);
  dup2(devnull_out, 2);
  for (size_t i = 0; i < pipes.size(); ++i) dup2(moved[i], pipes[i].child_fd);
  // Descriptors inherited from the program are none of ffmpeg's business.
  int first_free = 3;
  for (const TPipeEnd& p : pipes)
    if (p.child_fd >= first_free) first_free = p.child_fd + 1;
  syscall(SYS_close_range, first_free, ~0U, CLOSE_RANGE_CLOEXEC);

  execvp(argv[0], argv);
  int err = errno;
  [[maybe_unused]] ssize_t n = write(report_fd, &err, sizeof err);
  _exit(127);
}

}  // namespace

int StartChild(const std::vector<std::string>& args, const std::vector<TPipeEnd>& pipes,
               TChild& child) {
  if (args.empty() || pipes.size() > 8) return EINVAL;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  std::vector<int> ours(pipes.size(), -1), theirs(pipes.size(), -1);
  auto close_all = [&] {
    for (int& fd : ours) CloseFd(fd);
    for (int& fd : theirs) CloseFd(fd);
  };
  for (size_t i = 0; i < pipes.size(); ++i) {
    if (pipes[i].direction == TPipeDirection::Given) {
      theirs[i] = fcntl(pipes[i].given_fd, F_DUPFD_CLOEXEC, 0);
      if (theirs[i] < 0) {
        int err = errno;
        close_all();
        return err;
      }
      continue;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      int err = errno;
      close_all();
      return err;
    }
    bool from_child = pipes[i].direction == TPipeDirection::FromChild;
    ours[i] = from_child ? fds[0] : fds[1];
    theirs[i] = from_child ? fds[1] : fds[0];
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    int err = errno;
    close_all();
    return err;
  }

  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) ExecChild(argv.data(), pipes, theirs.data(), parent, report[1]);
  int err = pid < 0 ? errno : 0;
  for (int& fd : theirs) CloseFd(fd);
  close(report[1]);
  if (pid > 0) {
    // The report pipe closes unread on a successful exec.
    ssize_t n;
    while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    if (n != sizeof err) err = 0;
    if (err != 0) {
      child.pid = pid;
      WaitChild(child);
    }
  }
  close(report[0]);
  if (err != 0) {
    close_all();
    return err;
  }
  child.pid = pid;
  child.fds = ours;
  return 0;
}

int WaitChild(TChild& child) {
  if (child.pid <= 0) return 0;
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  child.pid = -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

void KillChild(TChild& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGKILL);
  WaitChild(child);
}

namespace {
pid_t started_by = 0;

// Whether the program is dead or dying: its threads end one by one, and
// the one that started us may end first, handing us to another of its
// threads (with the death signal) before the program is gone.
bool ParentEnding() {
  if (getppid() != started_by) return true;
  FILE* stat = std::fopen(("/proc/" + std::to_string(started_by) + "/stat").c_str(), "re");
  if (!stat) return true;
  char state = 0;
  const bool read = std::fscanf(stat, "%*d (%*[^)]) %c", &state) == 1;
  std::fclose(stat);
  return read && (state == 'Z' || state == 'X');
}

}  // namespace

bool ParentGone() {
  if (started_by == 0) return false;
  // A Stop comes from a program that lives on; a death is over in moments.
  for (int i = 0; i < 30; ++i) {
    if (ParentEnding()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void DieWithParent() {
  pid_t parent = getppid();
  started_by = parent;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The program may have died before the call above took effect.
  if (getppid() != parent) raise(SIGTERM);
}

}  // namespace encoder
