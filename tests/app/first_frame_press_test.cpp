// Every control is pressed in the first frame it shows, as a child whose
// finger is already there does. A scenario plays a screen through once while
// every control that comes within reach (active, with a press, click or drag
// handler, and the first one a press at some point of it reaches) is noted
// with the frame it came at. Then, for each, the same scenario plays again to
// that frame and the control is pressed in the next one (the first frame in
// which it is drawn), dragged a little if it drags, let go, and the game runs
// on for half a second. A press that reaches code whose start has not run yet
// crashes here (the mixer's control shown by a routine did).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/app.h"
#include "app/desktop_platform.h"
#include "app/scenario.h"
#include "app/scenario_host.h"
#include "app/script.h"
#include "platform/components.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/sprites.h"
#include "platform/world.h"
#include "shell/child_mode.h"
#include "support/headless_app.h"

namespace pz::app {
namespace {

namespace fs = std::filesystem;

// The game as a scenario host that quits when the game does, or when the
// test has what it came for.
class Host : public pztest::KeepRunning {
 public:
  explicit Host(App& a) : KeepRunning(a), app_(a) {}
  bool quitRequested() const override { return stop || app_.quitRequested(); }
  bool stop = false;

 private:
  App& app_;
};

bool handlesDrag(const Node& n) {
  for (auto& c : n.components())
    if (c->enabled() && c->handlesDrag()) return true;
  return false;
}
bool handlesPress(const Node& n) {
  for (auto& c : n.components())
    if (c->enabled() && (c->handlesPress() || c->handlesClick())) return true;
  return false;
}
Node* firstUp(Node* n, bool (*has)(const Node&)) {
  for (; n; n = n->parent())
    if (has(*n)) return n;
  return nullptr;
}
Vec2 centre(const Node& n) {
  Vec2 c[4];
  n.worldCorners(c);
  return (c[0] + c[1] + c[2] + c[3]) * (0.25f * kCanvasPerWorld);
}
// The control a press at `p` goes to (its press or its drag handler).
bool reaches(World& w, Vec2 p, const Node& control) {
  Node* hit = w.events().hitTest(p);
  return hit && (firstUp(hit, handlesPress) == &control || firstUp(hit, handlesDrag) == &control);
}

struct Appearance {
  int64_t frame;  // after this many of the scenario's frames
  std::string path;
  Vec2 at;
  bool drags;
};

struct Case {
  std::string script;    // under assets/ or tests/scenarios/
  std::string mustMeet;  // a control the run must reach, so that it tests something
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.script; }

std::string scriptPath(const std::string& s) {
  fs::path tests = fs::path(PZ_SOURCE_DIR) / "tests" / "scenarios" / s;
  return fs::exists(tests) ? tests.string() : assetPath("scenarios/" + s);
}

class FirstFramePress : public ::testing::TestWithParam<Case> {
 protected:
  std::vector<ScriptLine> lines;
  bool parentGate = false, noParentGate = false;

  void SetUp() override {
    std::string file = scriptPath(GetParam().script);
    lines = loadScript(file);
    std::ifstream in(file);
    for (std::string line; std::getline(in, line) && line.rfind("#", 0) == 0;)
      if (line.rfind("# flags:", 0) == 0) {
        parentGate = parentGate || line.find(" --parent-gate") != std::string::npos;
        noParentGate = noParentGate || line.find("--no-parent-gate") != std::string::npos;
      }
  }
  void TearDown() override { releaseSwitch(kParentGateKey); }

  std::unique_ptr<pztest::HeadlessApp> freshApp() {
    releaseSwitch(kParentGateKey);  // a flag holds for the process: this run's own
    Options o;
    o.parentGate = parentGate;
    o.noParentGate = noParentGate;
    auto game = std::make_unique<pztest::HeadlessApp>("pz_first_frame", o);
    EXPECT_EQ(game->booted, 0);
    return game;
  }

  // The scenario played once: each control with the frame it first came within reach.
  std::vector<Appearance> record() {
    auto game = freshApp();
    std::unique_ptr<App>& app = game->app;
    Host host(*app);
    std::vector<Appearance> out;
    std::set<uint64_t> met;
    int64_t frames = 0;
    ScenarioRunner r(host);
    r.afterFrame = [&] {
      ++frames;
      World& w = app->world();
      auto walk = [&](auto&& self, Node& n) -> void {
        if (!n.activeSelf()) return;
        if (!met.count(n.id()) && (handlesPress(n) || handlesDrag(n))) {
          // Its centre, or else the centre of a picture of it that takes presses.
          std::vector<Vec2> points{centre(n)};
          n.visit([&](Node& d) {
            if (&d != &n && d.activeInHierarchy()) points.push_back(centre(d));
          });
          for (Vec2 p : points)
            if (reaches(w, p, n)) {
              met.insert(n.id());
              out.push_back({frames, n.path(), p, handlesDrag(n)});
              break;
            }
        }
        for (auto& c : n.children()) self(self, *c);
      };
      for (auto& root : w.roots()) walk(walk, *root);
    };
    ScenarioResult res = r.run(lines);
    EXPECT_EQ(res.code, 0) << res.message;
    return out;
  }

