// The follow-ups a tool schedules by name, and its two tween requests, on a
// hand-built tool whose auxiliary nodes are plain nodes.
#include <gtest/gtest.h>

#include "../steps/step_world.h"
#include "platform/node.h"
#include "tools/applicator_listener.h"
#include "tools/contact_table.h"

namespace {

// Builds one tool whose `obj` list and `hand` are plain nodes, so a test can trigger a follow-up
// by name or by contact, advance the world's clock, then read the result from which nodes are
// active, turned or enabled.
class ToolSequences : public steptest::StepWorld {
 protected:
  pz::Node* root = nullptr;
  ApplicatorListener* t = nullptr;
  void SetUp() override {
    StepWorld::SetUp();
    root = screen(std::make_unique<pz::Node>("screen"));
    pz::Node* n = child(root, "rolling pin");
    t = n->add<ApplicatorListener>();
    t->hand = child(root, "hand");
    // All seven share one name, so tests tell them apart by index alone.
    for (int i = 0; i < 7; ++i) t->obj.push_back(child(root, "obj"));
    // obj[5]: a chicken with its skin pieces; obj[6]: a slice with its piece.
    pz::Node* chicken = t->obj[5];
    // Child order matters here: the tests reach the skin as child 0 of child 0 and the leg as
    // child 2, so the wing has to stay between body and leg.
    pz::Node* skin = child(child(chicken, "body"), "skin");
    // Colliders start disabled so that finding them enabled later proves the follow-up ran.
    for (int i = 0; i < 12; ++i) child(skin, "piece")->add<pz::BoxCollider2D>()->setEnabled(false);
    child(chicken, "wing");
    child(chicken, "leg")->add<pz::BoxCollider2D>()->setEnabled(false);
    child(t->obj[6], "slice")->add<pz::Animator>();
    child(t->obj[6], "piece")->setActive(false);
    frames(1);
  }
  bool shown(int i) const { return t->obj[i]->activeSelf(); }
};

// A second stray while the pin still looks sorry: the look lasts 2 s from
// the latest stray, and Restart comes once.
TEST_F(ToolSequences, TheRestartComesTwoSecondsAfterTheLatestStray) {
  pz::Node* danger = child(root, "dangerZone");
  dispatchContact(contactTable(), *t, *danger);
  EXPECT_TRUE(shown(0));
  EXPECT_FALSE(shown(1));
  seconds(1);
  dispatchContact(contactTable(), *t, *danger);
  seconds(1.5);
  EXPECT_TRUE(shown(0)) << "2.5 s after the first contact, 1.5 s after the second";
  EXPECT_FALSE(shown(1));
  seconds(0.6);
  EXPECT_FALSE(shown(0)) << "2 s after the second";
  EXPECT_TRUE(shown(1));
  // Shown again by hand, because a leftover Restart would hide it within the next 3 s.
  t->obj[0]->setActive(true);
  seconds(3);
  EXPECT_TRUE(shown(0)) << "no earlier stray's Restart is left to come";
}

TEST_F(ToolSequences, LegCuttingAndlegCuttingAreTwoOperations) {
  // New nodes start active, so both are hidden first to make visible which one each operation
  // shows.
  t->obj[1]->setActive(false);
  t->obj[2]->setActive(false);
  // The two names differ only in the case of the first letter: this one turns the chicken and
  // shows obj[2], while the other shows obj[1] and enables the leg's collider.
  t->invoke("legCutting", 0.5);
  seconds(0.5);
  EXPECT_EQ(t->obj[5]->localEuler(), (pz::Vec3{0, 0, -71}));
  EXPECT_TRUE(shown(2));
  EXPECT_FALSE(shown(1));
  EXPECT_FALSE(t->obj[5]->child(2)->get<pz::BoxCollider2D>()->enabled());
  t->invoke("LegCutting", 0.5);
  seconds(0.5);
  EXPECT_TRUE(shown(1));
  EXPECT_TRUE(t->obj[5]->child(2)->get<pz::BoxCollider2D>()->enabled());
}

TEST_F(ToolSequences, SkinPeelingFreesTheTwelveSkinPieces) {
  // Starts from the angle legCutting leaves, so the return to zero can be seen.
  t->obj[5]->setLocalEuler({0, 0, -71});
  t->invoke("skinPeeling", 1.0);
  seconds(1);
  EXPECT_EQ(t->obj[5]->localEuler(), (pz::Vec3{0, 0, 0}));
  EXPECT_FALSE(t->node().activeSelf());
  EXPECT_FALSE(t->hand->activeSelf());
  EXPECT_TRUE(shown(3));
  pz::Node* skin = t->obj[5]->child(0)->child(0);
  for (size_t i = 0; i < 12; ++i) EXPECT_TRUE(skin->child(i)->get<pz::BoxCollider2D>()->enabled()) << i;
}

TEST_F(ToolSequences, PeelingAndCuttingHandOverToTheNextTool) {
  t->invoke("cutting", 2.0);
  seconds(2);
  EXPECT_FALSE(shown(1));
  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(shown(2));
  EXPECT_FALSE(shown(3));
  // Reverses what cutting just left, since peeling ends with the same states for obj[1] and
  // obj[2].
  t->obj[1]->setActive(true);
  t->obj[2]->setActive(false);
  t->invoke("peeling", 2.0);
  seconds(2);
  EXPECT_FALSE(t->node().activeSelf());
  EXPECT_FALSE(t->hand->activeSelf());
  EXPECT_FALSE(shown(1));
  EXPECT_TRUE(shown(2));
}

TEST_F(ToolSequences, TheToolThatCuttingBringsBackComesWithItsHand) {
  // obj[0] is the knife, which the hand-over to the peeler hid with its hand.
  ApplicatorListener* knife = t->obj[0]->add<ApplicatorListener>();
  knife->hand = child(t->obj[0], "grip");
  // The grip is switched off itself, not just through its parent, so reactivating the knife alone
  // would not pass the check.
  knife->hand->setActive(false);
  t->obj[0]->setActive(false);
  t->invoke("cutting", 2.0);
  seconds(2);
  EXPECT_TRUE(knife->hand->activeInHierarchy());
}

TEST_F(ToolSequences, ChoppingMovesTheCutPiece) {
  t->invoke("chopping", 0.5);
  seconds(0.5);
  EXPECT_EQ(t->obj[6]->child(0)->get<pz::Animator>()->state, "movecutPiece");
  EXPECT_TRUE(t->obj[6]->child(1)->activeSelf());
}

TEST_F(ToolSequences, AScaleAtASpeedLastsTheDistanceOverTheSpeedCountingZ) {
  pz::Node* n = child(root, "heap");
  // From (1, 1, 1) to (0.8, 0.8, 0): |(0.2, 0.2, 1)| / 0.5 = 2.08 s; the time given is not used.
  t->ScaleToFunction(n, 0.5f, 99.f, 0.8f, pz::Ease::Linear, pz::Loop::None);
  // Stops just short of 2.08 s. Were z ignored, the distance would be about 0.28 and the tween
  // would have ended after 0.57 s.
  seconds(2.0);
  EXPECT_GT(n->localScale().x, 0.8001f);
  seconds(0.1);
  EXPECT_FLOAT_EQ(n->localScale().x, 0.8f);
  EXPECT_FLOAT_EQ(n->localScale().z, 0.f);
}

TEST_F(ToolSequences, MoveActionGoesWhereThePlaceIsWhenCalled) {
  pz::Node* n = child(root, "bowl", {-200, 0});
  pz::Node* place = child(root, "place", {100, 50});
  t->MoveAction(n, place, 0.8f, pz::Ease::Linear);
  // Moved after the call: the tween must still end at (100, 50), not follow the place to (300,
  // 300).
  place->setLocalPosition({300, 300, 0});
  seconds(0.8);
  EXPECT_NEAR(n->worldPosition().x, 100 / pz::kCanvasPerWorld, 1e-3);
  EXPECT_NEAR(n->worldPosition().y, 50 / pz::kCanvasPerWorld, 1e-3);
}

}  // namespace
