// The demo ad panel lies over whatever screen showed it: a back press, tapped
// or held, acts on the panel alone (it closes it) and leaves the screen under
// it as it was; the next press is the screen's own again.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/scenario.h"
#include "app/script.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/ad_backends.h"
#include "shell/ad_demo_panel.h"
#include "support/headless_app.h"

namespace pz::app {
namespace {

struct AdBackCase {
  const char* label;
  const char* before;  // script to the screen the panel shows over
  const char* press;   // the back press made while it shows
  const char* after;   // what holds once the panel is gone, and the next press
};
void PrintTo(const AdBackCase& c, std::ostream* os) { *os << c.label; }

class AdPanelBack : public ::testing::TestWithParam<AdBackCase> {
 protected:
  ScenarioResult play(App& app, const std::string& text) {
    pztest::KeepRunning host(app);
    return ScenarioRunner(host).run(parseScript(text, "ad_back.txt", ""));
  }
};

TEST_P(AdPanelBack, ABackPressClosesThePanelOnlyAndTheScreenUnderItStays) {
  pztest::HeadlessApp game("pz_ad_back");
  ASSERT_EQ(game.booted, 0);
  App& app = *game.app;
  World& world = app.world();
  ScenarioResult r = play(app, GetParam().before);
  ASSERT_EQ(r.code, 0) << r.message;

  DemoAdNetwork demo(world, 1, /*selfCaching=*/true);
  demo.start("", "", false);
  ASSERT_TRUE(demo.show(AdKind::Interstitial, "level"));
  ASSERT_NE(world.findFirst<AdDemoPanel>(), nullptr);
  const std::string scene = app.sceneName();
  const int history = app.historySize();

  r = play(app, GetParam().press);
  ASSERT_EQ(r.code, 0) << r.message;
  EXPECT_EQ(world.findFirst<AdDemoPanel>(), nullptr) << "the press closes the panel on top";
  EXPECT_EQ(app.sceneName(), scene) << "the screen under the panel stays";
  EXPECT_EQ(app.historySize(), history);
  r = play(app, GetParam().after);
  EXPECT_EQ(r.code, 0) << r.message;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AdPanelBack,
    ::testing::Values(
        AdBackCase{"TitleTapped", "wait 12.5\n", "key back\n",
                   "expect inactive exitGame\nwait 1\nexpect inactive exitGame\n"
                   "key back\nexpect active exitGame\n"},
        AdBackCase{"TitleHeld", "wait 12.5\n", "hold-key back 0.5\n",
                   "expect inactive exitGame\nwait 1\nexpect inactive exitGame\n"
                   "key back\nexpect active exitGame\n"},
        AdBackCase{"MapTapped", "wait 12.5\ngoto SELECTION\nframes 2\n", "key back\n",
                   "expect scene SELECTION\nkey back\nexpect scene MAINMENU\nexpect inactive exitGame\n"},
        AdBackCase{"MapHeld", "wait 12.5\ngoto SELECTION\nframes 2\n", "hold-key back 0.5\n",
                   "expect scene SELECTION\nwait 1\nexpect scene SELECTION\n"
                   "key back\nexpect scene MAINMENU\nexpect inactive exitGame\n"},
        AdBackCase{"StepTapped", "wait 12.5\ngoto LEVEL1\nframes 2\n", "key back\n",
                   "expect scene LEVEL1\nkey back\nexpect scene SELECTION\n"},
        AdBackCase{"StepHeld", "wait 12.5\ngoto LEVEL1\nframes 2\n", "hold-key back 0.5\n",
                   "expect scene LEVEL1\nwait 1\nexpect scene LEVEL1\nkey back\nexpect scene SELECTION\n"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pz::app