  // The scenario played to the frame the control came, then the press.
  void pressAtFirstFrame(const Appearance& a) {
    SCOPED_TRACE(a.path + " at frame " + std::to_string(a.frame));
    auto game = freshApp();
    std::unique_ptr<App>& app = game->app;
    Host host(*app);
    int64_t frames = 0;
    bool pressed = false;
    {
      ScenarioRunner r(host);
      r.afterFrame = [&] {
        if (++frames != a.frame) return;
        EventSystem& ev = app->world().events();
        Node* hit = ev.hitTest(a.at);
        Node* got = hit ? firstUp(hit, a.drags ? handlesDrag : handlesPress) : nullptr;
        // The gate's keys change places from one gate to the next in a process.
        auto unnumbered = [](std::string s) { return s.erase(s.find_last_not_of("0123456789") + 1); };
        EXPECT_TRUE(got && unnumbered(got->path()) == unnumbered(a.path)) << "the replay went another way";
        if (ev.pointerIsDown()) ev.pointerUp(ev.pointerCanvas());  // the scenario's own finger lifts
        ev.pointerDown(a.at);
        if (a.drags) ev.pointerMove(a.at + Vec2{30, 20});
        pressed = true;
        host.stop = true;
      };
      r.run(lines);
    }
    ASSERT_TRUE(pressed) << "the replay ended before the control came";
    host.stop = false;
    app->advance();  // the press arrives in the control's first frame
    app->world().events().pointerUp(a.drags ? a.at + Vec2{30, 20} : a.at);
    for (int i = 0; i < 30 && !app->quitRequested(); ++i) app->advance();
  }
};

TEST_P(FirstFramePress, EveryControlTakesAPressInItsFirstFrame) {
  std::vector<Appearance> seen = record();
  bool met = false;
  for (const Appearance& a : seen) met = met || a.path.find(GetParam().mustMeet) != std::string::npos;
  EXPECT_TRUE(met) << GetParam().mustMeet << " never came within reach";
  for (const Appearance& a : seen) pressAtFirstFrame(a);
}

// The back key builds the map in the update phase; a finger already on a
// locked stall presses it in the map's first frame, and the stall shakes
// about its own place, not about the middle of the map.
TEST(FirstFramePressOnTheMap, ALockedStallShakesAboutItsOwnPlace) {
  releaseSwitch(kParentGateKey);
  pztest::HeadlessApp game("pz_first_frame_stall");
  ASSERT_EQ(game.booted, 0);
  App& app = *game.app;
  Host host(app);
  ASSERT_EQ(ScenarioRunner(host).run(parseScript("frames 1\ngoto LEVEL1\nframes 2\n", "t.txt", "")).code, 0);
  EventSystem& ev = app.world().events();
  ev.setBackKey(true);
  app.advance();
  ASSERT_EQ(app.sceneName(), "SELECTION");
  Node* stall = app.world().findByName("pizzaButton", true);
  ASSERT_NE(stall, nullptr);
  Vec3 home = stall->localPosition();
  ev.setBackKey(false);
  ev.pointerDown(centre(*stall));
  app.advance();
  ev.pointerUp(centre(*stall));
  for (int i = 0; i < 60; ++i) app.advance();
  EXPECT_NEAR(stall->localPosition().x, home.x, 0.01);
  EXPECT_NEAR(stall->localPosition().y, home.y, 0.01);
}

// Every screen and its panels: the loading screen, the title with its story,
// exit dialog, grown-ups' panel and gate, the promotion pages, the map, and
// each step played through to the map.
INSTANTIATE_TEST_SUITE_P(
    EveryScreen, FirstFramePress,
    ::testing::Values(
        Case{"frontend_title_shots.txt", "playButton"}, Case{"gate_parents_panel.txt", "parentsButton"},
        Case{"gate_exit.txt", "yesButton"}, Case{"gate_loading_tiles.txt", "ad1"},
        Case{"frontend_promo_page.txt", "moreGamesButton"}, Case{"frontend_map_first_run.txt", "kneadButton"},
        Case{"frontend_map_locked_stall.txt", "doughButton"}, Case{"level0_play.txt", "holdButton"},
        Case{"level1_play.txt", "rolling pin"}, Case{"level2_play.txt", "knife"},
        Case{"level3_play.txt", "cheese"}, Case{"level4_play.txt", "knife"},
        Case{"level5_play.txt", "offButton"}, Case{"level0_fail.txt", "tryAgainButton"},
        Case{"level1_back_pressed_while_the_panel_waits.txt", "ingredientButton"},
        Case{"level5_oven_left_to_burn.txt", "tryAgainButton"}),
    [](const auto& info) {
      std::string n = fs::path(info.param.script).stem().string();
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
}  // namespace pz::app
