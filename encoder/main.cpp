// register.dat: the encoder program beside framepress. Given "-i PATH" alone
// it prints a probe banner; otherwise it converts through ffmpeg.
#include <string>
#include <vector>

#include "child_process.h"
#include "convert.h"
#include "probe.h"

int main(int argc, char** argv) {
  encoder::DieWithParent();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "-i") return encoder::RunProbe(args[1]);
  return encoder::RunConvert(args);
}
