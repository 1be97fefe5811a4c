#include "platform/usable_cores.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/program_info.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// A system's files laid out under a folder of the test's own.
struct TFakeRoot {
  explicit TFakeRoot(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) {
      const fs::path path = fs::path(Path()) / name;
      fs::create_directories(path.parent_path());
      std::ofstream(path) << text;
    }
  }
  std::string Path() const { return dir.path().toStdString(); }
  QTemporaryDir dir;
};

TEST(UsableCores, QuotasOfTheControlGroupsAreCountedRoundedUp) {
  const std::string v2 = "0::/user.slice/job.scope\n";
  const std::string leaf = "sys/fs/cgroup/user.slice/job.scope/cpu.max";
  const std::string parent = "sys/fs/cgroup/user.slice/cpu.max";
  const struct {
    const char* what;
    std::map<std::string, std::string> files;
    std::optional<int> cores;
  } cases[] = {
      {"no files", {}, std::nullopt},
      {"version 2 without a quota",
       {{"proc/self/cgroup", v2}, {leaf, "max 100000\n"}, {parent, "max 100000\n"}},
       std::nullopt},
      {"version 2, two cores", {{"proc/self/cgroup", v2}, {leaf, "200000 100000\n"}}, 2},
      {"version 2, a core and a half is two", {{"proc/self/cgroup", v2}, {leaf, "150000 100000"}}, 2},
      {"version 2, a tenth of a core is one", {{"proc/self/cgroup", v2}, {leaf, "10000 100000\n"}}, 1},
      {"version 2, the parent's is smaller",
       {{"proc/self/cgroup", v2}, {leaf, "400000 100000\n"}, {parent, "100000 100000\n"}},
       1},
      {"version 2, the group's is smaller",
       {{"proc/self/cgroup", v2}, {leaf, "50000 50000\n"}, {parent, "300000 100000\n"}},
       1},
      {"version 2, at the root of a container's namespace",
       {{"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/cpu.max", "300000 100000\n"}},
       3},
      {"version 2, a group above the container's mount",
       {{"proc/self/cgroup", "0::/../../outer\n"}, {"sys/fs/cgroup/cpu.max", "300000 100000\n"}},
       3},
      {"version 2, garbage",
       {{"proc/self/cgroup", v2}, {leaf, "lots 100000\n"}, {parent, "100000 0\n"}},
       std::nullopt},
      {"version 1, cpu and cpuacct mounted together",
       {{"proc/self/cgroup", "5:cpuacct,cpu:/docker/abc\n4:memory:/docker/abc\n"},
        {"sys/fs/cgroup/cpuacct,cpu/docker/abc/cpu.cfs_quota_us", "250000\n"},
        {"sys/fs/cgroup/cpuacct,cpu/docker/abc/cpu.cfs_period_us", "100000\n"}},
       3},
      {"version 1, cpu mounted alone, no quota",
       {{"proc/self/cgroup", "3:cpuset:/\n1:cpu:/\n"},
        {"sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      {"version 1, the quota of cpuset is none of ours",
       {{"proc/self/cgroup", "3:cpuset:/\n"},
        {"sys/fs/cgroup/cpuset/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpuset/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      {"both versions: the smaller",
       {{"proc/self/cgroup", "1:cpu:/a\n0::/b\n"},
        {"sys/fs/cgroup/cpu/a/cpu.cfs_quota_us", "400000\n"},
        {"sys/fs/cgroup/cpu/a/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/b/cpu.max", "200000 100000\n"}},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TFakeRoot root(c.files);
    EXPECT_EQ(CgroupQuotaCores(root.Path()), c.cores);
    EXPECT_EQ(CgroupQuotaCores(root.Path() + "/"), c.cores);
  }
}

// The count the program uses is never above the machine's, nor above the
// affinity mask's, and at least one.
TEST(UsableCores, TheProgramsCountKeepsWithinTheMask) {
  const int cores = ProcessorCores();
  EXPECT_GE(cores, 1);
  EXPECT_LE(cores, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  ASSERT_TRUE(AffinityCores().has_value());
  EXPECT_LE(cores, *AffinityCores());
}

}  // namespace
}  // namespace fp
