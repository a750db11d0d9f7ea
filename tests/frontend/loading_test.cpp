// The loading screen: its bar follows the timetable to the frame, then the
// panel gives way to the game play; its promotion buttons open their links
// without disturbing the timetable.
#include "frontend/loading.h"

#include "front_world.h"

namespace fronttest {
namespace {

class FrontLoadingScreen : public FrontWorld {
 protected:
  pz::Node* root = nullptr;
  int64_t startFrame = 0;

  void SetUp() override {
    boot(GameScene::MAINMENU);
    root = world->addRoot(frontTemplates().instantiate("loading"));
    world->tick();  // the controller starts here
    startFrame = world->frame();
  }
  float fill() { return at("loading", "loadingPanel/bar/fill")->get<pz::Image>()->fillAmount; }
  bool panelShown() { return at("loading", "loadingPanel")->activeSelf(); }
  bool gamePlayShown() { return at("loading", "gamePlay")->activeSelf(); }
  void toFrameAfterStart(int64_t k) { frames(static_cast<int>(startFrame + k - world->frame())); }
};

TEST_F(FrontLoadingScreen, BarFollowsItsTimetableToTheFrame) {
  const float templateFill = fill();
  struct Row {
    int64_t frame;  // after the start, at 60 frames a second
    float fill;
  };
  const Row rows[] = {{60, templateFill}, {119, templateFill}, {120, 0.2f}, {180, 0.2f},
                      {239, 0.2f},        {240, 0.5f},         {360, 0.7f}, {480, 0.8f},
                      {600, 0.9f},        {660, 0.9f},         {719, 0.9f}, {720, 1.0f}};
  for (const Row& r : rows) {
    toFrameAfterStart(r.frame);
    EXPECT_FLOAT_EQ(fill(), r.fill) << "at frame " << r.frame;
    EXPECT_TRUE(panelShown()) << "at frame " << r.frame;
    EXPECT_FALSE(gamePlayShown()) << "at frame " << r.frame;
  }
  toFrameAfterStart(721);  // the full bar shows for exactly one frame
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(gamePlayShown());
  EXPECT_FLOAT_EQ(fill(), 1.0f);
}

TEST_F(FrontLoadingScreen, TemplateFillIsNotAlreadyOneOfTheSteps) {
  // Otherwise the first two seconds could not be told from the first step.
  float f = fill();
  for (float step : {0.2f, 0.5f, 0.7f, 0.8f, 0.9f, 1.0f}) EXPECT_NE(f, step);
}

TEST_F(FrontLoadingScreen, EveryPromotionButtonOpensItsLinkPastTheGate) {
  // Button k of the panel is bound to onbtnAD<k>; the links are not in order.
  // Bound, not tapped: passing fifteen gates takes longer than the panel shows.
  const int links[14] = {1, 2, 3, 4, 12, 7, 15, 10, 28, 27, 29, 20, 30, 9};
  auto press = [this](const std::string& name) {
    log.clear();
    pz::invokeBinding(find(name)->get<pz::Button>()->clickHandlers.at(0));
    EXPECT_TRUE(only("url:").empty()) << name << ": not before the gate";
    passGate();
  };
  for (int k = 1; k <= 14; ++k) {
    press("ad" + std::to_string(k));
    EXPECT_EQ(only("url:"), std::vector<std::string>{"url:promo" + std::to_string(links[k - 1])})
        << "ad" << k;
  }
  press("moreByUs");
  EXPECT_EQ(only("url:"), std::vector<std::string>{"url:developerPageUrl"});
}

TEST_F(FrontLoadingScreen, TappedTilesWaitForTheGateAndTheTimetableGoesOn) {
  for (int k = 1; k <= 14; ++k) {
    log.clear();
    tap(find("ad" + std::to_string(k)));
    ASSERT_NE(gate(), nullptr) << "ad" << k;
    tap(find("closeButton"));
    EXPECT_EQ(gate(), nullptr) << "ad" << k;
  }
  log.clear();
  tap(find("moreByUs"));
  ASSERT_NE(gate(), nullptr);
  tap(find("closeButton"));
  EXPECT_TRUE(only("url:").empty()) << "a closed gate opens nothing";

  toFrameAfterStart(119);
  EXPECT_FLOAT_EQ(fill(), 0.05f);
  toFrameAfterStart(120);
  EXPECT_FLOAT_EQ(fill(), 0.2f);
  toFrameAfterStart(721);
  EXPECT_FALSE(panelShown());
}

TEST_F(FrontLoadingScreen, CoversTheTitleUntilItEnds) {
  // While loading, a tap on the title's play button lands on the panel.
  untilTime(3);
  log.clear();
  tap(find("playButton"));
  EXPECT_TRUE(log.empty());
  toFrameAfterStart(722);
  tap(find("playButton"));
  EXPECT_TRUE(saw("sound:PlayClickSound"));
}

}  // namespace
}  // namespace fronttest
