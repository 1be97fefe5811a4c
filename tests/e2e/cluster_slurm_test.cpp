// The README's Slurm recipe on a real Slurm: munge, slurmctld and slurmd on
// loopback with a configuration of the test's own, the array submitted as
// the README writes it, a finished task requeued, a running one killed
// outright and requeued, a pending one cancelled; every item converted
// exactly once, one report line each, and the check naming the cancelled one.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/encoder_support.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "names/temporary_name.h"

namespace fp {
namespace {

namespace fs = std::filesystem;
using e2e::TRunResult;

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A port nobody listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

bool OnPath(const std::string& program) {
  for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
    if (access((std::string(folder) + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The line of the README that starts with start, with the installed paths
// replaced by the test's.
std::string ReadmeLine(const std::string& start,
                       const std::vector<std::pair<std::string, std::string>>& replace) {
  std::istringstream readme(Read(FP_SOURCE_DIR "/README.md"));
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind(start, 0) != 0) continue;
    for (const auto& [from, to] : replace)
      for (size_t at; (at = line.find(from)) != std::string::npos;)
        line.replace(at, from.size(), to);
    return line;
  }
  return {};
}

// A one-node cluster of its own, its daemons stopped with it.
class SlurmCluster {
 public:
  explicit SlurmCluster(const std::string& folder) : dir_(folder) {
    // slurmd's job steps leave it as daemons: they come back to the test to
    // be collected, even where the system's first process collects nobody.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~SlurmCluster() { Stop(); }

  // Empty when the cluster runs; else why it cannot on this machine.
  std::string Start() {
    if (geteuid() != 0) return "slurmd runs jobs as their users only when started as root";
    for (const char* program : {"munged", "slurmctld", "slurmd", "sbatch", "scontrol"})
      if (!OnPath(program)) return std::string(program) + " is not installed (scripts/deps)";
    const fs::path key = dir_ / "munge.key";
    {
      std::ifstream random("/dev/urandom", std::ios::binary);
      std::string bytes(1024, '\0');
      random.read(bytes.data(), bytes.size());
      std::ofstream(key, std::ios::binary) << bytes;
    }
    std::error_code error;
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write, error);
    if (error || fs::file_size(key, error) != 1024) return "no munge key can be made here";
    const std::string socket = (dir_ / "munge.socket").string();
    munged_ = Daemon({"munged", "-F", "-f", "--socket=" + socket, "--key-file=" + key.string(),
                      "--log-file=" + (dir_ / "munged.log").string(),
                      "--pid-file=" + (dir_ / "munged.pid").string(),
                      "--seed-file=" + (dir_ / "munged.seed").string()},
                     "munged.out");
    if (!WaitFor([&] { return fs::exists(socket); }, 10))
      return "munged does not start: " + Read(dir_ / "munged.out") + Read(dir_ / "munged.log");

    fs::create_directories(dir_ / "state");
    fs::create_directories(dir_ / "spool");
    std::ofstream(Conf()) << "ClusterName=framepress\n"
                          << "SlurmctldHost=localhost(127.0.0.1)\n"
                          << "SlurmctldPort=" << FreePort() << "\n"
                          << "SlurmdPort=" << FreePort() << "\n"
                          << "SlurmUser=root\nSlurmdUser=root\n"
                          << "AuthType=auth/munge\nCredType=cred/munge\n"
                          << "AuthInfo=socket=" << socket << "\n"
                          << "StateSaveLocation=" << (dir_ / "state").string() << "\n"
                          << "SlurmdSpoolDir=" << (dir_ / "spool").string() << "\n"
                          << "SlurmctldPidFile=" << (dir_ / "slurmctld.pid").string() << "\n"
                          << "SlurmdPidFile=" << (dir_ / "slurmd.pid").string() << "\n"
                          << "SlurmctldLogFile=" << (dir_ / "slurmctld.log").string() << "\n"
                          << "SlurmdLogFile=" << (dir_ / "slurmd.log").string() << "\n"
                          << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
                          << "SelectType=select/cons_tres\nSelectTypeParameters=CR_Core\n"
                          << "MpiDefault=none\nReturnToService=2\nSwitchType=switch/none\n"
                          << "JobCompType=jobcomp/none\n"
                          << "AccountingStorageType=accounting_storage/none\n"
                          << "JobAcctGatherType=jobacct_gather/none\n"
                          << "SchedulerType=sched/backfill\nKillWait=2\nMinJobAge=600\n"
                          // Two processors, as the script asks for, whatever the machine has.
                          << "SlurmdParameters=config_overrides\n"
                          << "NodeName=localhost NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN\n"
                          << "PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE "
                             "State=UP\n";
    slurmctld_ = Daemon({"slurmctld", "-D", "-i", "-f", Conf()}, "slurmctld.out");
    slurmd_ = Daemon({"slurmd", "-D", "-N", "localhost", "-f", Conf()}, "slurmd.out");
    const bool ready = WaitFor(
        [&] {
          const std::string state = Command({"sinfo", "-h", "-N", "-o", "%T"}).out;
          return state.rfind("idle", 0) == 0;
        },
        30);
    if (!ready)
      return "slurmd does not register: " + Command({"sinfo", "-N"}).out +
             Read(dir_ / "slurmctld.log").substr(0, 2000) +
             Read(dir_ / "slurmd.log").substr(0, 2000);
    return {};
  }

  TRunResult Command(const std::vector<std::string>& argv, fixtures::TEnv env = {}) const {
    env.push_back({"SLURM_CONF", Conf()});
    return e2e::Run(argv, env, 60);
  }

  // "5_2" -> "COMPLETED" for every task of the array.
  std::map<std::string, std::string> States(const std::string& job) const {
    std::map<std::string, std::string> states;
    std::istringstream lines(
        Command({"squeue", "-h", "-r", "-t", "all", "-j", job, "-o", "%i %T"}).out);
    for (std::string id, state; lines >> id >> state;) states[id] = state;
    return states;
  }

  void Stop() {
    if (stopped_) return;
    stopped_ = true;
    if (slurmctld_ > 0) {
      // Nothing of a job outlives the test: tasks still there end first.
      for (const auto& job : jobs_) {
        Command({"scancel", "--full", "--signal=KILL", job});
        Command({"scancel", job});
      }
      WaitFor(
          [&] {
            return Command({"squeue", "-h", "-t", "running,completing"}).out.empty();
          },
          20);
      Command({"scontrol", "shutdown"});
    }
    for (const pid_t pid : {slurmd_, slurmctld_}) End(pid, 15);
    if (munged_ > 0) kill(munged_, SIGTERM);
    End(munged_, 5);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
  }

  std::string Conf() const { return (dir_ / "slurm.conf").string(); }
  void Submitted(const std::string& job) { jobs_.push_back(job); }

 private:
  pid_t Daemon(const std::vector<std::string>& argv, const std::string& log) {
    fixtures::TSpawn how;
    how.args = argv;
    how.output = (dir_ / log).string();
    how.own_group = true;
    how.env = {{"SLURM_CONF", Conf()}};
    return fixtures::Spawn(how);
  }
  // Waits for a daemon to end, killing it when it does not.
  static void End(pid_t pid, double seconds) {
    if (pid <= 0) return;
    if (!WaitFor([&] { return !fixtures::ProcessAlive(pid); }, seconds)) kill(-pid, SIGKILL);
    fixtures::WaitExit(pid);
  }

  fs::path dir_;
  pid_t munged_ = -1, slurmctld_ = -1, slurmd_ = -1;
  std::vector<std::string> jobs_;
  bool stopped_ = false;
};

pid_t ParentOf(pid_t pid) {
  const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(name_end + 2));
  std::string state;
  pid_t parent = -1;
  fields >> state >> parent;
  return parent;
}

// A clip of seconds at 30 fps.
void MakeClip(const std::string& path, int seconds) {
  const TRunResult made = e2e::Run({"ffmpeg",    "-nostdin",
                                    "-loglevel", "error",
                                    "-f",        "lavfi",
                                    "-i",        "testsrc2=size=640x480:rate=30",
                                    "-f",        "lavfi",
                                    "-i",        "sine=frequency=440:sample_rate=44100",
                                    "-t",        std::to_string(seconds),
                                    "-c:v",      "libx264",
                                    "-preset",   "ultrafast",
                                    "-pix_fmt",  "yuv420p",
                                    "-c:a",      "aac",
                                    "-y",        path});
  ASSERT_EQ(made.status, 0) << made.out;
}

TEST(ClusterSlurm, TheReadmesArrayConvertsEveryItemOnceThroughRequeuesAndKills) {
  QTemporaryDir temporary;
  const fs::path dir = temporary.path().toStdString();
  SlurmCluster cluster(dir / "slurm");
  fs::create_directories(dir / "slurm");
  if (const std::string why = cluster.Start(); !why.empty())
    GTEST_SKIP() << "no Slurm cluster can run here: " << why;

  // Five items; the second long enough to be killed as it converts.
  fs::create_directories(dir / "in");
  const std::vector<int> seconds = {2, 30, 2, 3, 2};
  std::ofstream list(dir / "list.txt");
  for (size_t i = 0; i < seconds.size(); ++i) {
    const std::string clip = (dir / "in" / ("clip" + std::to_string(i + 1) + ".mp4")).string();
    MakeClip(clip, seconds[i]);
    list << clip << "\n";
  }
  list.close();
  const std::string out = (dir / "out").string();
  fs::create_directories(out);
  const std::vector<std::pair<std::string, std::string>> paths = {
      {"/usr/local/lib/framepress/", fixtures::BinDir() + "/"}, {"/shared/out", out}};

  // As the README says it, from the folder that holds the list.
  const std::string submit = ReadmeLine("sbatch --array=", paths);
  ASSERT_FALSE(submit.empty()) << "the README has no sbatch line";
  const fixtures::TEnv env = {{"XDG_CONFIG_HOME", (dir / "config").string()}};
  const TRunResult submitted =
      cluster.Command({"sh", "-c", "cd \"$0\" && " + submit, dir.string()}, env);
  ASSERT_EQ(submitted.status, 0) << submit << "\n" << submitted.out;
  const size_t said = submitted.out.rfind("batch job ");
  ASSERT_NE(said, std::string::npos) << submitted.out;
  const std::string job = std::to_string(std::atol(submitted.out.c_str() + said + 10));
  cluster.Submitted(job);
  const auto task = [&](int n) { return job + "_" + std::to_string(n); };
  const auto state = [&](int n) { return cluster.States(job)[task(n)]; };
  const auto ended = [&](int n) {
    const std::string s = state(n);
    return !s.empty() && s != "PENDING" && s != "RUNNING" && s != "COMPLETING" &&
           s != "CONFIGURING" && s != "REQUEUED";
  };
  // The nodes run one task at a time: the last waits, and is cancelled so.
  EXPECT_EQ(state(5), "PENDING");
  cluster.Command({"scancel", task(5)});

  ASSERT_TRUE(WaitFor([&] { return ended(1); }, 60)) << cluster.States(job).size();
  EXPECT_EQ(state(1), "COMPLETED");
  // A finished task run again (as after a node failure).
  ASSERT_EQ(cluster.Command({"scontrol", "requeue", task(1)}).status, 0);

  // The long one killed outright as it converts, as when its node fails:
  // the batch and its encoder frozen and killed, so that neither tidies up,
  // and the task with them. Its part file stays.
  const auto part = [&]() -> std::optional<names::TMark> {
    for (const auto& entry : fs::directory_iterator(out))
      if (entry.path().filename().string().rfind(".clip2.part-", 0) == 0)
        return names::ParseMark(entry.path().filename().string());
    return std::nullopt;
  };
  ASSERT_TRUE(WaitFor([&] { return part().has_value(); }, 60)) << cluster.States(job).size();
  const pid_t writer = static_cast<pid_t>(part()->pid), batch = ParentOf(writer);
  ASSERT_GT(batch, 1);
  kill(-writer, SIGSTOP);
  kill(batch, SIGSTOP);
  kill(-writer, SIGKILL);
  kill(batch, SIGKILL);
  cluster.Command({"scancel", "--signal=KILL", task(2)});
  ASSERT_TRUE(WaitFor([&] { return ended(2); }, 30)) << state(2);
  EXPECT_TRUE(part()) << "the killed task left no part file: the rerun proves nothing";
  ASSERT_EQ(cluster.Command({"scontrol", "requeue", task(2)}).status, 0);
  // Requeued tasks wait two minutes before they may start again.
  for (const int n : {1, 2})
    cluster.Command({"scontrol", "update", "JobId=" + task(n), "StartTime=now"});

  ASSERT_TRUE(WaitFor(
      [&] {
        for (const int n : {1, 2, 3, 4})
          if (state(n) != "COMPLETED") return false;
        return true;
      },
      90))
      << Read(dir / "slurm" / "slurmctld.log").substr(0, 3000);
  EXPECT_FALSE(fs::exists(dir / ("framepress-" + job + "_5.log"))) << "the cancelled task ran";

  // Every item once, whole, under its own name; nothing hidden left over.
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"clip1.mpg", "clip2.mpg", "clip3.mpg", "clip4.mpg"}));
  for (int n = 1; n <= 4; ++n) {
    const std::string file = out + "/clip" + std::to_string(n) + ".mpg";
    const double length = std::atof(e2e::Ffprobe(file, "", "format=duration")["duration"].c_str());
    EXPECT_NEAR(length, seconds[n - 1], 0.5) << file;
  }

