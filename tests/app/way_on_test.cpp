// No step is left without a way on. Random input plays on a cooking step
// (taps, presses and drags anywhere, as a child would; not the back key nor
// the home button, which would only leave it). Then the step's own autoplay
// lines play over whatever the random input left, each line on its own: a
// line for a stage already done, or a tool already put away, changes nothing
// and is passed over. Within a while the step must have a way on showing: its
// level-complete panel's next button, or its fail panel's try-again button,
// or it has already left for the map by its own next button.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "app/desktop_platform.h"
#include "app/monkey.h"
#include "app/scenario.h"
#include "app/scenario_host.h"
#include "app/script.h"
#include "platform/components.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/reflect.h"
#include "platform/sprites.h"
#include "platform/world.h"
#include "shell/game_scene.h"
#include "support/headless_app.h"

namespace pz::app {
namespace {

namespace fs = std::filesystem;

using Host = pztest::KeepRunning;

struct WayOnCase {
  int step;  // 0 to 5
  uint32_t seed;
  int events;
};
void PrintTo(const WayOnCase& c, std::ostream* os) { *os << "level" << c.step << "_seed" << c.seed; }

class WayOn : public ::testing::Test {
 protected:
  pztest::HeadlessApp game{"pz_way_on"};
  std::unique_ptr<App>& app = game.app;

  void SetUp() override { ASSERT_EQ(game.booted, 0); }
  World& world() { return app->world(); }
  // Every frame: a fail panel that has shown for longer than its sequence
  // must offer its try-again button.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app->advance();
      checkFrame();
    }
  }
  void checkFrame() {
    if (!shown("levelfail") || wayOn(app->sceneName()) == "try again") {
      failShownFor = 0;
    } else if (++failShownFor == kFailSequenceFrames) {
      stuckPanels.push_back(app->sceneName() + " at frame " + std::to_string(world().frame()));
    }
  }
  static constexpr int kFailSequenceFrames = 6 * 60;  // longer than any fail panel's entrance
  int failShownFor = 0;
  std::vector<std::string> stuckPanels;
  // A press here would leave the step by its button to the map or the title:
  // not what is tried.
  bool onHome(Vec2 p) {
    for (Node* n = world().events().hitTest(p); n; n = n->parent())
      for (auto& c : n->components())
        if (c->info().name == "OpenScreen") return true;
    return false;
  }
  // The monkey's events, without the ways off the step.
  void randomInput(int count, uint32_t seed) {
    EventSystem& ev = world().events();
    for (const MonkeyEvent& e : monkeyEvents(count, seed)) {
      if (e.kind == MonkeyEvent::Back || onHome(e.from)) continue;
      ev.pointerDown(e.from);
      frames(1);
      if (e.kind == MonkeyEvent::Press) frames(e.frames);
      if (e.kind == MonkeyEvent::Drag)
        for (int i = 1; i <= e.frames; ++i) {
          float t = static_cast<float>(i) / static_cast<float>(e.frames);
          ev.pointerMove(e.from + (e.to - e.from) * t);
          frames(1);
        }
      ev.pointerUp(e.kind == MonkeyEvent::Drag ? e.to : e.from);
      frames(1 + e.waitAfter);
    }
  }
  Node* shown(const char* name) {
    Node* n = world().findByName(name);
    return n && n->alive() && n->activeInHierarchy() ? n : nullptr;
  }
  // What way on shows now, or "" for none.
  std::string wayOn(const std::string& step) {
    if (app->sceneName() != step) return "left for " + app->sceneName();
    if (Node* b = shown("tryAgainButton"))
      if (auto* btn = b->get<Button>(); btn && btn->enabled() && btn->interactable) return "try again";
    for (const char* next : {"nextButton", "nextButton1"})
      if (Node* b = shown(next))
        if (auto* btn = b->get<Button>(); btn && btn->enabled() && btn->interactable) return "next";
    return "";
  }
  std::string progress() {
    std::ostringstream o;
    for (const char* n : {"levelcomplete", "levelfail"}) o << n << (shown(n) ? " shown; " : " hidden; ");
    return o.str();
  }
};

class WayOnAfterRandomInput : public WayOn, public ::testing::WithParamInterface<WayOnCase> {};

TEST_P(WayOnAfterRandomInput, TheStepsOwnLinesStillFinishIt) {
  const WayOnCase& c = GetParam();
  const std::string step = "LEVEL" + std::to_string(c.step);
  Host host(*app);
  {
    ScenarioRunner r(host);
    ASSERT_EQ(r.run(parseScript("frames 1\ngoto " + step + "\nframes 2\n", "way_on.txt", "")).code, 0);
  }
  randomInput(c.events, c.seed);
  std::string before = wayOn(step);

  if (before.empty() || before == "next") {
    // The lines as the autoplay plays them, each on its own.
    std::vector<ScriptLine> lines =
        loadScript(assetPath("scenarios/level" + std::to_string(c.step) + "_steps.txt"));
    for (const ScriptLine& l : lines) {
      if (!wayOn(step).empty() && wayOn(step) != "next") break;
      if (l.args.empty() || l.args[0] == "expect") continue;
      ScenarioRunner r(host);
      r.afterFrame = [this] { checkFrame(); };
      r.run({l});
    }
  }
  // A fail panel plays its sequence before its button; the oven may still be baking.
  std::string after;
  for (int i = 0; i < 20 * 60 && (after = wayOn(step)).empty(); ++i) frames(1);
  EXPECT_EQ(stuckPanels, std::vector<std::string>{}) << "a fail panel with no try-again button";
  EXPECT_NE(after, "") << step << " seed " << c.seed << ": no way on after random input ("
                       << (before.empty() ? "none" : before) << ") and its own lines; " << progress();
}

std::vector<WayOnCase> cases() {
  std::vector<WayOnCase> out;
  for (int step = 0; step < 6; ++step) {
    for (uint32_t seed = 1; seed <= 6; ++seed) out.push_back({step, seed, 120});
    for (uint32_t seed : {101u, 102u}) out.push_back({step, seed, 400});  // a long, restless play
  }
  return out;
}

// The checks themselves: a fail panel shown without its button is caught, and
// a step left as it starts has no way on until its lines are played.
TEST_F(WayOn, APanelWithNoTryAgainIsCaught) {
  Host host(*app);
  ScenarioRunner r(host);
  ASSERT_EQ(r.run(parseScript("frames 1\ngoto LEVEL0\nframes 2\n", "way_on.txt", "")).code, 0);
  EXPECT_EQ(wayOn("LEVEL0"), "") << "a fresh step shows no way on of its own";
  Node* panel = world().findByName("levelfail");
  ASSERT_NE(panel, nullptr);
  panel->setActive(true);  // shown, but its sequence never runs
  if (Node* b = world().findByName("tryAgainButton")) b->setActive(false);
  frames(kFailSequenceFrames + 1);
  EXPECT_EQ(stuckPanels.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, WayOnAfterRandomInput, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                           return "level" + std::to_string(info.param.step) + "_seed" +
                                  std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace pz::app
