// Processes a test starts and ends, and the shell commands it runs: one
// helper for every test that runs the game binary or an X server beside it.
// Header-only: the tests that use it include it.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pz::testing {

inline bool onPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// The output of a shell command.
inline std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A process the test started, ended when the test ends.
struct Proc {
  pid_t pid = -1;
  int status = 0;  // once it ended by itself
  bool ended = false;
  Proc() = default;
  Proc(const Proc&) = delete;
  Proc& operator=(const Proc&) = delete;
  ~Proc() { stop(); }
  bool start(std::vector<std::string> argv, const std::vector<std::string>& extraEnv = {}, int stdoutFd = -1,
             const std::string& stderrPath = "/dev/null") {
    ended = false;
    status = 0;
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
      std::string var(*e), key = var.substr(0, var.find('=') + 1);
      bool replaced = false;
      for (const std::string& x : extraEnv) replaced = replaced || x.rfind(key, 0) == 0;
      if (!replaced) env.push_back(var);
    }
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&fa, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    int rc = posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&fa);
    if (stdoutFd >= 0) close(stdoutFd);
    if (rc != 0) pid = -1;
    return pid > 0;
  }
  bool running() {
    if (pid <= 0 || ended) return false;
    if (waitpid(pid, &status, WNOHANG) == 0) return true;
    ended = true;
    return false;
  }
  /// How it ended, for a message: "exit 0", "signal 11".
  std::string how() const {
    if (!ended) return "still running";
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
  }
  void stop() {
    using namespace std::chrono_literals;
    if (pid <= 0) return;
    if (!running()) {
      pid = -1;
      return;
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
};

}  // namespace pz::testing