  // The README's check: one line per item that ran, the cancelled one named.
  const std::string check = ReadmeLine("/usr/local/lib/framepress/convert-item.sh --check", paths);
  ASSERT_FALSE(check.empty()) << "the README has no check line";
  const TRunResult checked = e2e::Run({"sh", "-c", "cd \"$0\" && " + check, dir.string()});
  EXPECT_EQ(checked.status, 1) << checked.out;
  EXPECT_NE(checked.out.find("item 5 has no report: " + (dir / "in/clip5.mp4").string()),
            std::string::npos)
      << checked.out;
  std::istringstream report(Read(dir / "report.jsonl"));
  std::vector<QJsonObject> lines;
  for (std::string line; std::getline(report, line);)
    lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
  ASSERT_EQ(lines.size(), 4u) << Read(dir / "report.jsonl");
  const std::vector<std::string> status = {"done", "converted", "converted", "converted"};
  for (int n = 1; n <= 4; ++n) {
    const QJsonObject& line = lines[n - 1];
    EXPECT_EQ(line["source"].toString().toStdString(),
              (dir / "in" / ("clip" + std::to_string(n) + ".mp4")).string());
    EXPECT_EQ(line["status"].toString().toStdString(), status[n - 1]) << n;
    EXPECT_EQ(line["output"].toString().toStdString(), out + "/clip" + std::to_string(n) + ".mpg");
  }
  // The requeued task's log keeps both runs.
  const std::string log = Read(dir / ("framepress-" + job + "_1.log"));
  EXPECT_NE(log.find("converted: " + out + "/clip1.mpg"), std::string::npos) << log;
  EXPECT_NE(log.find("already converted: " + out + "/clip1.mpg"), std::string::npos) << log;

  cluster.Stop();
}

}  // namespace
}  // namespace fp
