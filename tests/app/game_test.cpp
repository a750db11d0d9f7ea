// The whole game booted in-process, headless, driven by the same runner as
// the command line: screen changes, the back key, and random input on every
// screen with the invariants checked after every frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/app.h"
#include "app/desktop_platform.h"
#include "app/scenario.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/game_scene.h"
#include "shell/navigation.h"
#include "shell/unlock.h"
#include "support/headless_app.h"

namespace pz::app {
namespace {

namespace fs = std::filesystem;

// Boots a fresh headless game for each test and drives it with script text written in the test
// itself. The text is parsed, played by a runner on the host the test hands in, and answered with
// a result whose code is 0 on success. A callback can look at the world after each frame, which is
// how the random-input test checks its invariants while the script is still playing. That callback
// keeps its findings in the test's locals, so they carry over from one run to the next.
class Game : public ::testing::Test {
 protected:
  pztest::HeadlessApp game{"pz_game"};
  // A reference into game, so game has to stay declared above it: members are initialised in order
  // of declaration.
  std::unique_ptr<App>& app = game.app;

  void SetUp() override { ASSERT_EQ(game.booted, 0); }
  ScenarioResult run(ScenarioHost& host, const std::string& text, std::function<void()> afterFrame = {}) {
    ScenarioRunner r(host);
    r.afterFrame = std::move(afterFrame);
    return r.run(parseScript(text, "game.txt", ""));
  }
};

TEST_F(Game, LaunchesTheConfiguredScreenAndBackKeyClimbsTheHierarchy) {
  // Going back adds to the history instead of shortening it: 1 at the start, 2 after LEVEL2, 3 at
  // SELECTION, 4 at MAINMENU. The third back changes nothing, so it stays 4.
  ScenarioResult r = run(*app,
                         "frames 1\nexpect scene MAINMENU\nexpect history 1\n"
                         "goto LEVEL2\nframes 1\nexpect scene LEVEL2\n"
                         "key back\nexpect scene SELECTION\nkey back\nexpect scene MAINMENU\n"
                         "key back\nexpect scene MAINMENU\nexpect history 4\n"
                         "goto LEVEL5\nkey back\nexpect scene LEVEL5\n");
  EXPECT_EQ(r.code, 0) << r.message;
}

using pztest::KeepRunning;

TEST_F(Game, RandomInputOnEveryScreenKeepsTheInvariants) {
  std::map<std::string, int> unlock;
  World& w = app->world();
  NavigationManager* nav = NavigationManager::instance();
  ASSERT_NE(nav, nullptr);
  std::set<std::string> screens = {nav->mainMenu.name, nav->Selection.name};
  for (auto& l : nav->level) screens.insert(l.name);
  int64_t checked = 0;
  std::string broken;
  int failPanelFrames = 0;  // frames a fail panel has shown without its try-again button

  auto check = [&] {
    ++checked;
    // Only the first broken rule is kept, as later frames would overwrite the cause with its
    // consequences.
    if (!broken.empty()) return;
    NavigationManager* n = NavigationManager::instance();
    if (!n) return void(broken = "the NavigationManager is gone");
    std::vector<Node*> shown;
    for (auto& r : w.roots())
      if (r->alive() && !r->resident() && screens.count(r->name())) shown.push_back(r.get());
    Node* running = n->runningScene();
    if (shown.size() > 1) return void(broken = std::to_string(shown.size()) + " screens at once");
    // No screen at all is accepted only while none is running.
    if (running && (shown.size() != 1 || shown[0] != running))
      return void(broken = "the running screen is not the one screen shown");
    if (n->history().empty()) return void(broken = "empty history");
    if (running) {
      GameScene top = n->history().back();
      const TemplateRef* templ = n->templateFor(top);
      std::string expected = templ ? templ->name : "no template";
      if (running->name() != expected)
        return void(broken = "history top " + std::string(gameSceneName(top)) + " but " + running->name() +
                             " runs");
    }
    // No screen is left without a way on: a fail panel offers try again once
    // its sequence has played.
    Node* fail = w.findByName("levelfail");
    Node* again = w.findByName("tryAgainButton");
    bool failShown = fail && fail->alive() && fail->activeInHierarchy();
    bool canTryAgain = again && again->alive() && again->activeInHierarchy() && again->get<Button>() &&
                       again->get<Button>()->enabled() && again->get<Button>()->interactable;
    // One frame with the panel hidden or the button usable starts the count again, so it takes 361
    // bad frames in a row to fail.
    failPanelFrames = failShown && !canTryAgain ? failPanelFrames + 1 : 0;
    if (failPanelFrames > 6 * 60) return void(broken = "a fail panel with no try-again button");
    for (std::string_view key : kUnlockKeys) {
      std::string k(key);
      int v = app->services().prefs->getInt(k, 0);
      // A key seen for the first time is compared with 0. One that is lost after reaching 1 reads
      // as 0 and counts as gone down.
      if (v < unlock[k]) return void(broken = std::string("unlock key ") + k + " went down");
      unlock[k] = v;
    }
  };

  KeepRunning host(*app);
  for (int i = 0; i < kGameSceneCount; ++i) {
    std::string scene(kGameSceneNames[i]);
    ScenarioResult r = run(host, "goto " + scene + "\nmonkey 300 " + std::to_string(i + 1) + "\n", check);
    EXPECT_EQ(r.code, 0) << scene << ": " << r.message;
    EXPECT_EQ(broken, "") << "after random input on " << scene;
    // The message stays set, so each later screen would be blamed for this one's fault.
    if (!broken.empty()) break;
  }
  // An empty message proves nothing if the callback hardly ran, so more than 2400 checked frames
  // are required.
  EXPECT_GT(checked, 8 * 300);
}

}  // namespace
}  // namespace pz::app
