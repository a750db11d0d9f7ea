// A device held upright: the picture that asks to turn it back shows, the
// game waits under it, and play goes on once the window is turned (resized
// wider than high). Through the real binary in a real X window, and headless,
// where a script's clock is its own and the game plays on under the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/app.h"
#include "platform/node.h"
#include "platform/world.h"
#include "support/headless_app.h"
#include "support/process.h"

namespace pz::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using pz::testing::slurp;

bool waitFor(const fs::path& file, const std::string& text, std::chrono::milliseconds limit) {
  for (auto t = 0ms; t < limit; t += 50ms) {
    if (slurp(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(TurnDevice, HeadlessInPortraitThePictureShowsAndTheScriptPlaysOn) {
  for (auto [w, h, shown] : {std::tuple{768, 1024, true}, std::tuple{1080, 1920, true},
                             std::tuple{1024, 768, false}, std::tuple{1024, 1024, false}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Options o;
    o.width = w;
    o.height = h;
    pztest::HeadlessApp a("pz_turn", o);
    ASSERT_EQ(a.booted, 0);
    World& world = a.app->world();
    Node* hint = world.findByName("turnDevice");
    EXPECT_EQ(hint != nullptr, shown);
    if (!hint) continue;
    EXPECT_TRUE(hint->resident()) << "it stays over every screen";
    EXPECT_EQ(world.canvasWidth(), kCanvasWidth);
    ASSERT_EQ(a.app->gotoScene("SELECTION"), "");
    for (int i = 0; i < 60; ++i) a.app->advance();
    EXPECT_EQ(a.app->sceneName(), "SELECTION") << "the script's game goes on under the picture";
    EXPECT_EQ(world.findByName("turnDevice"), hint) << "a change of screen keeps it";
    // The tablet turns a quarter and back.
    Node* tablet = hint->findChild("tablet");
    ASSERT_NE(tablet, nullptr);
    float least = 0;
    for (int i = 0; i < 240; ++i) {
      a.app->advance();
      least = std::min(least, tablet->localEuler().z);
    }
    EXPECT_NEAR(least, -90, 0.5f);
  }
}

// The game in a window made taller than wide, then turned.
TEST(TurnDevice, AWindowHeldUprightWaitsAndPlaysOnWhenTurned) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  if (std::system("command -v xdotool >/dev/null") != 0) FAIL() << "xdotool is not installed";
  fs::path dir = fs::path(::testing::TempDir()) / ("pz_turn_window_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path log = dir / "log.txt", trace = dir / "trace.jsonl";
  struct Cleanup {
    fs::path dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{dir};
  pz::testing::Proc game;  // declared after the folder, so it ends first
  ASSERT_TRUE(game.start({PZ_BINARY, "--windowed", "--size", "600x900", "--data-dir", (dir / "data").string(),
                          "--trace", trace.string()},
                         {"SDL_AUDIODRIVER=dummy", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"}, -1,
                         log.string()));
  ASSERT_TRUE(waitFor(log, "held upright at frame 0", 10s)) << slurp(log);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(slurp(trace).find("\"scene\""), std::string::npos) << "no step ran under the picture";
  std::string x = std::string("DISPLAY=") + display + " xdotool ";
  std::string resize = x + "search --sync --onlyvisible --pid " + std::to_string(game.pid) +
                       " --name Pizzaiolo windowsize %@ 900 600";
  ASSERT_EQ(std::system(resize.c_str()), 0);
  ASSERT_TRUE(waitFor(log, "turned back at frame 0: playing on", 10s)) << slurp(log);
  EXPECT_TRUE(waitFor(trace, "\"scene\":\"MAINMENU\"", 10s)) << "the game starts once turned";
}

}  // namespace
}  // namespace pz::app
