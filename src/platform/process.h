// A child process in a process group of its own, its standard output and
// standard error on one pipe, its standard input on a pipe that only a
// caller of WriteInput writes to.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace fp {

class TProcess {
 public:
  TProcess();
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  // Starts argv[0] (a path, never looked up or run by a shell) in work_dir.
  // False when it could not be started; StartError() tells why.
  bool Start(const std::vector<std::string>& argv, const std::string& work_dir);
  const std::string& StartError() const { return start_error_; }
  pid_t Pid() const;

  // Reads the child's output. Returns the bytes read, 0 at the end of the
  // output or after CancelRead, -1 on an error. Blocks until one of those.
  long ReadOutput(char* buffer, size_t size);
  // Makes a blocked or later ReadOutput return 0 (from any thread).
  void CancelRead();

  // Writes all of bytes to the child's input; false when it could not (the
  // child has ended or closed its input). Never raises SIGPIPE.
  bool WriteInput(const char* bytes, size_t size);
  // Closes the child's input: it reads its end.
  void CloseInput();

  // Waits for the child to end (without a time limit) and returns its
  // waitpid status; returns at once when it never started.
  int Wait();
  bool Exited() const;

  // Asks the whole group to end: SIGTERM now, SIGKILL two seconds later
  // if the child has not ended by then. Harmless when it has already ended.
  void Terminate();

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::string start_error_;
};

}  // namespace fp
