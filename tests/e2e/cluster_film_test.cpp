// One long film given to the tasks of an array (the cluster script's
// --film), tried with two local tasks side by side: one output made of
// both tasks' segments, one task joining, and a task run again once the
// film is joined making no second file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "e2e/encoder_support.h"
#include "fixtures/fixtures.h"
#include "fixtures/rates.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

std::string StatusOf(const std::string& report) {
  std::ifstream file(report);
  std::string line;
  std::getline(file, line);
  const size_t at = line.find("\"status\": \"");
  return at == std::string::npos ? line : line.substr(at + 11, line.find('"', at + 11) - at - 11);
}

TEST(ClusterFilm, TwoTasksShareTheSegmentsAndOneJoinsThem) {
  QTemporaryDir work;
  const std::string dir = work.path().toStdString();
  const std::string out = dir + "/out", reports = dir + "/reports";
  const std::string film = fixtures::RateClip("counted_30_12s.mp4");
  const auto task = [&](int n) {
    const e2e::TEnv env = {{"FRAMEPRESS", fixtures::BinDir() + "/framepress"},
                           {"XDG_CONFIG_HOME", dir + "/config"},
                           {"FRAMEPRESS_SEGMENT_SECONDS", "3"},
                           {"SLURM_ARRAY_TASK_ID", std::to_string(n)}};
    return std::make_unique<e2e::TProcess>(
        std::vector<std::string>{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                 fixtures::BinDir() + "/convert-item.sh", "--film", film, out, "50",
                                 reports},
        env);
  };
  auto one = task(1), two = task(2);
  const e2e::TRunResult first = one->Wait(300), second = two->Wait(300);
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(second.status, 0) << second.out;
  std::vector<std::string> statuses = {StatusOf(reports + "/1.json"),
                                       StatusOf(reports + "/2.json")};
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<std::string>{"converted", "shared"})) << first.out << "\n----\n"
                                                                         << second.out;

  std::vector<std::string> made;
  for (const auto& entry : fs::directory_iterator(out)) made.push_back(entry.path().filename());
  ASSERT_EQ(made.size(), 1u) << "one file, no segments left";
  EXPECT_TRUE(made[0].starts_with("counted_30_12s.")) << made[0];
  const std::vector<int> numbers = fixtures::FrameNumbers(out + "/" + made[0]);
  // The profile's ceiling of 24 fps takes the 30 fps source to 15: every
  // second picture, once each, in order.
  ASSERT_EQ(numbers.size(), 180u);
  for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(2 * i));

  // Requeued after the join: it finds the film and makes no second one.
  const e2e::TRunResult again = task(2)->Wait(120);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(StatusOf(reports + "/2.json"), "done");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace fp
