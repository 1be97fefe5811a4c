// Stopping register.dat mid-conversion: no ffmpeg may outlive it, and a
// stopped job leaves no temporary file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "encoder_support.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"

namespace fp::e2e {
namespace {

// Slow enough to be still running when the signal comes.
std::vector<std::string> SlowConversion(const std::string& output) {
  std::vector<std::string> argv = {fixtures::EncoderPath(),
                                   "-y",
                                   "-i",
                                   fixtures::Clip("long_640x480.mp4"),
                                   "-vcodec",
                                   "libx264",
                                   "-preset",
                                   "veryslow",
                                   output};
  return argv;
}

// Zombies aside, the group empties once its members are gone.
bool GroupEmptiesWithin(pid_t group, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (LiveProcessesInGroup(group).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return LiveProcessesInGroup(group).empty();
}

struct TStopCase {
  const char* name;
  int signal;
  bool whole_group;  // as the program's Stop does
  int status;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const TStopCase& c, std::ostream* os) {
  *os << c.name;
}

class EncoderStop : public ::testing::TestWithParam<TStopCase> {};

TEST_P(EncoderStop, KillsFfmpegAndRemovesTheTemporaryFile) {
  const TStopCase& c = GetParam();
  TScratchDir dir;
  TProcess encoder(SlowConversion(dir / "clip.mp4"));
  ASSERT_TRUE(encoder.WaitForOutput("time=", 30)) << encoder.Output();
  ASSERT_GE(LiveProcessesInGroup(encoder.pid()).size(), 2u) << "ffmpeg runs in our group";
  EXPECT_EQ(dir.Names().size(), 1u) << "the temporary file exists while converting";

  pid_t group = encoder.pid();
  kill(c.whole_group ? -group : group, c.signal);
  TRunResult r = encoder.Wait(10);
  EXPECT_EQ(r.status, c.status);
  EXPECT_LT(r.seconds, 60);
  // register.dat reaps ffmpeg before it exits.
  EXPECT_EQ(LiveProcessesInGroup(group), std::vector<pid_t>{});
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, EncoderStop,
                         ::testing::Values(TStopCase{"term", SIGTERM, false, 143},
                                           TStopCase{"term_group", SIGTERM, true, 143},
                                           TStopCase{"interrupt", SIGINT, false, 130}),
                         [](const auto& info) { return std::string(info.param.name); });

// A register.dat killed outright cannot clean up, but its ffmpeg still dies.
TEST(EncoderKilled, FfmpegDiesWithIt) {
  TScratchDir dir;
  TProcess encoder(SlowConversion(dir / "clip.mp4"));
  ASSERT_TRUE(encoder.WaitForOutput("time=", 30)) << encoder.Output();
  pid_t group = encoder.pid();
  kill(group, SIGKILL);
  encoder.Wait(10);
  EXPECT_TRUE(GroupEmptiesWithin(group, 5)) << LiveProcessesInGroup(group).size() << " left";
}

// When the program that started it dies, register.dat stops as if told to.
TEST(EncoderKilled, ParentDeathStopsTheJob) {
  TScratchDir dir;
  std::vector<std::string> argv = {"sh", "-c", "\"$@\" & sleep 5", "sh"};
  for (const std::string& a : SlowConversion(dir / "clip.mp4")) argv.push_back(a);
  TProcess parent(argv);
  pid_t group = parent.pid();
  TRunResult r = parent.Wait(30);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("time="), std::string::npos) << "the conversion was running";
  EXPECT_TRUE(GroupEmptiesWithin(group, 10)) << LiveProcessesInGroup(group).size() << " left";
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace fp::e2e
