// The dough-rolling screen from its real template: passes of the rolling pin
// over the dough, the danger zone before and after the tenth pass, the
// completion with its particles, and the next button.
#include "steps/rolling_dough.h"

#include "platform/node.h"
#include "screen_play.h"
#include "tools/applicator_listener.h"

namespace {

// Drives the pin through scenario commands and reads the outcome from two places: the pin's
// ApplicatorListener holds the pass count and the two looks, while the RollingDough controller
// holds the progress.
class RollingDoughScreen : public steptest::ScreenPlay {
 protected:
  RollingDough* step = nullptr;
  pz::Node* pin = nullptr;
  pz::Node* dough = nullptr;

  void SetUp() override {
    ScreenPlay::SetUp();
    // Subscribed before the screen opens, so that no progress action can come before the observer
    // that records the completion frame.
    watchCompletion();
    open(GameScene::LEVEL1, "level1");
    step = RollingDough::instance();
    ASSERT_NE(step, nullptr);
    pin = node("rolling pin");
    dough = node("kneadedflour");
    seconds(2);  // bodies settle before the first drag
  }

  // A failed ASSERT here leaves only this helper, not the test that called it, so later checks in
  // the test still run.
  void roll(int passes) {
    ASSERT_EQ(play("rub \"rolling pin\" on kneadedflour " + std::to_string(passes)).code, 0);
  }
  // The way to the danger zone leads over the dough, so one more pass is counted before the zone
  // is reached.
  void strayIntoDanger() { ASSERT_EQ(play("drag \"rolling pin\" to dangerZone 0.4").code, 0); }

