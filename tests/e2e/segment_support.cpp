/*
 * Helpers for the end-to-end tests of segmented encoding. They build the encoder's command line,
 * find the hidden ".seg" folders a run leaves in a scratch directory, and poll for a segment file
 * to appear. KilledAfter and ExpectAStopLeavesNothing both start a TProcess, wait through
 * SegmentFileAppears, then signal the encoder's whole process group. ResumedAfterAKill chains
 * KilledAfter with a second Run and reads that run's "Resuming after" line through SegmentsKept.
 * Samples decodes audio with ffmpeg into a temporary raw file in dir and reads it back.
 */
#include "segment_support.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "fixtures/fixtures.h"

namespace fs = std::filesystem;

namespace fp::e2e {

std::vector<std::string> EncoderCommand(const std::string& input,
                                        const std::vector<std::string>& options,
                                        const std::string& output) {
  // Options go between input and output, so the output path is always last: input "a.avi", options
  // {"-c", "x"} and output "b.mkv" give {encoder, "-y", "-i", "a.avi", "-c", "x", "b.mkv"}.
  std::vector<std::string> argv = {fixtures::EncoderPath(), "-y", "-i", input};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(output);
  return argv;
}

std::vector<std::string> SegmentFolders(const TScratchDir& dir) {
  std::vector<std::string> folders;
  // Only names that start with "." and end in ".seg" count, and each is returned joined onto dir.
  for (const std::string& name : dir.Names())
    if (name.starts_with(".") && name.ends_with(".seg")) folders.push_back(dir / name);
  return folders;
}

bool SegmentFileAppears(const TScratchDir& dir, const std::string& name, double seconds) {
  // The deadline is fixed once, so the time spent scanning folders counts against it; seconds may
  // be fractional.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Folders are listed again on each pass, so a folder the encoder makes after the wait began is
    // still found.
    for (const std::string& folder : SegmentFolders(dir))
      if (fs::exists(folder + "/" + name)) return true;
    // The deadline is checked after the scan, so even a zero timeout looks once.
    if (std::chrono::steady_clock::now() >= until) return false;
    // A title's copy may be there for a moment only.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::vector<std::string> KilledAfter(const TScratchDir& dir, const std::vector<std::string>& argv,
                                     const TEnv& env, int segments) {
  TProcess encoder(argv, env);
  char name[24];
  // Segment files are numbered from zero with five digits: segments 1 waits for "00000.mkv",
  // segments 3 for "00002.mkv".
  std::snprintf(name, sizeof name, "%05d.mkv", segments - 1);
  const bool begun = SegmentFileAppears(dir, name, 180);
  // A negative pid signals the whole process group, so processes the encoder started die too; the
  // kill is sent even when the wait timed out.
  kill(-encoder.pid(), SIGKILL);
  encoder.Wait(10);
  // The check comes after the kill and wait, so a failed wait still leaves no encoder running; the
  // encoder's output goes with the failure.
  EXPECT_TRUE(begun) << encoder.Output();
  std::vector<std::string> left;
  for (const std::string& folder : SegmentFolders(dir))
    for (const auto& entry : fs::directory_iterator(folder))
      left.push_back(entry.path().filename());
  // Directory order is unspecified, so the names are sorted before they are returned.
  std::sort(left.begin(), left.end());
  return left;
}

std::vector<std::string> WholeSegments(const std::vector<std::string>& files) {
  std::vector<std::string> whole;
  // Exactly five digits followed by ".mkv", nine characters in all: "00012.mkv" passes, and any
  // longer or shorter name fails the length test.
  for (const std::string& name : files)
    if (name.size() == 9 && name.ends_with(".mkv") &&
        std::all_of(name.begin(), name.begin() + 5, [](char c) { return c >= '0' && c <= '9'; }))
      whole.push_back(name);
  return whole;
}

std::pair<int, int> SegmentsKept(const std::string& out) {
  // The phrase may come after other output; with no such phrase the run started afresh and both
  // values are -1.
  const size_t at = out.find("Resuming after ");
  if (at == std::string::npos) return {-1, -1};
  int kept = -1, count = -1;
  // Values sscanf cannot read stay at -1.
  std::sscanf(out.c_str() + at, "Resuming after %d whole segments of %d", &kept, &count);
  return {kept, count};
}

TRunResult ResumedAfterAKill(const TScratchDir& dir, const std::vector<std::string>& argv,
                             const TEnv& env) {
  // At least one whole segment must be left, or the second run has nothing to resume from.
  EXPECT_FALSE(WholeSegments(KilledAfter(dir, argv, env, 1)).empty());
  // The same argv and env let the second run find the segment folders the killed run left; it gets
  // up to 300 seconds.
  TRunResult again = Run(argv, env, 300);
  const auto [kept, count] = SegmentsKept(again.out);
  // "Resuming after 2 whole segments of 5" passes both checks, while a fresh run gives -1 and
  // fails.
  EXPECT_GE(kept, 1) << again.out;
  EXPECT_LT(kept, count) << "the second run made the rest";
  return again;
}

void ExpectAStopLeavesNothing(const TScratchDir& dir, const std::vector<std::string>& argv,
                              const TEnv& env, const std::string& name) {
  TProcess encoder(argv, env);
  ASSERT_TRUE(SegmentFileAppears(dir, name, 120)) << encoder.Output();
  // SIGTERM lets the encoder clean up; a status of 143 is 128 + 15, the usual report of a process
  // ended by SIGTERM.
  kill(-encoder.pid(), SIGTERM);
  const TRunResult r = encoder.Wait(20);
  EXPECT_EQ(r.status, 143) << r.out;
  // Nothing may remain in dir, neither the segment folders nor the output.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

std::vector<int16_t> Samples(const TScratchDir& dir, const std::string& path) {
  const std::string raw = dir / "samples.raw";
  // The "file:" prefixes keep ffmpeg reading both paths as plain files; the output is raw
  // little-endian 16-bit mono at 48 kHz.
  const TRunResult r = Run({"ffmpeg", "-v", "error", "-y", "-i", "file:" + path, "-map", "0:a:0",
                            "-ac", "1", "-ar", "48000", "-f", "s16le", "file:" + raw});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string bytes = fixtures::ReadFileText(raw);
  // Dividing by two drops an odd trailing byte.
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  // The raw file is removed, so it is not left among dir's names.
  fs::remove(raw);
  return samples;
}

}  // namespace fp::e2e
