// The record a finished output keeps of its job is there from the moment
// the output has its name: a run killed just after it was named leaves an
// output that the same job, run again, knows as its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "e2e/encoder_support.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "fixtures/rates.h"
#include "names/job_key.h"
#include "names/job_record.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// Waits for path to appear (polling as fast as it can) and tells whether
// it held the job the first time it was seen; nullopt when it never came.
std::optional<bool> HeldWhenFirstSeen(const std::string& path, const std::string& key,
                                      const e2e::TProcess& process) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(path)) return names::HoldsJob(path, key);
    if (!fixtures::ProcessAlive(process.pid()) && !fs::exists(path)) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

TEST(OutputRecord, TheEncoderRecordsTheJobBeforeItNamesTheOutput) {
  e2e::TScratchDir dir;
  const std::vector<std::string> args = {
      "-y",         "-i",           fixtures::RateClip("counted_30.mp4"), "-vcodec", "libx264",
      "-jobrecord", dir / "out.mp4"};
  const std::string key = names::JobKeyOfCommand(args);
  ASSERT_FALSE(key.empty());
  std::vector<std::string> argv = {fixtures::EncoderPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  e2e::TProcess encoder(argv);
  const std::optional<bool> held = HeldWhenFirstSeen(dir / "out.mp4", key, encoder);
  const e2e::TRunResult r = encoder.Wait(120);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(held.has_value());
  EXPECT_TRUE(*held);
  EXPECT_TRUE(names::HoldsJob(dir / "out.mp4", key));

  // A name already taken: the output numbered holds it too, the other file not.
  const e2e::TRunResult again = e2e::Run(argv);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(names::HoldsJob(dir / "out_1.mp4", key));
}

// The batch killed outright the moment its output is named, before it
// could note anything: run again, it finds the file and makes no other.
TEST(OutputRecord, ABatchKilledAsItsOutputIsNamedMakesNoSecondFile) {
  QTemporaryDir config, out;
  const std::vector<std::string> command =
      e2e::BatchCommand("framepress", config.path().toStdString(),
                        {"--convert", "--profile", "50", "--output", out.path().toStdString(),
                         fixtures::RateClip("counted_30.mp4")});
  e2e::TProcess batch(command);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::string named;
  while (named.empty() && std::chrono::steady_clock::now() < until) {
    for (const auto& entry : fs::directory_iterator(out.path().toStdString()))
      if (!entry.path().filename().string().starts_with(".")) named = entry.path();
    if (named.empty() && !fixtures::ProcessAlive(batch.pid())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(-batch.pid(), SIGKILL);
  batch.Wait(10);
  ASSERT_FALSE(named.empty()) << batch.Output();

  const e2e::TRunResult again = e2e::Run(command, {}, 120);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("already converted"), std::string::npos) << again.out;
  std::vector<std::string> visible;
  for (const auto& entry : fs::directory_iterator(out.path().toStdString()))
    if (!entry.path().filename().string().starts_with(".")) visible.push_back(entry.path());
  EXPECT_EQ(visible, std::vector<std::string>{named});
}

}  // namespace
}  // namespace fp
