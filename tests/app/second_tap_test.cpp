// A child's double tap on a button that changes the screen: the second tap
// lands on the new screen a frame later, in the same place, and must not act
// there (the map's home button lies where the title's music button does). A
// scenario's tap is not a child's: it acts exactly as its command says.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/scenario.h"
#include "app/script.h"
#include "platform/node.h"
#include "platform/world.h"
#include "support/headless_app.h"
#include "support/taps.h"

namespace pz::app {
namespace {

ScenarioResult play(App& app, const std::string& text) {
  pztest::KeepRunning host(app);
  return ScenarioRunner(host).run(parseScript(text, "second_tap.txt", ""));
}

void playerTap(App& app, Vec2 at) {
  app.world().events().pointerDown(at);
  app.advance();
  app.world().events().pointerUp(at);
  app.advance();
}

/// The game booted and played up to `before`; where `name` stands then.
class SecondTap : public ::testing::Test {
 protected:
  pztest::HeadlessApp game{"pz_second_tap"};
  App& app = *game.app;

  Vec2 playTo(const std::string& before, const char* name) {
    EXPECT_EQ(game.booted, 0);
    ScenarioResult r = play(app, before);
    EXPECT_EQ(r.code, 0) << r.message;
    Node* n = app.world().findByName(name, true);
    EXPECT_NE(n, nullptr) << name;
    return n ? pztest::canvasAt(*n) : Vec2{0, 0};
  }
};

TEST_F(SecondTap, APlayersSecondTapAcrossAScreenChangeReachesNothingAScriptsActs) {
  const Vec2 at = playTo("frames 1\ngoto SELECTION\nwait 3\n", "homeButton");
  ASSERT_FALSE(HasFailure());

  playerTap(app, at);
  ASSERT_EQ(app.sceneName(), "MAINMENU");
  Node* music = app.world().findByName("musicButton", true);
  ASSERT_NE(music, nullptr);
  ASSERT_LT((pztest::canvasAt(*music) - at).length(), 80.f)
      << "the fixture needs the two buttons in one place";
  playerTap(app, at);
  ScenarioResult r = play(app, "expect inactive musicOff\n");
  EXPECT_EQ(r.code, 0) << "the child's second tap reached the title: " << r.message;

  // The same two taps from a script: the second is the script's own command.
  r = play(app,
           "goto SELECTION\nwait 3\ntap homeButton\nexpect scene MAINMENU\ntap musicButton\n"
           "expect active musicOff\n");
  EXPECT_EQ(r.code, 0) << r.message;
}

// The gate's darkening closes it: a double tap on a way out must leave the
// gate open for the grown-up, not flash it and close it again.
TEST_F(SecondTap, APlayersDoubleTapOnAWayOutLeavesTheGateOpen) {
  const Vec2 at = playTo("wait 12.5\n", "moreAppButton");
  ASSERT_FALSE(HasFailure());

  playerTap(app, at);
  playerTap(app, at);
  ScenarioResult r = play(app, "frames 1\nexpect active parentGate\nwait 0.3\n");
  EXPECT_EQ(r.code, 0) << "the second tap closed the gate: " << r.message;
  playerTap(app, at);
  r = play(app, "frames 1\nexpect missing parentGate\nexpect no url\n");
  EXPECT_EQ(r.code, 0) << "a tap on the darkening a moment later closes it: " << r.message;
}

}  // namespace
}  // namespace pz::app