  int passes() const { return pin->get<ApplicatorListener>()->Collision; }
  // Needs one look shown and the other hidden. If both or neither showed, warning() and calm()
  // would both be false.
  bool warning() const {
    auto& obj = pin->get<ApplicatorListener>()->obj;
    return obj[0]->activeSelf() && !obj[1]->activeSelf();
  }
  bool calm() const {
    auto& obj = pin->get<ApplicatorListener>()->obj;
    return !obj[0]->activeSelf() && obj[1]->activeSelf();
  }
  bool sheetShown() const { return dough->child(0)->activeSelf(); }
  float fill() const { return step->slider->get<pz::Image>()->fillAmount; }
};

TEST_F(RollingDoughScreen, StartsWithTheDoughWholeAndTheBarEmpty) {
  EXPECT_EQ(step->count, 5);
  EXPECT_FLOAT_EQ(fill(), 0);
  EXPECT_TRUE(dough->get<pz::Image>()->enabled());
  EXPECT_FALSE(sheetShown());
  EXPECT_TRUE(calm());
  EXPECT_FALSE(step->levelcomplete->activeSelf());
  EXPECT_FALSE(step->next->activeSelf());
}

TEST_F(RollingDoughScreen, EveryFifthPassFromTheTenthIsAProgressAction) {
  struct Stage {
    int passes, count;
    float fill;
    const char* face;
  };
  // The passes are added to those before: 9, 10, 15, 20, 25 and 30 in total. Nine gives nothing,
  // the tenth gives the first fifth of the bar, and each further five give another.
  const Stage stages[] = {{9, 5, 0.f, ""},       {1, 4, 0.2f, ""},       {5, 3, 0.4f, "happy"},
                          {5, 2, 0.6f, "happy"}, {5, 1, 0.8f, "nutral"}, {5, 0, 1.f, "satisfied"}};
  int total = 0;
  for (const Stage& s : stages) {
    roll(s.passes);
    total += s.passes;
    EXPECT_EQ(step->count, s.count) << total << " passes";
    EXPECT_FLOAT_EQ(fill(), s.fill) << total << " passes";
    EXPECT_EQ(step->emojiDisplay->get<pz::Animator>()->state, s.face) << total << " passes";
    EXPECT_EQ(sheetShown(), total >= 10) << total << " passes";
    EXPECT_EQ(dough->get<pz::Image>()->enabled(), total < 10) << total << " passes";
  }
  EXPECT_EQ(countOf("sound:PlayRollingDoughSound"), 30);
}

TEST_F(RollingDoughScreen, TheRolledSheetGrowsAtTheTenthFifteenthAndThirtiethPass) {
  roll(10);
  // The sheet grows over time, so its scale is read only after the growth has had time to end.
  seconds(2.5);
  EXPECT_NEAR(dough->child(0)->localScale().x, 0.8f, 0.001);
  roll(5);
  seconds(2.5);
  EXPECT_NEAR(dough->child(0)->localScale().x, 0.9f, 0.001);
  roll(15);
  seconds(2.5);
  EXPECT_NEAR(dough->child(0)->localScale().x, 1.0f, 0.001);
}

TEST_F(RollingDoughScreen, StrayingIntoTheDangerZoneEarlyStartsTheCountOverWithATwoSecondWarning) {
  roll(5);
  strayIntoDanger();
  EXPECT_EQ(passes(), 0);
  EXPECT_TRUE(warning());
  // Checks at 1.9 s and 2.1 s bracket the end of the two-second warning.
  seconds(1.9);
  EXPECT_TRUE(warning());
  seconds(0.2);
  EXPECT_TRUE(calm());

  // Without the reset, the five earlier passes and these nine would make at least 14 and bring a
  // progress action at the tenth. A count still at 5 proves that the passes were cleared.
  roll(9);
  EXPECT_EQ(step->count, 5) << "the ten passes are needed again";
  EXPECT_FALSE(sheetShown());
  roll(1);
  EXPECT_EQ(step->count, 4);
  EXPECT_TRUE(sheetShown());
}

// A child strays again while the pin still looks sorry: the sorry look
// lasts two seconds from the latest stray, not from the first.
TEST_F(RollingDoughScreen, AStrayWhileThePinLooksSorryKeepsTheLookTwoSecondsFromIt) {
  roll(3);
  strayIntoDanger();
  seconds(0.8);
  // Takes the pin off the zone, so that the next drag enters it afresh.
  ASSERT_EQ(play("drag \"rolling pin\" by 0 120 0.2").code, 0);
  strayIntoDanger();  // about 1.4 s after the first
  EXPECT_EQ(passes(), 0);
  // A timer left over from the first stray would end the look at 2.0 s, before this check at 2.6
  // s.
  seconds(1.2);
  EXPECT_TRUE(warning()) << "2.6 s after the first stray, 1.2 s after the second";
  seconds(1.0);
  EXPECT_TRUE(calm());
}

TEST_F(RollingDoughScreen, TheNinthPassIsTheLastThatTheDangerZoneUndoes) {
  roll(8);
  strayIntoDanger();  // the drag crosses the dough once more: the ninth pass, then the hot plate
  EXPECT_EQ(passes(), 0);
  EXPECT_TRUE(warning());
}

// Ten passes and the crossing make 11. A pass count of 11, not 0, shows that the zone no longer
// resets it.
TEST_F(RollingDoughScreen, FromTheTenthPassOnTheDangerZoneDoesNothing) {
  roll(10);
  strayIntoDanger();  // crosses the dough: pass 11
  EXPECT_EQ(passes(), 11);
  EXPECT_TRUE(calm());
  seconds(2.5);
  EXPECT_TRUE(calm());
  EXPECT_EQ(step->count, 4);
  EXPECT_TRUE(sheetShown());
}

TEST_F(RollingDoughScreen,
       CompletionCelebratesAtOnceOpensThePanelAfterThreeSecondsAndTheNextButtonSixSecondsOn) {
  roll(30);
  ASSERT_GE(completedAt, 0);
  EXPECT_TRUE(step->winParticle->isEmitting());
  EXPECT_TRUE(saw("sound:PlayParticleSound"));
  // Counted from the last progress action at 60 frames a second: the panel at 180 frames, or 3 s,
  // and the next button at 360, or 6 s.
  expectPanelThenNext(step->levelcomplete, step->next, 180, 360);
}

TEST_F(RollingDoughScreen, PassesAfterTheThirtiethChangeNothing) {
  roll(30);
  log.clear();
  // Six passes reach 36 and so cross 35, where the rhythm of one action every five passes would
  // bring another. The rolling sound still plays for each pass.
  roll(6);  // before the panel covers the board
  EXPECT_EQ(step->count, 0);
  EXPECT_FLOAT_EQ(fill(), 1.f);
  EXPECT_EQ(only("progress:"), std::vector<std::string>{});
  EXPECT_EQ(countOf("sound:PlayRollingDoughSound"), 6);
  seconds(5);
  EXPECT_EQ(countOf("sound:PlaylevelCompleteSound"), 1);
}

TEST_F(RollingDoughScreen, TheNextButtonUnlocksIngredientCuttingAndLeavesForTheMap) {
  roll(30);
  // The next button appears about 6 s after completion, so an earlier tap would find nothing to
  // press.
  seconds(6.1);
  log.clear();
  ASSERT_EQ(play("tap nextButton").code, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"ad:ShowInterstitial", "sound:PlayClickSound",
                                           "pref:ingredientButton=1", "scene:SELECTION"}));
  EXPECT_EQ(nav->history().back(), GameScene::SELECTION);
  // The selection map builds no nodes in this fixture, so nothing replaces the dough screen's
  // controller.
  EXPECT_EQ(RollingDough::instance(), nullptr) << "the dough screen is gone";
}

}  // namespace
