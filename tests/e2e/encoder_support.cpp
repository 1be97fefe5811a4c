#include "encoder_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "fixtures/fixtures.h"

extern char** environ;

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string UniqueName(const std::string& prefix) {
  static int counter = 0;
  return prefix + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

TProcess::TProcess(const std::vector<std::string>& args, const TEnv& env) {
  fs::create_directories(fixtures::CacheDir() + "/logs");
  log_ = fixtures::CacheDir() + "/logs/" + UniqueName("run-") + ".log";

  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = std::any_of(env.begin(), env.end(), [&](const auto& kv) {
      return entry.rfind(kv.first + "=", 0) == 0;
    });
    if (!replaced) env_text.push_back(entry);
  }
  for (const auto& [key, value] : env) env_text.push_back(key + "=" + value);
  std::vector<char*> envp, argv;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  started_ = Now();
  int err = posix_spawnp(&pid_, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw std::runtime_error("cannot start " + args[0] + ": " + strerror(err));
  group_ = pid_;
}

TProcess::~TProcess() {
  // Whatever is left of the group goes too, so a failing test leaks nothing.
  if (group_ > 0) kill(-group_, SIGKILL);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
  fs::remove(log_);
}

std::string TProcess::Output() const {
  return ReadFile(log_);
}

TRunResult TProcess::Wait(double timeout) {
  TRunResult result;
  int status = 0;
  while (pid_ > 0) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (Now() - started_ > timeout) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (pid_ > 0) status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  pid_ = -1;
  result.status = status_;
  result.seconds = Now() - started_;
  result.out = Output();
  return result;
}

bool TProcess::WaitForOutput(const std::string& text, double timeout) {
  double until = Now() + timeout;
  while (Now() < until) {
    if (Output().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TRunResult Run(const std::vector<std::string>& argv, const TEnv& env, double timeout) {
  TProcess process(argv, env);
  return process.Wait(timeout);
}

TRunResult Probe(const std::string& path) {
  return Run({fixtures::EncoderPath(), "-i", path});
}

TRunResult Convert(const std::string& input, const std::vector<std::string>& options,
                   const std::string& output, const TEnv& env) {
  std::vector<std::string> argv = {fixtures::EncoderPath(), "-y", "-i", input};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(output);
  return Run(argv, env);
}

std::map<std::string, std::string> Ffprobe(const std::string& path, const std::string& streams,
                                           const std::string& entries) {
  std::vector<std::string> argv = {"ffprobe", "-v", "error"};
  if (!streams.empty()) argv.insert(argv.end(), {"-select_streams", streams});
  argv.insert(argv.end(), {"-show_entries", entries, "-of", "default=nw=1", "file:" + path});
  TRunResult r = Run(argv);
  std::map<std::string, std::string> values;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) values.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return values;
}

std::vector<pid_t> LiveProcessesInGroup(pid_t group) {
  std::vector<pid_t> pids;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = ReadFile(entry.path().string() + "/stat");
    // pid (comm) state ppid pgrp ...: comm may hold spaces, so read after ")".
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    pid_t ppid = 0, pgrp = 0;
    fields >> state >> ppid >> pgrp;
    if (pgrp == group && state != 'Z') pids.push_back(std::stoi(name));
  }
  return pids;
}

TScratchDir::TScratchDir() {
  path_ = fixtures::CacheDir() + "/scratch/" + UniqueName("dir-");
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TScratchDir::~TScratchDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<std::string> TScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> CrPieces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
    pieces.push_back(text.substr(start, cr - start));
  return pieces;
}

}  // namespace fp::e2e
