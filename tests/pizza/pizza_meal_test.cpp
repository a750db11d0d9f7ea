// The meal: the baked pizza moves onto the table at a scale of 0.8, four
// bites eat it (the last three are progress actions), the panel opens 2 s
// after the last, and the next button writes "final" before leaving.
#include <algorithm>

#include "pizza_screen.h"
#include "shell/child_mode.h"

namespace {

using pizzatest::PizzaScreen;

// The tests start from a pizza that was baked and taken out in time, which leaves three progress
// actions and the bar at 0.7. Taps go through run() by control name, and their effects are read
// from the panels, the bar and the event log. The eating panel's children 0 to 3 are the bite
// stages and child 4 is the bite button. The bites work only after the next button has brought up
// the table, so each test taps that first.
class Meal : public PizzaScreen {
 protected:
  void SetUp() override {
    PizzaScreen::SetUp();
    intoOven();
    run("tap offButton");
    seconds(7);
    run("tap onButton");
    log.clear();
  }
  pz::Node* stage(int i) const { return pm->eatingPanel->child(i); }
  void bite() { run("tap bitebtn"); }
};

TEST_F(Meal, ThePizzaGoesToTheTableWithAnAdAClickAndTheChefSlidesIn) {
  run("tap nexteatingButton");
  EXPECT_EQ(pm->ovenPizza->parent(), pm->eatingPizza);
  EXPECT_NEAR((pm->ovenPizza->worldPosition() - pm->eatingPizza->worldPosition()).xy().length(), 0.f, 1e-4f);
  // This scale is set on the place that holds the pizza; the dough below it moves along as its
  // child.
  EXPECT_FLOAT_EQ(pm->ovenPizza->localScale().x, 0.8f);
  EXPECT_EQ(dough->parent(), pm->ovenPizza) << "the baked pizza travels with its place";
  EXPECT_TRUE(pm->eatingScene->activeSelf());
  EXPECT_FALSE(pm->ovenScene->activeSelf());
  EXPECT_FALSE(pm->nexteatbtn->activeSelf());
  EXPECT_EQ(countOf("ad:ShowInterstitial"), 1);
  EXPECT_TRUE(saw("sound:PlayClickSound"));
  seconds(0.85);
  EXPECT_NEAR((pm->eatingcharacter->worldPosition() - pm->eatingcharacterPos->worldPosition()).xy().length(),
              0.f, 0.01f);
}

TEST_F(Meal, FourBitesShowTheirStagesAndTheLastThreeMoveTheBar) {
  run("tap nexteatingButton");
  struct Bite {
    float fill;
    const char* face;
  };
  // The first bite leaves the bar at 0.7, and the next three add 0.1 each while the count falls
  // from 3 to 0.
  const Bite bites[] = {{0.7f, "happy"}, {0.8f, "nutral"}, {0.9f, "nutral"}, {1.f, "satisfied"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(stage(i)->activeSelf()) << i;
    bite();
    for (int j = 0; j <= i; ++j)
      EXPECT_TRUE(stage(j)->activeSelf()) << "bite " << i + 1 << " keeps stage " << j;
    EXPECT_FLOAT_EQ(fill(), bites[i].fill) << "bite " << i + 1;
    EXPECT_EQ(pm->emojiDisplay->get<pz::Animator>()->state, bites[i].face) << "bite " << i + 1;
    EXPECT_EQ(stage(4)->activeSelf(), i < 3) << "the bite button goes with the last bite";
  }
  EXPECT_EQ(pm->count, 0);
  EXPECT_EQ(countOf("sound:PlayEatSound"), 4);
}

// At the table the toppings are food: a child pressing anywhere on the pizza
// and dragging takes nothing up, and the bite still answers.
TEST_F(Meal, AtTheTableTheToppingsAreNoLongerToolsOnlyTheBiteAnswers) {
  run("tap nexteatingButton");
  seconds(1);
  if (pm->feedback->activeInHierarchy()) run("tap laterButton");
  pz::Vec2 c[4];
  pm->ovenPizza->worldCorners(c);
  pz::Vec2 lo = c[0] * pz::kCanvasPerWorld, hi = c[2] * pz::kCanvasPerWorld;
  int presses = 0;
  for (float x = std::min(lo.x, hi.x); x <= std::max(lo.x, hi.x); x += 24)
    for (float y = std::min(lo.y, hi.y); y <= std::max(lo.y, hi.y); y += 24) {
      world->events().pointerDown({x, y});
      frames(1);
      world->events().pointerMove({x + 30, y + 20});
      frames(1);
      EXPECT_EQ(world->events().dragging(), nullptr)
          << "taken up at " << x << ", " << y << ": " << world->events().dragging()->path();
      world->events().pointerUp({x + 30, y + 20});
      frames(1);
      ++presses;
    }
  EXPECT_GT(presses, 100);
  // Nor does anything on it offer itself as a tool, to a hint or to a hand.
  pm->ovenPizza->visit([](pz::Node& n) {
    for (const auto& c : n.components())
      EXPECT_FALSE(c->handlesDrag() || c->handlesPress() || c->handlesClick()) << n.path() << " answers";
  });
  bite();
  EXPECT_EQ(pm->eatCount, 1);
}

TEST_F(Meal, BitesAfterTheFourthOnlyPlayTheEatCue) {
  run("tap nexteatingButton");
  for (int i = 0; i < 4; ++i) bite();
  // The fourth bite hid its own button, and a tap needs it visible to land.
  stage(4)->setActive(true);  // as "laterButton" would show it
  bite();
  EXPECT_EQ(pm->eatCount, 5);
  EXPECT_EQ(pm->count, 0);
  EXPECT_EQ(countOf("sound:PlayEatSound"), 5);
  // The closing progress entry must appear once; a fifth bite that counted would add another or
  // take the count below 0.
  EXPECT_EQ(countOf("progress:PizzaMaking:0:1.00:satisfied"), 1);
}

TEST_F(Meal, TheRatingPromptOpensTheStorePageAndLaterClosesIt) {
  run("tap nexteatingButton");
  run("tap rateButton");
  EXPECT_TRUE(platform.urls.empty()) << "not before the parent gate";
  // Holding the gate's answer for 3 s passes it, and only then is the page opened. The count of 3
  // below shows that rating is no progress.
  run("hold tag:gateAnswer 3");
  EXPECT_EQ(platform.urls, std::vector<std::string>{"rateUsUrl"});
  EXPECT_TRUE(pm->feedback->activeSelf());
  EXPECT_EQ(pm->count, 3);
  for (int i = 0; i < 4; ++i) bite();
  log.clear();
  run("tap laterButton");
  EXPECT_FALSE(pm->feedback->activeSelf());
  EXPECT_TRUE(stage(4)->activeSelf()) << "shown again even after the fourth bite";
  EXPECT_TRUE(stage(5)->activeSelf());
  EXPECT_TRUE(only("sound:").empty());
}

// Under child mode nothing at the table leads to the store: the card is
// never seen, the table is laid as the card's "later" leaves it, and the
// meal still ends with its panel.
TEST_F(Meal, UnderChildModeTheRateCardNeverShowsAndTheMealGoesOn) {
  forceSwitch(kChildModeKey, true);
  struct Reset {
    ~Reset() { releaseSwitch(kChildModeKey); }
  } reset;
  run("tap nexteatingButton");
  EXPECT_FALSE(pm->feedback->activeSelf()) << "put away in the same handler, never drawn";
  EXPECT_TRUE(stage(4)->activeSelf());
  EXPECT_TRUE(stage(5)->activeSelf());
  EXPECT_EQ(countOf("sound:PlayClickSound"), 1) << "no second click for the card";
  for (int i = 0; i < 4; ++i) bite();
  EXPECT_FALSE(stage(4)->activeSelf()) << "the bite button still goes with the last bite";
  seconds(5.1);
  EXPECT_TRUE(pm->next->activeSelf());
  run("tap nextButton");
  EXPECT_EQ(prefs.getInt("final"), 1);
  EXPECT_TRUE(platform.urls.empty());
}

TEST_F(Meal, ThePanelOpensTwoSecondsAfterTheLastBiteAndNextWritesFinalBeforeLeaving) {
  run("tap nexteatingButton");
  for (int i = 0; i < 4; ++i) bite();
  // 1.95 s and then 0.1 s more enclose the 2 s mark, so opening early fails as surely as opening
  // late.
  seconds(1.95);
  EXPECT_FALSE(pm->levelcomplete->activeSelf());
  seconds(0.1);
  EXPECT_TRUE(pm->levelcomplete->activeSelf());
  EXPECT_FALSE(pm->next->activeSelf());
  seconds(3.05);
  EXPECT_TRUE(pm->next->activeSelf());
  log.clear();
  run("tap nextButton");
  EXPECT_EQ(log.front(), "ad:ShowInterstitial");
  // Gives an entry's index, or the log's size if it is absent. An absent final entry therefore
  // fails the second comparison, since nothing lies beyond the size.
  auto at = [&](const std::string& e) { return std::find(log.begin(), log.end(), e) - log.begin(); };
  EXPECT_LT(at("sound:PlayClickSound"), at("pref:final=1"));
  EXPECT_LT(at("pref:final=1"), at("scene:SELECTION"));
  EXPECT_EQ(prefs.getInt("final"), 1);
}

TEST_F(PizzaScreen, AControlOfAnotherNameDoesNothing) {
  pz::Node* b = named("nextovenButton");
  // The tap handler picks its action by node name, so a renamed button, though visible and tapped,
  // must leave the scene and the log untouched.
  b->setName("somethingElse");
  pm->nextovenbtn->setActive(true);
  frames(1);
  run("tap somethingElse");
  EXPECT_TRUE(pm->ingredientScene->activeSelf());
  EXPECT_TRUE(log.empty());
}

}  // namespace
