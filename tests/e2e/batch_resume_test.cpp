// The batch front and an interrupted long job: the same command run again
// goes on from the segments the killed run left; --no-resume starts afresh.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/encoder_support.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "fixtures/rates.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// 3 s segments: the 12 s clip makes four.
const e2e::TEnv kEnv = {{"FRAMEPRESS_SEGMENT_SECONDS", "3"}};

class BatchResume : public testing::Test {
 protected:
  // The batch front without a display, settings of its own, H.264 at 720p
  // (slow enough to be caught part way).
  std::vector<std::string> Command(bool no_resume) const {
    std::vector<std::string> argv =
        e2e::BatchCommand("framepress", config_.path().toStdString(),
                          {"--convert", "--profile", "50", "--output", Out()});
    if (no_resume) argv.push_back("--no-resume");
    argv.push_back(fixtures::RateClip("counted_30_12s.mp4"));
    return argv;
  }
  std::string Out() const { return out_.path().toStdString(); }

  // Segment name in this output's segment folder (not the one named but)
  // told apart from any other file: its inode and modification time (an
  // inode freed by a removal is soon given to a new file); "" when none.
  std::string SegmentInode(const std::string& name, const std::string& but = "") const {
    for (const auto& entry : fs::directory_iterator(Out())) {
      const std::string folder = entry.path().filename().string();
      if (!folder.starts_with(".") || !folder.ends_with(".seg") || folder == but) continue;
      struct stat st;
      if (stat((entry.path() / name).c_str(), &st) == 0)
        return std::to_string(st.st_ino) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    }
    return "";
  }

  // Kills the batch front outright once two segments are whole; its
  // encoder, told by the system that its program died, leaves them.
  std::string KilledPartWay() {
    e2e::TProcess batch(Command(false), kEnv);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (SegmentInode("00001.mkv").empty() && fixtures::ProcessAlive(batch.pid()) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string first = SegmentInode("00000.mkv");
    kill(-batch.pid(), SIGKILL);
    batch.Wait(10);
    // The encoder ends on its own, in its own group.
    for (int i = 0; i < 500 && HasTemporaryFile(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(HasTemporaryFile());
    // A folder whose run still lives is never taken over.
    for (int i = 0; i < 500 && SegmentRunLives(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return first;
  }

  // Whether the process named in the segment folder's mark still runs.
  bool SegmentRunLives() const {
    for (const auto& entry : fs::directory_iterator(Out())) {
      const std::string folder = entry.path().filename().string();
      if (!folder.ends_with(".seg")) continue;
      const size_t dash = folder.rfind('-');
      const std::string pid = folder.substr(dash + 1, folder.find('.', dash) - dash - 1);
      std::ifstream stat("/proc/" + pid + "/stat");
      std::string number, name, state;
      if (stat >> number >> name >> state && state != "Z") return true;
    }
    return false;
  }

  bool HasTemporaryFile() const {
    for (const auto& entry : fs::directory_iterator(Out())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".") && !name.ends_with(".seg")) return true;
    }
    return false;
  }

  // The name of the segment folder there is.
  std::string SegmentFolder() const {
    for (const auto& entry : fs::directory_iterator(Out()))
      if (entry.path().filename().string().ends_with(".seg")) return entry.path().filename();
    return {};
  }

  // Runs the command to its end, noting whether segment 00000.mkv of the
  // run's own folder (a folder taken over is renamed) was ever the file of
  // the given inode meanwhile.
  e2e::TRunResult RunWatching(bool no_resume, const std::string& first, bool& kept) {
    const std::string left = SegmentFolder();
    e2e::TProcess batch(Command(no_resume), kEnv);
    kept = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (std::chrono::steady_clock::now() < until) {
      if (SegmentInode("00000.mkv", left) == first) kept = true;
      // The summary line comes last.
      const std::string out = batch.Output();
      if (out.find("1 converted") != std::string::npos || out.find("failed") != std::string::npos ||
          !fixtures::ProcessAlive(batch.pid()))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return batch.Wait(60);
  }

  QTemporaryDir config_, out_;
};

TEST_F(BatchResume, RunAgainKeepsTheWholeSegmentsOfAKilledRun) {
  const std::string first = KilledPartWay();
  ASSERT_NE(first, "") << "two segments were whole when the program was killed";
  ASSERT_EQ(SegmentInode("00000.mkv"), first) << "the killed run's segments stay";
  bool kept = false;
  const e2e::TRunResult r = RunWatching(false, first, kept);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(kept) << "the first segment was not made again";
  // The profile's 15 pictures a second, each once, all 12 s of them.
  const std::string output = Out() + "/counted_30_12s.mp4";
  const std::vector<int> numbers = fixtures::FrameNumbers(output);
  EXPECT_EQ(numbers.size(), 180u);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()) &&
              std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
  EXPECT_NEAR(e2e::Duration(output), 12, 0.1);
  // Nothing hidden stays.
  for (const auto& entry : fs::directory_iterator(Out()))
    EXPECT_EQ(entry.path().filename().string(), "counted_30_12s.mp4");
}

TEST_F(BatchResume, NoResumeStartsAfresh) {
  const std::string first = KilledPartWay();
  ASSERT_NE(first, "");
  bool kept = false;
  const e2e::TRunResult r = RunWatching(true, first, kept);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(kept);
  for (const auto& entry : fs::directory_iterator(Out()))
    EXPECT_EQ(entry.path().filename().string(), "counted_30_12s.mp4");
}

}  // namespace
}  // namespace fp
