// The cheese-grating screen from its real template: the grater and the
// cheese coming in, the slice emptying and the pile growing every fifth rub,
// the completion without particles, and the next button.
#include "steps/cheese_crushing.h"

#include "platform/node.h"
#include "screen_play.h"
#include "tools/applicator_listener.h"

namespace {

// Plays the cheese-grating screen through scripted drags and rubs, and reads the result from the
// nodes, the step's counter and the shared log. The fixture opens the real level and keeps
// pointers to the slice and to the pile, which it reaches through the slice's own listener. Most
// tests first wait for the slide-in to end, then rub. Fifty rubs finish the step, after which the
// panel, the next button and the return to the map follow in time.
class CheeseScreen : public steptest::ScreenPlay {
 protected:
  CheeseCrushing* step = nullptr;
  pz::Node* slice = nullptr;
  pz::Node* pile = nullptr;

  void SetUp() override {
    ScreenPlay::SetUp();
    watchCompletion();
    open(GameScene::LEVEL3, "level3");
    step = CheeseCrushing::instance();
    ASSERT_NE(step, nullptr);
    slice = step->cheeseSlice;
    pile = slice->get<ApplicatorListener>()->obj[0];
  }
  // Well past the slide-in, which is over after 0.55 seconds, so that a rub finds the grater and
  // the slice at rest.
  void settle() { seconds(2); }
  // The assertion sits in a helper, so a failed script ends the helper and marks the test as
  // failed, but the test body goes on.
  void grate(int rubs) { ASSERT_EQ(play("rub cheeseSlice on grater " + std::to_string(rubs)).code, 0); }
  float sliceFill() const { return slice->get<pz::Image>()->fillAmount; }
  float fill() const { return step->slider->get<pz::Image>()->fillAmount; }
  // Depth is left out, because two nodes can lie on the same spot of the screen at different
  // depths.
  static float distance(pz::Node* a, pz::Node* b) {
    return (a->worldPosition() - b->worldPosition()).xy().length();
  }
};

TEST_F(CheeseScreen, TheHintHandShowsAtOnceWhileTheGraterAndTheCheeseSlideIn) {
  EXPECT_TRUE(step->pointer->activeSelf());
  EXPECT_GT(distance(step->grater, step->graterPos), 1.f);
  EXPECT_GT(distance(slice, step->cheeseSlicePos), 1.f);
  seconds(0.55);
  EXPECT_LT(distance(step->grater, step->graterPos), 0.01f);
  EXPECT_LT(distance(slice, step->cheeseSlicePos), 0.01f);
}

TEST_F(CheeseScreen, PickingUpTheCheeseHidesTheHintHand) {
  settle();
  ASSERT_EQ(play("drag cheeseSlice by 0 40 0.2").code, 0);
  EXPECT_FALSE(step->pointer->activeSelf());
  EXPECT_LT(distance(slice, step->cheeseSlicePos), 0.01f) << "the slice goes back where it lay";
}

TEST_F(CheeseScreen, EveryFifthRubEmptiesTheSliceAndGrowsThePileEveryTenthIsAProgressAction) {
  settle();
  struct Stage {
    float sliceFill, pileScale;
    int count;
    const char* face;
  };
  // Ten stages of five rubs. The slice loses 0.1 at each stage, while the counter drops at every
  // second one: 5 rubs leave it at 5, 10 rubs make it 4, 20 make it 3 and 50 make it 0.
  const Stage stages[] = {
      {0.9f, 0.3f, 5, ""},         {0.8f, 0.6f, 4, ""},       {0.7f, 0.9f, 4, ""},
      {0.6f, 1.f, 3, "happy"},     {0.5f, 1.01f, 3, "happy"}, {0.4f, 1.2f, 2, "happy"},
      {0.3f, 1.3f, 2, "happy"},    {0.2f, 1.4f, 1, "nutral"}, {0.1f, 1.5f, 1, "nutral"},
      {0.f, 1.6f, 0, "satisfied"},
  };
  int rubs = 0;
  for (const Stage& s : stages) {
    grate(4);
    rubs += 4;
    // Read after four rubs of the group, so the comparison below pins the change to the fifth.
    float before = sliceFill();
    grate(1);
    rubs += 1;
    EXPECT_GT(before, sliceFill()) << "the fifth rub of a group changes the slice, after " << rubs;
    EXPECT_FLOAT_EQ(sliceFill(), s.sliceFill) << rubs << " rubs";
    EXPECT_EQ(step->count, s.count) << rubs << " rubs";
    EXPECT_EQ(step->emojiDisplay->get<pz::Animator>()->state, s.face) << rubs << " rubs";
    seconds(1.2);  // the pile's scale tween at speed 1
    EXPECT_NEAR(pile->localScale().x, s.pileScale, 0.001) << rubs << " rubs";
  }
  EXPECT_FLOAT_EQ(fill(), 1.f);
  EXPECT_EQ(countOf("sound:PlayCheeseGraterSound"), 50);
}

TEST_F(CheeseScreen, EveryRubPlaysTheGraterSoundAndTheFallingCheese) {
  settle();
  auto* shreds = step->grater->child(0)->get<pz::ParticleSystem>();
  grate(1);
  EXPECT_TRUE(shreds->alive());
  EXPECT_EQ(countOf("sound:PlayCheeseGraterSound"), 1);
  EXPECT_FLOAT_EQ(sliceFill(), 1.f);
  // Below five rubs the pile has not started to grow and still has no size.
  EXPECT_NEAR(pile->localScale().x, 0.f, 0.001);
}

TEST_F(CheeseScreen, CompletionHasNoParticlesOpensThePanelAfterTwoSecondsAndTheNextButtonFiveSecondsOn) {
  settle();
  grate(50);
  ASSERT_GE(completedAt, 0);
  EXPECT_FALSE(step->winParticle->isEmitting());
  EXPECT_FALSE(saw("sound:PlayParticleSound"));
  // The limits are in frames: at 60 a second, 120 and 300 are the two and five seconds of the
  // test's name.
  expectPanelThenNext(step->levelcomplete, step->next, 120, 300);
}

TEST_F(CheeseScreen, RubsAfterTheFiftiethOnlySoundAndShred) {
  settle();
  grate(50);
  // Emptied so that the sounds of the first fifty rubs do not count and any late progress entry
  // stands out.
  log.clear();
  grate(4);  // before the panel covers the board
  EXPECT_EQ(countOf("sound:PlayCheeseGraterSound"), 4);
  EXPECT_TRUE(step->grater->child(0)->get<pz::ParticleSystem>()->alive());
  EXPECT_EQ(only("progress:"), std::vector<std::string>{});
  EXPECT_EQ(step->count, 0);
  EXPECT_FLOAT_EQ(sliceFill(), 0.f);
}

TEST_F(CheeseScreen, TheNextButtonUnlocksChickenCuttingAndLeavesForTheMap) {
  settle();
  grate(50);
  seconds(5.1);
  log.clear();
  ASSERT_EQ(play("tap nextButton").code, 0);
  // The whole log is compared, so the order counts as well: the key is stored before the screen
  // changes.
  EXPECT_EQ(log, (std::vector<std::string>{"ad:ShowInterstitial", "sound:PlayClickSound",
                                           "pref:chickenButton=1", "scene:SELECTION"}));
  EXPECT_EQ(nav->history().back(), GameScene::SELECTION);
  EXPECT_EQ(CheeseCrushing::instance(), nullptr) << "the cheese screen is gone";
}

}  // namespace
