// Starting ffmpeg: fork and exec in our own process group (the program stops
// a job by signalling the whole group), standard input from /dev/null, and a
// death signal so that no child outlives register.dat.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace encoder {

// Given: not a pipe, a descriptor of ours that the child gets as it is.
enum class TPipeDirection { FromChild, ToChild, Given };

// A pipe between us and one descriptor number of the child.
struct TPipeEnd {
  int child_fd;
  TPipeDirection direction;
  int given_fd = -1;  // for Given
};

struct TChild {
  pid_t pid = -1;
  std::vector<int> fds;  // our end of each requested pipe, in request order (-1 for Given)
};

// Starts argv[0] (searched in PATH when it holds no "/"). Descriptors the
// child is not given read /dev/null (0) or write to /dev/null (1, 2). Returns
// 0, or the errno of a failed start (exec's, when the program is missing).
int StartChild(const std::vector<std::string>& argv, const std::vector<TPipeEnd>& pipes,
               TChild& child);

// Waits for the child and returns its exit status as a shell tells it
// (128 + the signal for a child killed by one).
int WaitChild(TChild& child);

// Kills and reaps the child, if it still runs.
void KillChild(TChild& child);

// Makes register.dat die with the program that started it.
void DieWithParent();

// True when the program that started register.dat is gone or going (it is
// watched for a moment): a stop signal then came from its end (a crash, a
// kill), not from a person's Stop.
bool ParentGone();

}  // namespace encoder
