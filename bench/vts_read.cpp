#include "vts_read.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "timing.h"
#include "vts/vts.h"

extern char** environ;

namespace fp::bench {
namespace {

namespace fs = std::filesystem;

constexpr double kLimit = 1.25;
constexpr int kPairs = 15;
// The title is read this often per run, so that a run takes long enough
// (some 100 ms) to measure.
constexpr int kRounds = 100;
// cat's own buffer size.
constexpr size_t kChunk = 128 << 10;

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

// Opened as the preview opens it, and read as cat reads, into /dev/null.
double TimeVtsRead(const std::string& address, int64_t& bytes) {
  std::vector<char> buffer(kChunk);
  int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  auto start = TClock::now();
  bytes = 0;
  bool ok = out >= 0;
  vts::TTitleStream stream;
  ok = ok && stream.Open(address).empty();
  for (int round = 0; ok && round < kRounds; ++round) {
    stream.Seek(0);
    for (int64_t n; ok && (n = stream.Read(buffer.data(), kChunk)) > 0; bytes += n)
      ok = write(out, buffer.data(), static_cast<size_t>(n)) == n;
  }
  double seconds = Seconds(start);
  if (out >= 0) close(out);
  return ok ? seconds : -1;
}

double TimeCat(const std::string& file) {
  std::vector<std::string> args = {"cat"};
  for (int round = 0; round < kRounds; ++round) args.push_back(file);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  auto start = TClock::now();
  pid_t pid;
  int err = posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = Seconds(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

bool CompareVtsRead() {
  // The whole first title VOB of the fixture disc (its title and the short
  // one after it): cat then reads the very same file, and both sides copy out
  // of the same page-cache pages. A fresh copy of the bytes would sit in
  // other pages, which read measurably faster.
  std::string root = fixtures::DvdFolder("two_sets");
  const std::string vob = root + "/VIDEO_TS/VTS_01_1.VOB";
  const int64_t last = static_cast<int64_t>(fs::file_size(vob)) / vts::kSectorSize - 1;
  std::string address = "vts://01*0*" + std::to_string(last) + "*0x80*0*/" + root;
  const std::string& copy = vob;
  std::string dir = fixtures::CacheDir() + "/bench-vts";
  fs::create_directories(dir);

  int64_t bytes = 0;
  TimeVtsRead(address, bytes);  // warm the page cache for both
  TimeCat(copy);
  std::vector<double> ratios, ours, theirs;
  for (int i = 0; i < kPairs; ++i) {
    double a, b;
    if (i % 2 == 0) {
      a = TimeVtsRead(address, bytes);
      b = TimeCat(copy);
    } else {
      b = TimeCat(copy);
      a = TimeVtsRead(address, bytes);
    }
    if (a < 0 || b <= 0) {
      std::printf("vts read/cat: a run failed\n");
      fs::remove_all(dir);
      return false;
    }
    ratios.push_back(a / b);
    ours.push_back(a);
    theirs.push_back(b);
  }
  fs::remove_all(dir);
  double ratio = Median(ratios);
  std::printf("vts read/cat: %.2f (limit %.2f; medians %.3f s and %.3f s over %d pairs, %.0f MB)\n",
              ratio, kLimit, Median(ours), Median(theirs), kPairs, bytes / 1e6);
  std::fflush(stdout);
  return ratio <= kLimit;
}

}  // namespace fp::bench
