// The grown-ups' settings on the title: behind the parent gate even under
// child mode, and each switch changes the setting, the title and its mark.
#include "frontend/parents_panel.h"

#include "front_world.h"
#include "frontend/sound_toggles.h"
#include "shell/child_mode.h"

namespace fronttest {
namespace {

class FrontParentsPanel : public FrontWorld {
 protected:
  void SetUp() override { start(false); }
  void start(bool childModeSetting) {
    if (childModeSetting) settings.setInt(kChildModeKey, 1);
    boot(GameScene::MAINMENU);
    frames(2);
    log.clear();
  }
  pz::Node* title(const std::string& path) { return at("mainMenu", path); }
  bool panelShown() { return title("parentsPanel")->activeSelf(); }
  bool on(const char* row) { return title(std::string("parentsPanel/card/") + row + "/switch/on")->activeSelf(); }
  void flip(const char* row) { tap(title(std::string("parentsPanel/card/") + row + "/switch")); }
  void openPanel() {
    tap(find("parentsButton"));
    ASSERT_FALSE(panelShown()) << "not before the gate";
    passGate();
    ASSERT_TRUE(panelShown());
  }
};

TEST_F(FrontParentsPanel, OpensOnlyPastTheGate) {
  tap(find("parentsButton"));
  ASSERT_NE(gate(), nullptr);
  tap(find("closeButton"));
  frames(60);
  EXPECT_FALSE(panelShown());
  openPanel();
  EXPECT_FALSE(on("childMode"));
  EXPECT_TRUE(on("music"));
  EXPECT_TRUE(on("sounds"));
  tap(find("parentsCloseButton"));
  EXPECT_FALSE(panelShown());
}

TEST_F(FrontParentsPanel, ChildModeSwitchHidesAndBringsBackTheWaysOut) {
  openPanel();
  flip("childMode");
  EXPECT_EQ(settings.getInt(kChildModeKey), 1);
  EXPECT_TRUE(on("childMode"));
  for (const char* name : {"rateButton", "moreAppButton", "moreGamesButton"})
    EXPECT_FALSE(title(std::string("mainPanel/") + name)->activeSelf()) << name;
  EXPECT_TRUE(title("mainPanel/parentsButton")->activeSelf()) << "the way back to the settings stays";
  flip("childMode");
  EXPECT_EQ(settings.getInt(kChildModeKey), 0);
  EXPECT_FALSE(on("childMode"));
  for (const char* name : {"rateButton", "moreAppButton", "moreGamesButton"})
    EXPECT_TRUE(title(std::string("mainPanel/") + name)->activeSelf()) << name;
}

// The family's choice of the gate: off, the title's rating button opens its
// page at once; on, the gate comes first. The panel itself always asks.
TEST_F(FrontParentsPanel, TheGateSwitchDecidesWhetherWaysOutAskFirst) {
  settings.setInt(kParentGateKey, 0);
  openPanel();
  EXPECT_FALSE(on("askFirst"));
  flip("askFirst");
  EXPECT_EQ(settings.getInt(kParentGateKey), 1);
  EXPECT_TRUE(on("askFirst"));
  flip("askFirst");
  EXPECT_EQ(settings.getInt(kParentGateKey), 0);
  EXPECT_FALSE(on("askFirst"));
  tap(find("parentsCloseButton"));
  log.clear();
  tap(title("mainPanel/rateButton"));
  EXPECT_EQ(gate(), nullptr);
  EXPECT_EQ(only("url:"), std::vector<std::string>{"url:rateUsUrl"});
}

class FrontParentsPanelInChildMode : public FrontParentsPanel {
 protected:
  void SetUp() override { start(true); }
};

TEST_F(FrontParentsPanelInChildMode, TheGateStillOpensForTheSettings) {
  openPanel();
  EXPECT_TRUE(on("childMode"));
  flip("childMode");
  tap(find("parentsCloseButton"));
  tap(find("rateButton"));
  EXPECT_NE(gate(), nullptr) << "out of child mode the ways out ask the gate again";
}

TEST_F(FrontParentsPanel, SoundSwitchesAreTheTitlesOwn) {
  openPanel();
  auto* toggles = world->findFirst<SoundToggles>();
  flip("music");
  EXPECT_TRUE(toggles->musicMuted());
  EXPECT_FALSE(on("music"));
  EXPECT_EQ(settings.getInt("musicMuted"), 1);
  EXPECT_TRUE(audio.musicMuted);
  flip("sounds");
  EXPECT_TRUE(toggles->cuesMuted());
  EXPECT_FALSE(on("sounds"));
  EXPECT_TRUE(audio.cuesMuted);
  flip("music");
  EXPECT_FALSE(toggles->musicMuted());
  EXPECT_TRUE(on("music"));
}

TEST_F(FrontParentsPanel, AGatePassedAfterTheTitleWentOpensNothing) {
  tap(find("parentsButton"));
  ASSERT_NE(gate(), nullptr);
  nav->SetGameScene(GameScene::SELECTION);
  frames(2);
  passGate();
  frames(1);
  EXPECT_EQ(find("mainMenu"), nullptr);
  EXPECT_NE(find("Selection"), nullptr);
}

}  // namespace
}  // namespace fronttest
