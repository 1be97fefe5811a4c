// register.dat: the encoder program beside framepress. Given "-i PATH" alone
// it prints a probe banner, given "--probe-each" it prints one for each path
// it reads on stdin; otherwise it converts through ffmpeg.
#include <cstdlib>
#include <fcntl.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "convert.h"
#include "probe.h"
#include "probe_each.h"

// Started with standard input, output or error closed, the first file we
// open would take its number, and our messages would land in it.
void OpenClosedStdio() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

int main(int argc, char** argv) {
  OpenClosedStdio();
  encoder::DieWithParent();
  // SVT-AV1 tells its settings on stderr unless asked not to; only its
  // errors belong in a job's messages, as ffmpeg's own do.
  setenv("SVT_LOG", "1", 0);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "-i") return encoder::RunProbe(args[1]);
  if (args.size() == 1 && args[0] == encoder::kProbeEachFlag) return encoder::RunProbeEach();
  return encoder::RunConvert(args);
}
