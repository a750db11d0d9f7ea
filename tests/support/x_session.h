// The game in a real window on an X server of its own, for tests that give it
// real X input: the spawned processes, the server, and where the canvas lies
// in the window. Header-only: the tests that use it include it.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

/// Xvfb on a display number it picks itself, so windows of other tests
/// running at the same time cannot catch the pointer; empty when none could start.
inline std::string ownXServer(Proc& xvfb, const std::string& screen = "1280x800x24") {
  if (!onPath("Xvfb")) return "";
  int fds[2];
  if (pipe(fds) != 0) return "";
  bool ok =
      xvfb.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"});
  close(fds[1]);
  std::string number;
  if (ok) {
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  }
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

inline int shellInt(const std::string& text, const std::string& key) {
  auto at = text.find(key + "=");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 1);
}

/// Where the game's window is on its display, and the canvas in it: 768
/// units high, as wide as the window's shape from 4:3 to 21:9 (1024 to 1792
/// units), letterboxed beyond; canvas units (origin at the centre, y up) to pixels.
struct CanvasOnScreen {
  std::string id;  // the X window
  double wx = 0, wy = 0, ww = 0, wh = 0;
  double width = 1024, scale = 1;  // the canvas's width in canvas units; pixels a unit

  /// Reads the window's geometry; false while the game has shown none.
  bool find(const std::string& display, pid_t pid) {
    const std::string x = "DISPLAY=" + display + " xdotool ";
    std::string ids = run(x + "search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
    std::istringstream first(ids);
    std::string w;
    if (!(first >> w)) return false;
    std::string g = run(x + "getwindowgeometry --shell " + w);
    if (g.find("WIDTH=") == std::string::npos) return false;
    id = w;
    wx = shellInt(g, "X");
    wy = shellInt(g, "Y");
    ww = shellInt(g, "WIDTH");
    wh = shellInt(g, "HEIGHT");
    width = std::clamp(768 * ww / wh, 1024.0, 1792.0);
    scale = std::min(ww / width, wh / 768);
    return true;
  }
  double px(double cx) const { return wx + ww / 2 + cx * scale; }
  double py(double cy) const { return wy + wh / 2 - cy * scale; }
  std::string screen(double cx, double cy) const {
    return std::to_string(static_cast<int>(px(cx))) + " " + std::to_string(static_cast<int>(py(cy)));
  }
  /// Pixels beside the canvas, left and right, and above and below it.
  double sideBar() const { return (ww - width * scale) / 2; }
  double topBar() const { return (wh - 768 * scale) / 2; }
};

}  // namespace pz::testing
