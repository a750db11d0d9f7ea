// The game in a real window on an X server of its own, for tests that give it
// real X input: the server, and where the canvas lies in the window.
// Header-only: the tests that use it include it.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "support/process.h"

namespace pz::testing {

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
