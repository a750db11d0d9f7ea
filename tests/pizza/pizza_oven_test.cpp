// The oven: the assembled pizza moves in at a scale of 1.4, bakes 6 s after
// the switch is turned on and burns 6 s after that; switching off in time is
// the fifth progress action, too late fails the step once.
#include "pizza_screen.h"

namespace {

using pizzatest::PizzaScreen;

class Oven : public PizzaScreen {
 protected:
  void SetUp() override {
    PizzaScreen::SetUp();
    intoOven();
  }
  bool burntTest() const { return pm->ovenPizza->child(1)->child(0)->activeInHierarchy(); }
  bool buttonUsable(pz::Node* n) const { return n->get<pz::Button>()->enabled(); }
};

TEST_F(PizzaScreen, TheWholeAssembledPizzaGoesIntoTheOvenWithAnAdAndNoClick) {
  spreadSauces();
  placeToppings();
  frames(1);
  log.clear();
  run("tap nextovenButton");
  EXPECT_EQ(dough->parent(), pm->ovenPizza);
  EXPECT_NEAR((dough->worldPosition() - pm->ovenPizza->worldPosition()).xy().length(), 0.f, 1e-4f);
  EXPECT_FLOAT_EQ(dough->localScale().x, 1.4f);
  EXPECT_EQ(dough->child(3)->childCount(), 10u) << "the pieces travel with it";
  EXPECT_EQ(dough->child(9)->childCount(), 5u);
  EXPECT_TRUE(pm->ovenScene->activeSelf());
  EXPECT_FALSE(pm->ingredientScene->activeSelf());
  EXPECT_FALSE(pm->nextovenbtn->activeSelf());
  EXPECT_EQ(countOf("ad:ShowInterstitial"), 1);
  EXPECT_FALSE(saw("sound:PlayClickSound"));
  EXPECT_EQ(pm->count, 4);
}

TEST_F(Oven, SwitchingOnHeatsWithTheSwitchLockedThenBakesAtSixSeconds) {
  run("tap offButton");
  EXPECT_EQ(only("sound:"),
            (std::vector<std::string>{"sound:PlayOvenbtnSound", "sound:PlayOvenWorkingSound"}));
  EXPECT_FALSE(pm->offbtn->activeSelf());
  EXPECT_TRUE(pm->Onbtn->activeSelf());
  EXPECT_FALSE(buttonUsable(pm->Onbtn));
  EXPECT_FALSE(pm->btnhand->activeSelf());
  seconds(5.9);
  EXPECT_TRUE(dough->get<pz::Image>()->enabled());
  seconds(0.2);
  EXPECT_FALSE(dough->get<pz::Image>()->enabled());
  for (int i : {0, 2, 9}) EXPECT_FALSE(dough->child(i)->activeSelf()) << i;
  EXPECT_TRUE(pm->ovenPizza->child(1)->activeSelf());
  EXPECT_TRUE(pm->ovenPizza->child(2)->activeSelf());
  for (auto* kind : {&pm->mashroom, &pm->capsicum, &pm->onion, &pm->chilli, &pm->tomato, &pm->meat})
    for (pz::Node* p : *kind) {
      EXPECT_FALSE(p->get<pz::Image>()->enabled());
      EXPECT_TRUE(p->child(0)->activeSelf());
      EXPECT_FALSE(p->child(1)->activeSelf());
    }
  EXPECT_TRUE(buttonUsable(pm->Onbtn));
  EXPECT_TRUE(pm->btnhand->activeSelf());
  EXPECT_TRUE(saw("sound:PlayOvenReadySound"));
  EXPECT_FALSE(burntTest());
}

TEST_F(Oven, LeftAloneThePizzaBurnsAtTwelveSecondsAndFailsAtThirteen) {
  run("tap offButton");
  seconds(11.9);
  EXPECT_FALSE(burntTest());
  seconds(0.2);
  EXPECT_TRUE(burntTest());
  EXPECT_FALSE(pm->ovenPizza->child(2)->get<pz::Image>()->enabled());
  EXPECT_TRUE(pm->ovenPizza->child(2)->child(0)->activeSelf()) << "smoke";
  for (pz::Node* p : pm->meat) {
    EXPECT_FALSE(p->child(0)->activeSelf());
    EXPECT_TRUE(p->child(1)->activeSelf());
  }
  EXPECT_FALSE(pm->levelfail->activeSelf());
  seconds(1.0);
  EXPECT_TRUE(pm->levelfail->activeSelf());
  EXPECT_EQ(countOf("sound:PlayLevelFailSound"), 1);
  EXPECT_EQ(countOf("sound:PlaylevelCompleteSound"), 0) << "a fail never plays the winner's jingle";
  seconds(3.05);
  EXPECT_EQ(pm->characterAngry->get<pz::Animator>()->state, "excited");
  EXPECT_FALSE(pm->tryAgain->activeSelf());
  seconds(0.5);
  EXPECT_TRUE(pm->tryAgain->activeSelf());
  EXPECT_EQ(pm->count, 4);
}

// Once the step has failed the switch is done with: a tap on it would stop
// the fail panel's routine and hold back the try-again button.
TEST_F(Oven, AfterTheFailTheSwitchCannotBeUsedAndTryAgainAlwaysComes) {
  run("tap offButton");
  seconds(13.05);
  ASSERT_TRUE(pm->levelfail->activeSelf());
  EXPECT_FALSE(buttonUsable(pm->Onbtn));
  EXPECT_FALSE(pm->Onbtn->findChild("pulse")->activeSelf());
  seconds(3.5);
  EXPECT_TRUE(pm->tryAgain->activeSelf());
}

class SwitchOffInTime : public Oven, public ::testing::WithParamInterface<double> {};

// Just after baking, and in burn's first second, when the look is not burnt yet.
INSTANTIATE_TEST_SUITE_P(Moments, SwitchOffInTime, ::testing::Values(6.05, 11.5));

TEST_P(SwitchOffInTime, SucceedsAndKeepsTheBakedLook) {
  {
    run("tap offButton");
    seconds(GetParam());
    log.clear();
    run("tap onButton");
    EXPECT_EQ(pm->count, 3);
    EXPECT_FLOAT_EQ(fill(), 0.7f);
    EXPECT_TRUE(pm->nexteatbtn->activeSelf());
    EXPECT_TRUE(pm->winParticle->isEmitting());
    EXPECT_TRUE(saw("sound:PlayParticleSound"));
    EXPECT_TRUE(pm->offbtn->activeSelf());
    EXPECT_FALSE(buttonUsable(pm->offbtn));
    EXPECT_FALSE(pm->Onbtn->activeSelf());
    EXPECT_FALSE(pm->btnhand->activeSelf());
    seconds(10);
    EXPECT_FALSE(burntTest()) << "the routines are stopped";
    EXPECT_TRUE(pm->ovenPizza->child(1)->activeSelf());
    EXPECT_FALSE(pm->levelfail->activeSelf());
  }
}

// A child holds the switch down: it flips as the finger goes down, so a hold
// that lasts past the burning does not burn the pizza, and the release after
// it changes nothing more.
TEST_F(Oven, TheSwitchFlipsAsTheFingerGoesDownHoweverLongItIsHeld) {
  run("press offButton");
  EXPECT_TRUE(pm->Onbtn->activeSelf()) << "on while the finger is still down";
  EXPECT_TRUE(saw("sound:PlayOvenWorkingSound"));
  run("wait 2\nrelease");
  seconds(5);  // baked from 6 s to 12 s
  log.clear();
  run("press onButton");
  EXPECT_EQ(pm->count, 3) << "off at the press";
  EXPECT_TRUE(pm->nexteatbtn->activeSelf());
  run("wait 4.5\nrelease");  // past the burning
  seconds(3);
  EXPECT_FALSE(burntTest());
  EXPECT_FALSE(pm->levelfail->activeSelf());
  EXPECT_EQ(countOf("sound:PlayOvenbtnSound"), 0)
      << "the off switch under the finger is not switched on again";
  EXPECT_EQ(pm->count, 3);
}

// The switch ripples exactly while it is the thing to press: the off switch
// until the oven is on, the on switch from baked until the pizza burns, and
// neither once the oven is off again.
TEST_F(Oven, TheSwitchPulsesOnlyWhileItIsTheThingToPress) {
  auto pulsing = [](pz::Node* sw) {
    pz::Node* ring = sw->findChild("pulse");
    return ring && ring->activeInHierarchy() && ring->get<pz::Animator>()->animating();
  };
  frames(2);
  EXPECT_TRUE(pulsing(pm->offbtn)) << "the oven waits to be switched on";
  run("tap offButton");
  frames(2);
  EXPECT_FALSE(pulsing(pm->Onbtn)) << "heating: nothing to press";
  seconds(6.1);
  EXPECT_TRUE(pulsing(pm->Onbtn)) << "baked: switch it off now";
  seconds(5.5);
  EXPECT_TRUE(pulsing(pm->Onbtn)) << "still in time";
  seconds(0.5);
  EXPECT_FALSE(pulsing(pm->Onbtn)) << "burnt";
}

TEST_F(Oven, TheOffSwitchStopsPulsingOnceTheOvenIsOffAgain) {
  run("tap offButton");
  seconds(7);
  run("tap onButton");
  frames(2);
  EXPECT_FALSE(pm->offbtn->findChild("pulse")->activeInHierarchy());
  EXPECT_FALSE(pm->Onbtn->activeInHierarchy());
}

TEST_F(Oven, TheOffSwitchDoesNothingOnceTheOvenIsOff) {
  run("tap offButton");
  seconds(7);
  run("tap onButton");
  log.clear();
  run("tap offButton");
  EXPECT_TRUE(only("sound:").empty());
  EXPECT_FALSE(pm->Onbtn->activeSelf());
  EXPECT_EQ(pm->count, 3);
}

TEST_F(Oven, SwitchingOffABurntPizzaFailsAtOnceAndOnlyOnce) {
  run("tap offButton");
  seconds(12.5);
  log.clear();
  run("tap onButton");
  EXPECT_TRUE(pm->levelfail->activeSelf());
  EXPECT_FALSE(pm->nexteatbtn->activeSelf());
  EXPECT_EQ(pm->count, 4);
  seconds(5);
  EXPECT_EQ(countOf("sound:PlayLevelFailSound"), 1) << "the burning routine does not open the panel again";
  EXPECT_TRUE(pm->tryAgain->activeSelf());
}

TEST_F(Oven, TryAgainBuildsTheStepAnewWithAClickAndNoAd) {
  run("tap offButton");
  seconds(17);
  log.clear();
  run("tap tryAgainButton");
  EXPECT_TRUE(saw("sound:PlayClickSound"));
  EXPECT_FALSE(saw("ad:ShowInterstitial"));
  EXPECT_TRUE(saw("scene:LEVEL5"));
  PizzaMaking* fresh = PizzaMaking::instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, pm);
  EXPECT_EQ(fresh->count, 8);
  EXPECT_TRUE(fresh->ingredientScene->activeSelf());
}

// The back key does nothing on the pizza step, so the screen has a way home;
// leaving loses the pizza, so a first tap only asks and a second one leaves.
TEST_F(PizzaScreen, TheHomeButtonLeadsBackToTheMapOnASecondTap) {
  run("tap mapButton");
  EXPECT_FALSE(saw("scene:SELECTION"));
  run("tap mapButton");
  EXPECT_TRUE(saw("scene:SELECTION"));
}

}  // namespace
