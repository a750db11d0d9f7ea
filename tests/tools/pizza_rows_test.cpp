// The sauce and topping rows on the pizza screen's real template: each spoon
// contact fades its sauce in and fills its gauge by the table, the last one
// puts the spoon away; a kind of topping completes when its layer on the
// dough holds enough pieces.
#include <cmath>

#include "../pizza/pizza_screen.h"
#include "pizza/spoon_rest.h"

namespace {

using pizzatest::PizzaScreen;

class SauceRows : public PizzaScreen {
 protected:
  uint8_t alpha(int layer) const { return dough->child(layer)->get<pz::Image>()->color.a; }
  static float gauge(ApplicatorListener& t) { return t.obj[0]->child(0)->get<pz::Image>()->fillAmount; }
};

TEST_F(SauceRows, EachContactSetsTheLayerAndTheGaugeByItsSpoonsCount) {
  struct Stage {
    uint8_t alpha;
    float gauge;
  };
  // Expected after contacts 1..14 of each spoon; "spoon" has no stage at 5.
  const Stage spoon[] = {{0, 0},     {50, .2f},   {70, .3f},   {90, .4f},  {90, .4f},
                         {100, .5f}, {110, .6f},  {120, .65f}, {150, .7f}, {170, .75f},
                         {190, .8f}, {200, .85f}, {230, .9f},  {240, .95f}};
  const Stage spoon1[] = {{0, 0},      {50, .2f},   {70, .3f},   {90, .4f},   {100, .5f},
                          {110, .6f},  {120, .65f}, {150, .7f},  {170, .75f}, {190, .8f},
                          {200, .85f}, {230, .9f},  {240, .95f}, {255, 1.f}};
  ApplicatorListener& s = tool(named("spoon"));
  ApplicatorListener& s1 = tool(named("spoon1"));
  for (int i = 0; i < 14; ++i) {
    pizza::spoonOnDough(s, *dough);
    pizza::spoon1OnDough(s1, *dough);
    EXPECT_EQ(alpha(0), spoon[i].alpha) << "spoon, contact " << i + 1;
    EXPECT_FLOAT_EQ(gauge(s), spoon[i].gauge) << "spoon, contact " << i + 1;
    EXPECT_EQ(alpha(2), spoon1[i].alpha) << "spoon1, contact " << i + 1;
    EXPECT_FLOAT_EQ(gauge(s1), spoon1[i].gauge) << "spoon1, contact " << i + 1;
  }
  EXPECT_TRUE(named("spoon")->activeSelf());
  EXPECT_TRUE(named("spoon1")->activeSelf());
}

TEST_F(SauceRows, TheFirstContactHidesTheSpreadHint) {
  ApplicatorListener& s = tool(named("spoon"));
  s.obj[1]->setActive(true);
  pizza::spoonOnDough(s, *dough);
  EXPECT_FALSE(s.obj[1]->activeSelf());
}

TEST_F(SauceRows, TheRedSauceIsDoneAtSixteenWithoutProgressAndShowsTheNextSpoon) {
  ApplicatorListener& s = tool(named("spoon"));
  for (int i = 0; i < 15; ++i) pizza::spoonOnDough(s, *dough);
  EXPECT_EQ(alpha(0), 255);
  EXPECT_TRUE(named("spoon")->activeSelf()) << "the fifteenth contact only finishes the colour";
  pizza::spoonOnDough(s, *dough);
  EXPECT_FALSE(s.node().activeSelf());
  EXPECT_FALSE(s.obj[0]->activeSelf()) << "the gauge goes with the spoon";
  EXPECT_FLOAT_EQ(gauge(s), 0.f);
  EXPECT_TRUE(dough->child(1)->get<pz::ParticleSystem>()->isEmitting());
  EXPECT_TRUE(s.node().parent()->get<pz::Animator>()->enabled()) << "its bowl leaves";
  EXPECT_TRUE(s.obj[2]->activeSelf()) << "the second sauce's bowl comes";
  EXPECT_TRUE(s.hand->activeSelf());
  EXPECT_EQ(pm->count, 8);
}

TEST_F(SauceRows, TheSpoonDrawnInItsBowlGivesWayToTheHeldSpoonAndComesBackWhenItIsPutDown) {
  // The drawing of each spoon lying in its bowl, found by the spoon it stands for.
  auto restOf = [](pz::Node* spoon) -> pz::Node* {
    for (size_t i = 0; i < spoon->parent()->childCount(); ++i) {
      pz::Node* n = spoon->parent()->child(i);
      if (auto* r = n->get<SpoonRest>(); r && r->spoon == spoon) return n;
    }
    return nullptr;
  };
  auto drawn = [](pz::Node* n) { return n->get<pz::Image>()->enabled(); };
  pz::Node* spoon = named("spoon");
  pz::Node* rest = restOf(spoon);
  ASSERT_NE(rest, nullptr);
  frames(120);  // let the bodies settle
  EXPECT_TRUE(drawn(rest));

  // Through the event system, so the drawing must not take the press either.
  pz::Vec2 at = spoon->worldPosition().xy() * pz::kCanvasPerWorld;
  world->events().pointerDown(at);
  frames(1);
  EXPECT_TRUE(drawn(rest)) << "a press alone does not lift the spoon";
  world->events().pointerMove(at + pz::Vec2{3, 3});
  frames(1);
  ASSERT_EQ(spoon->get<pz::Image>()->color.a, 255) << "the spoon is held";
  EXPECT_FALSE(drawn(rest)) << "one spoon on screen, not two";
  world->events().pointerMove(at + pz::Vec2{-120, 200});
  frames(1);
  EXPECT_FALSE(drawn(rest));
  world->events().pointerUp(at + pz::Vec2{-120, 200});
  frames(1);
  EXPECT_TRUE(drawn(rest)) << "put down, it lies in its bowl again";

  // A spoon that has spread its sauce is put away: its leaving bowl is empty,
  // and the next bowl comes with its own spoon in it.
  for (int i = 0; i < 16; ++i) pizza::spoonOnDough(tool(spoon), *dough);
  frames(1);
  EXPECT_FALSE(drawn(rest));
  pz::Node* rest1 = restOf(named("spoon1"));
  ASSERT_NE(rest1, nullptr);
  EXPECT_TRUE(rest1->activeInHierarchy());
  EXPECT_TRUE(drawn(rest1));
}

TEST_F(SauceRows, TheSecondSauceIsDoneAtFifteenWithAProgressActionAndShowsTheMushrooms) {
  ApplicatorListener& s1 = tool(named("spoon1"));
  for (int i = 0; i < 14; ++i) pizza::spoon1OnDough(s1, *dough);
  EXPECT_EQ(pm->count, 8);
  pizza::spoon1OnDough(s1, *dough);
  EXPECT_FALSE(s1.node().activeSelf());
  EXPECT_EQ(pm->count, 7);
  EXPECT_FLOAT_EQ(fill(), 0.1f);
  EXPECT_EQ(s1.obj[2], named("mashroomTray"));
  EXPECT_TRUE(s1.obj[2]->activeSelf());
}

class ToppingRows : public PizzaScreen {
 protected:
  void SetUp() override {
    PizzaScreen::SetUp();
    spreadSauces();
    log.clear();
  }
  // The pieces of a kind still in their bowl; a layer may start with some.
  std::vector<pz::Node*> inBowl(const std::vector<pz::Node*>& kind, int layer) const {
    std::vector<pz::Node*> out;
    for (pz::Node* p : kind)
      if (p->parent() != dough->child(layer)) out.push_back(p);
    return out;
  }
  // How many more pieces fill the layer.
  int stillNeeded(int layer, int full) const {
    return full - static_cast<int>(dough->child(layer)->childCount());
  }
};

TEST_F(ToppingRows, APlacedPieceStaysWhereItIsOnScreenInItsLayerAndTakesNoMoreContacts) {
  pz::Node* piece = inBowl(pm->mashroom, 3).at(0);
  pz::Vec3 before = piece->worldPosition();
  tool(piece).hand->setActive(true);
  pizza::mashroomOnDough(tool(piece), *dough);
  EXPECT_EQ(piece->parent(), dough->child(3));
  EXPECT_NEAR((piece->worldPosition() - before).xy().length(), 0.f, 1e-4f);
  EXPECT_FALSE(piece->get<pz::BoxCollider2D>()->enabled());
  EXPECT_FALSE(tool(piece).hand->activeSelf());
}

TEST_F(ToppingRows, EachKindCompletesWhenItsLayerIsFull) {
  struct Kind {
    const char* name;
    std::vector<pz::Node*> pieces;
    void (*row)(ApplicatorListener&, pz::Node&);
    int layer, full, countAfter;
    const char* nextBowl;
  };
  const Kind kinds[] = {
      {"mashroom", pm->mashroom, pizza::mashroomOnDough, 3, 10, 7, "capsicumTray"},
      {"capsicum", pm->capsicum, pizza::capsicumOnDough, 4, 10, 6, "onionTray"},
      {"onion", pm->onion, pizza::onionOnDough, 5, 10, 6, "chilliTray"},
      {"chilli", pm->chilli, pizza::chilliOnDough, 6, 10, 5, "tomatoTray"},
      {"tomato", pm->tomato, pizza::tomatoOnDough, 7, 10, 5, "cheeseTray"},
  };
  for (const Kind& k : kinds) {
    std::vector<pz::Node*> pieces = inBowl(k.pieces, k.layer);
    const int need = stillNeeded(k.layer, k.full);
    ASSERT_GE(need, 1) << k.name;
    ASSERT_GE(static_cast<int>(pieces.size()), need) << k.name;
    pz::Node* bowl = pieces[0]->parent();
    for (int i = 0; i < need - 1; ++i) k.row(tool(pieces[i]), *dough);
    EXPECT_FALSE(named(k.nextBowl)->activeSelf()) << k.name << ": one short of full is not enough";
    EXPECT_FALSE(bowl->get<pz::Animator>()->enabled()) << k.name;
    k.row(tool(pieces[need - 1]), *dough);
    EXPECT_EQ(static_cast<int>(dough->child(k.layer)->childCount()), k.full) << k.name;
    EXPECT_TRUE(bowl->get<pz::Animator>()->enabled()) << k.name << ": its bowl leaves";
    EXPECT_TRUE(named(k.nextBowl)->activeSelf()) << k.name;
    EXPECT_TRUE(named("toolHint")->activeSelf()) << k.name;
    EXPECT_EQ(pm->count, k.countAfter) << k.name;
  }
  EXPECT_FALSE(pm->nextovenbtn->activeSelf()) << "nothing but the meat opens the oven";
}

TEST_F(ToppingRows, TheCheeseCompletesAtItsFifthPieceWithoutProgress) {
  pz::Node* bowl = named("cheeseTray");
  const int need = stillNeeded(9, 5);
  ASSERT_GE(need, 1);
  ASSERT_GE(static_cast<int>(bowl->childCount()), need);
  for (int i = 0; i < need - 1; ++i) pizza::cheeseOnDough(tool(bowl->child(0)), *dough);
  EXPECT_FALSE(named("meatTray")->activeSelf());
  pizza::cheeseOnDough(tool(bowl->child(0)), *dough);
  EXPECT_EQ(dough->child(9)->childCount(), 5u);
  EXPECT_TRUE(named("meatTray")->activeSelf());
  EXPECT_EQ(pm->count, 7);
}

TEST_F(ToppingRows, TheTenthMeatPieceOpensTheWayToTheOven) {
  std::vector<pz::Node*> pieces = inBowl(pm->meat, 8);
  const int need = stillNeeded(8, 10);
  ASSERT_GE(need, 1);
  ASSERT_GE(static_cast<int>(pieces.size()), need);
  for (int i = 0; i < need - 1; ++i) pizza::meatOnDough(tool(pieces[i]), *dough);
  EXPECT_FALSE(pm->nextovenbtn->activeSelf());
  EXPECT_FALSE(saw("sound:PlayParticleSound"));
  pizza::meatOnDough(tool(pieces[need - 1]), *dough);
  EXPECT_TRUE(pm->nextovenbtn->activeSelf());
  EXPECT_TRUE(pm->winParticle->isEmitting());
  EXPECT_EQ(countOf("sound:PlayParticleSound"), 1);
  EXPECT_EQ(pm->count, 6);
  EXPECT_TRUE(named("meatTray")->get<pz::Animator>()->enabled());
}

// A template may hold more pieces than a layer needs; the ones after the kind
// is complete only lie on the pizza, and the hint on the next tool stays.
TEST_F(ToppingRows, APieceBeyondAFullLayerDoesNotCompleteTheKindAgain) {
  for (pz::Node* p : inBowl(pm->capsicum, 4)) pizza::capsicumOnDough(tool(p), *dough);
  ASSERT_EQ(pm->count, 6);
  ASSERT_TRUE(named("toolHint")->activeSelf());
  // An eleventh piece: a copy of the tenth's set-up, as a template with more pieces would have.
  pz::Node* extra = steptest::StepWorld::child(named("capsicumTray"), "capsicum10");
  extra->setTag("capsicum");
  extra->add<pz::BoxCollider2D>();
  auto* t = extra->add<ApplicatorListener>();
  t->hand = tool(pm->capsicum[9]).hand;
  t->obj = tool(pm->capsicum[9]).obj;
  frames(1);
  log.clear();
  pizza::capsicumOnDough(*t, *dough);
  EXPECT_EQ(extra->parent(), dough->child(4)) << "it still lies on the pizza";
  EXPECT_EQ(pm->count, 6) << "no second progress action";
  EXPECT_FLOAT_EQ(fill(), 0.2f);
  EXPECT_TRUE(named("toolHint")->activeSelf()) << "the hint on the onions stays";
}

// The meat opens the oven once: more meat plays no second burst and moves
// the bar no further, or the bites would complete the step a bite early.
TEST_F(ToppingRows, MoreMeatAfterTheTenthOpensTheOvenOnlyOnce) {
  for (pz::Node* p : inBowl(pm->meat, 8)) pizza::meatOnDough(tool(p), *dough);
  ASSERT_EQ(pm->count, 6);
  pm->nextovenbtn->setActive(false);
  pz::Node* extra = steptest::StepWorld::child(named("meatTray"), "meat10");
  extra->setTag("meat");
  extra->add<pz::BoxCollider2D>();
  auto* t = extra->add<ApplicatorListener>();
  t->hand = tool(pm->meat[9]).hand;
  t->obj = tool(pm->meat[9]).obj;
  frames(1);
  log.clear();
  pizza::meatOnDough(*t, *dough);
  EXPECT_EQ(pm->count, 6);
  EXPECT_FALSE(pm->nextovenbtn->activeSelf());
  EXPECT_FALSE(saw("sound:PlayParticleSound"));
}

// A child drags a piece over the pizza and on past it, or picks a placed
// piece up again and pulls it away: a piece that counts stays on the pizza.
TEST_F(ToppingRows, APieceDraggedOnPastThePizzaStaysOnIt) {
  frames(120);                        // let the bodies settle
  pz::Node* piece = pm->mashroom[9];  // on top of the heap
  pz::Vec2 c[4];
  dough->worldCorners(c);
  const pz::Vec2 centre = (c[0] + c[2]) * 0.5f;
  const float radius = 0.5f * std::abs(c[2].x - c[0].x);
  auto onPizza = [&] { return (piece->worldPosition().xy() - centre).length() <= radius; };
  // Over the dough (the play-through's drop is about 275 left, 75 up) and on as far again.
  ASSERT_EQ(play("drag \"PizzaMaking.mashroom[9]\" by -550 150 0.6").code, 0);
  ASSERT_EQ(piece->parent(), dough->child(3));
  EXPECT_TRUE(onPizza()) << "left on the pizza, not carried past it";
  ASSERT_EQ(play("drag \"PizzaMaking.mashroom[9]\" by 300 -250 0.3").code, 0);
  EXPECT_TRUE(onPizza()) << "pulled away again";
  EXPECT_EQ(piece->parent(), dough->child(3));
}

TEST_F(ToppingRows, APieceDroppedBesideTheDoughStaysThereAndKeepsItsCollider) {
  pz::Node* piece = pm->mashroom[9];  // on top of the heap
  pz::Node* bowl = piece->parent();
  const size_t onPizza = dough->child(3)->childCount();
  ASSERT_EQ(play("drag \"PizzaMaking.mashroom[9]\" by 0 120 0.3").code, 0);
  EXPECT_EQ(piece->parent(), bowl);
  EXPECT_TRUE(piece->get<pz::BoxCollider2D>()->enabled());
  EXPECT_EQ(dough->child(3)->childCount(), onPizza);
}

TEST_F(ToppingRows, APieceDraggedOntoTheDoughLandsInItsLayer) {
  frames(120);  // let the bodies settle
  ASSERT_EQ(play("drag \"PizzaMaking.mashroom[9]\" to dough 0.4").code, 0);
  EXPECT_EQ(pm->mashroom[9]->parent(), dough->child(3));
}

}  // namespace
