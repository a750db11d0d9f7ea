// The game in a real window with real X input: xdotool carries a tool onto
// its food and strokes it there with a shaky hand, never leaving it (the
// cheese up and down the grater, the knife on the onion's ends). The input
// goes through X and SDL exactly as a mouse's would; the trace tells what
// the step did.
//
// The game gets an X server of its own (Xvfb on a free display), so windows
// of other tests running at the same time cannot catch the pointer.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "support/x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pz::testing::CanvasOnScreen;
using pz::testing::onPath;
using pz::testing::ownXServer;
using pz::testing::Proc;
using pz::testing::run;
using pz::testing::slurp;

/// The game on a step's screen in a window of an X server of its own, with
/// the canvas's place on the screen; what the player does goes through xdotool.
struct GameWindow {
  Proc xvfb, game;
  std::string display, x;
  fs::path dir, trace;
  CanvasOnScreen canvas;

  /// Empty when it runs; else why not (`skip`: no X server at all).
  /// `before`: script lines run before the settling wait (prefs to set).
  std::string open(const char* launch, double settle, bool& skip, const std::string& before = "") {
    skip = false;
    if (!onPath("xdotool")) return "xdotool is not installed (scripts/setup.sh installs it)";
    display = ownXServer(xvfb);
    if (display.empty() && std::getenv("DISPLAY") && *std::getenv("DISPLAY"))
      display = std::getenv("DISPLAY");
    if (display.empty()) {
      skip = true;
      return "no X server: neither Xvfb nor a DISPLAY to run the game in a window";
    }
    dir = fs::path(::testing::TempDir()) /
          ("pz_real_input_" + std::string(launch) + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    trace = dir / "trace.jsonl";
    fs::path script = dir / "settle.txt";
    // The tools and the food slide in; then the window is the player's.
    std::ofstream(script) << before << "wait " << settle << "\n";
    if (!game.start({PZ_BINARY, "--windowed", "--launch", launch, "--data-dir", (dir / "data").string(),
                     "--trace", trace.string(), "--script", script.string()},
                    {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                     "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"},
                    ::open("/dev/null", O_WRONLY)))
      return "the game did not start";
    x = "DISPLAY=" + display + " xdotool ";
    for (int i = 0; i < 100 && !canvas.find(display, game.pid); ++i) {
      std::this_thread::sleep_for(100ms);
      if (!game.running()) return "the game ended before its window showed";
    }
    if (canvas.id.empty()) return "no window of the game appeared on " + display;
    // Wait for the slide-in (the script's end) before touching anything.
    std::string scene = std::string("\"scene\":\"") + launch + "\"";
    for (int i = 0; i < 100 && slurp(trace).find(scene) == std::string::npos; ++i)
      std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle + 0.5));
    return "";
  }
  /// A canvas point (centred, y up) on the X screen.
  std::string screen(double cx, double cy) const { return canvas.screen(cx, cy); }
  /// Waits up to 3 s for `text` in the trace; the trace as it stands.
  std::string awaitTrace(const std::string& text) const {
    std::string seen;
    for (int i = 0; i < 60; ++i) {
      seen = slurp(trace);
      if (seen.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
  ~GameWindow() {
    game.stop();
    if (!dir.empty()) fs::remove_all(dir);
  }
};

#define OPEN_WINDOW(w, launch, settle)                \
  do {                                                \
    bool skip = false;                                \
    std::string why = (w).open(launch, settle, skip); \
    if (skip) GTEST_SKIP() << why;                    \
    ASSERT_TRUE(why.empty()) << why;                  \
  } while (0)

TEST(RealInput, CheeseRubbedOnTheGraterWithAShakyHandFinishesTheStep) {
  GameWindow w;
  OPEN_WINDOW(w, "LEVEL3", 1.5);
  auto screen = [&](double cx, double cy) { return w.screen(cx, cy); };
  const std::string& x = w.x;

  // Canvas units: the cheese rests at (-260, -160); the grater's face is
  // centred on (110, -130) and 300 high. Strokes of about a third of it.
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> shake(-5, 5), reach(38, 55);
  std::ostringstream moves;
  moves << "mousemove " << screen(-260, -160) << " sleep 0.1 mousedown 1 sleep 0.05 ";
  const double gx = 110, gy = -130;
  for (int k = 1; k <= 15; ++k) {
    double f = k / 15.0;
    moves << "mousemove " << screen(-260 + (gx + 260) * f + shake(rng), -160 + (gy + 160) * f + shake(rng))
          << " sleep 0.016 ";
  }
  double y = gy;
  const int passes = 70;
  for (int p = 0; p < passes; ++p) {
    double to = gy + (p % 2 ? -reach(rng) : reach(rng));
    for (int k = 1; k <= 6; ++k) {
      double yy = y + (to - y) * k / 6.0;
      moves << "mousemove " << screen(gx + shake(rng), yy + shake(rng)) << " sleep 0.02 ";
    }
    y = to;
  }
  moves << "mouseup 1";
  ASSERT_EQ(std::system((x + moves.str()).c_str()), 0) << "xdotool failed";

  // The fifth progress action ends the step; the trace is flushed line by line.
  std::string seen = w.awaitTrace("\"controller\":\"CheeseCrushing\",\"count\":0");
  int progress = 0;
  for (size_t at = 0; (at = seen.find("\"controller\":\"CheeseCrushing\"", at)) != std::string::npos; ++at)
    ++progress;
  EXPECT_EQ(progress, 5) << "one progress action each ten strokes, five in all:\n" << seen;
  EXPECT_NE(seen.find("\"controller\":\"CheeseCrushing\",\"count\":0,\"fill\":1"), std::string::npos) << seen;
  EXPECT_TRUE(w.game.running()) << "the game is still there to play on";
}

// The knife carried onto the onion's head and stroked up and down on it as the
// hint hand strokes (+-40 px), then across to the tail and the same there: both
// ends come off and the tail's cut is the step's first progress action.
TEST(RealInput, KnifeStrokedOnTheOnionsEndsCutsThemWithoutLeavingThem) {
  GameWindow w;
  OPEN_WINDOW(w, "LEVEL2", 1.5);
  // Canvas units: the knife rests at (330, -290), its handle 120 above; the
  // onion's head is centred on (190, -140), its tail on (-110, -140).
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> shake(-4, 4);
  std::ostringstream moves;
  moves << "mousemove " << w.screen(330, -170) << " sleep 0.1 mousedown 1 sleep 0.05 ";
  double px = 330, py = -170;
  auto to = [&](double tx, double ty, int steps) {
    for (int k = 1; k <= steps; ++k) {
      double f = static_cast<double>(k) / steps;
      moves << "mousemove " << w.screen(px + (tx - px) * f + shake(rng), py + (ty - py) * f + shake(rng))
            << " sleep 0.02 ";
    }
    px = tx;
    py = ty;
  };
  for (double ex : {190.0, -110.0}) {
    to(ex, -120, 15);
    for (int s = 0; s < 6; ++s) to(ex, -120 + (s % 2 ? -40 : 40), 6);
  }
  moves << "mouseup 1";
  ASSERT_EQ(std::system((w.x + moves.str()).c_str()), 0) << "xdotool failed";
  std::string seen = w.awaitTrace("\"controller\":\"CuttingIngredients\",\"count\":4");
  EXPECT_NE(seen.find("\"controller\":\"CuttingIngredients\",\"count\":4"), std::string::npos)
      << "both ends cut by strokes on them:\n"
      << seen;
  EXPECT_TRUE(w.game.running());
}

// A window manager unmaps a minimised window (and this X server has none to
// ask): the game stops on the frame where it was hidden, its sound paused,
// and goes on from that same frame once the window is back.
TEST(RealInput, AHiddenWindowPausesTheGameUntilItIsBack) {
  if (!onPath("xdotool")) FAIL() << "xdotool is not installed (scripts/setup.sh installs it)";
  Proc xvfb;
  std::string display = ownXServer(xvfb);
  if (display.empty()) GTEST_SKIP() << "no Xvfb for a display of the test's own";
  fs::path dir = fs::path(::testing::TempDir()) / ("pz_real_pause_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path log = dir / "stderr.txt";
  Proc game;
  ASSERT_TRUE(game.start(
      {PZ_BINARY, "--windowed", "--launch", "MAINMENU", "--data-dir", (dir / "data").string()},
      {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"},
      open("/dev/null", O_WRONLY), log.string()));
  const std::string x = "DISPLAY=" + display + " xdotool ";
  auto waitFor = [&](const std::string& text) {
    for (int i = 0; i < 200 && slurp(log).find(text) == std::string::npos; ++i) {
      if (!game.running()) return false;
      std::this_thread::sleep_for(50ms);
    }
    return slurp(log).find(text) != std::string::npos;
  };
  // The sound opens after the first frame: the game is under way.
  ASSERT_TRUE(waitFor("audio: open")) << slurp(log);
  std::string id = run(x + "search --onlyvisible --pid " + std::to_string(game.pid) + " 2>/dev/null");
  id = id.substr(0, id.find('\n'));
  ASSERT_FALSE(id.empty());
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(std::system((x + "windowunmap --sync " + id).c_str()), 0);
  ASSERT_TRUE(waitFor("window hidden at frame ")) << slurp(log);
  std::this_thread::sleep_for(1s);  // sixty frames, were it running
  ASSERT_EQ(std::system((x + "windowmap --sync " + id).c_str()), 0);
  ASSERT_TRUE(waitFor("window back at frame ")) << slurp(log);
  std::string text = slurp(log);
  auto frameAfter = [&](const std::string& what) {
    auto at = text.find(what);
    return std::atol(text.c_str() + at + what.size());
  };
  long hidden = frameAfter("window hidden at frame "), back = frameAfter("window back at frame ");
  EXPECT_GT(hidden, 0);
  EXPECT_EQ(back, hidden) << "no step ran while the window was hidden:\n" << text;
  EXPECT_NE(text.find("the game and its sound pause"), std::string::npos) << text;
  EXPECT_TRUE(game.running());
  game.stop();
  fs::remove_all(dir);
}

// A child presses a stall of the map where it is drawn, its awning or its
// table, not only the round sign on it: a locked stall shakes and says so,
// the open one opens its step.
TEST(RealInput, AStallAnswersAPressOnItsAwningOrTable) {
  GameWindow w;
  OPEN_WINDOW(w, "SELECTION", 2.5);
  auto press = [&](double cx, double cy) {
    std::string moves = "mousemove " + w.screen(cx, cy) + " sleep 0.05 mousedown 1 sleep 0.08 mouseup 1";
    ASSERT_EQ(std::system((w.x + moves).c_str()), 0) << "xdotool failed";
  };
  // Canvas units: the signs are 124 across; the flour stall's sign is centred
  // on (-330, -250), the locked rolling stall's on (-90, -282), each under an
  // awning about 130 above it.
  press(-90 + 80, -282 + 125);
  std::string seen = w.awaitTrace("PlayLockedSound");
  EXPECT_NE(seen.find("PlayLockedSound"), std::string::npos) << "the locked stall's awning:\n" << seen;
  press(-330 + 85, -250 + 20);
  seen = w.awaitTrace("\"scene\":\"LEVEL0\"");
  EXPECT_NE(seen.find("\"scene\":\"LEVEL0\""), std::string::npos) << "the open stall's table:\n" << seen;
  EXPECT_TRUE(w.game.running());
}

// A double tap on the title's skip button: the first goes to the map, the
// second lands there a tenth of a second later on the vegetables' stall (open
// here) and must not start that step before the child has seen the map.
TEST(RealInput, ADoubleTapOnSkipStopsOnTheMap) {
  GameWindow w;
  bool skip = false;
  std::string why = w.open("MAINMENU", 14.5, skip, "set pref doughButton 1\nset pref ingredientButton 1\n");
  if (skip) GTEST_SKIP() << why;
  ASSERT_TRUE(why.empty()) << why;
  // Canvas units: the skip button is centred on (230, -190).
  std::string taps = "mousemove " + w.screen(230, -190) + " sleep 0.05";
  for (int i = 0; i < 3; ++i) taps += " mousedown 1 sleep 0.03 mouseup 1 sleep 0.07";
  ASSERT_EQ(std::system((w.x + taps).c_str()), 0) << "xdotool failed";
  std::string seen = w.awaitTrace("\"scene\":\"SELECTION\"");
  ASSERT_NE(seen.find("\"scene\":\"SELECTION\""), std::string::npos) << seen;
  std::this_thread::sleep_for(1s);
  seen = slurp(w.trace);
  EXPECT_EQ(seen.find("\"scene\":\"LEVEL2\""), std::string::npos) << "the second tap went on:\n" << seen;
  EXPECT_TRUE(w.game.running());
}

}  // namespace
