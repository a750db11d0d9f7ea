// Dragging a tool through the event system: it follows the pointer within its
// limits, changes its look while held and jumps back or stays where dropped,
// each tool by its own row.
#include <gtest/gtest.h>

#include "../steps/step_world.h"
#include "platform/node.h"
#include "tools/applicator_listener.h"

namespace {

// Builds bare tools on an empty screen, drives them with pointer events and reads the node state
// afterwards. A test calls tool() for a node fitted with a listener, grabAndMove() to start a drag
// and hold the tool at a point, then drop() to end it. A frame runs after each pointer event, so
// the event system has acted before the next one. Pointer positions are canvas units while pos()
// answers in world units, hence this factor. A test that builds several tools destroys one before
// making the next.
constexpr float kU = pz::kCanvasPerWorld;  // canvas units per world unit

class Drag : public steptest::StepWorld {
 protected:
  pz::Node* root = nullptr;
  void SetUp() override {
    StepWorld::SetUp();
    root = screen(std::make_unique<pz::Node>("screen"));
  }
  /// A tool at canvas position `at` with its hand and four auxiliary nodes.
  ApplicatorListener* tool(const char* name, pz::Vec2 at = {0, 0}, const char* tag = "") {
    pz::Node* n = child(root, name, at, {80, 80});
    n->setTag(tag);
    n->add<pz::Image>();
    n->add<pz::Animator>();
    // Both children start hidden so that the sieve test can tell that the drag showed them.
    child(n, "child0")->setActive(false);
    child(n, "child1")->setActive(false);
    auto* t = n->add<ApplicatorListener>();
    // The hand and the auxiliary nodes are small and sit clear of the points where the tests
    // press. The hand needs an Animator because a knife's drag changes its state.
    t->hand = child(root, "hand", {300, 300}, {10, 10});
    t->hand->add<pz::Animator>();
    for (int i = 0; i < 4; ++i) t->obj.push_back(child(root, "obj", {-300, 300}, {10, 10}));
    frames(1);
    return t;
  }
  pz::Vec2 start_;
  /// Presses the tool's centre and moves the pointer to canvas point `to`.
  void grabAndMove(ApplicatorListener* t, pz::Vec2 to) {
    start_ = t->node().worldPosition().xy() * kU;
    world->events().pointerDown(start_);
    frames(1);
    // A press alone does not lift a tool, so this small move starts the drag before the pointer
    // travels to its target.
    world->events().pointerMove(start_ + pz::Vec2{3, 3});
    frames(1);
    world->events().pointerMove(to);
    frames(1);
  }
  void drop(pz::Vec2 at) {
    world->events().pointerUp(at);
    frames(1);
  }
  static pz::Vec2 pos(ApplicatorListener* t) { return t->node().worldPosition().xy(); }
};

TEST_F(Drag, EachToolStaysWithinItsLimitsWhateverThePointerDoes) {
  struct Case {
    const char* name;
    const char* tag;
    pz::Vec2 far;    // pointer, world units
    pz::Vec2 where;  // the tool, world units
  };
  // Opposite corners give a tool's limits: a sieve sent to (9, 9) stops at (1.7, 1), one sent to
  // (-9, -9) at (-0.3, 0), and (0.5, 0.5) lies inside and is followed exactly. The kneading tool
  // keeps x at 0 and moves only in y, from 0 to 0.3. For the knife tagged cheese at (5.5, 1), the
  // knife limits alone would give (5.5, -2); y staying at 1 shows that the later row works from
  // the pointer, not from the earlier row's result.
  const Case cases[] = {
      {"sieve", "", {9, 9}, {1.7f, 1}},          {"sieve", "", {-9, -9}, {-0.3f, 0}},
      {"sieve", "", {0.5f, 0.5f}, {0.5f, 0.5f}}, {"kneading", "", {5, 4}, {0, 0.3f}},
      {"kneading", "", {-5, -4}, {0, 0}},        {"rolling pin", "", {9, 9}, {1.7f, 0}},
      {"rolling pin", "", {-9, -9}, {-2, -5}},   {"knife", "", {9, 9}, {6, -2}},
      {"knife", "", {-9, -9}, {-6, -5}},         {"peelar", "", {9, 9}, {2, 0.5f}},
      {"peelar", "", {-9, -9}, {-1, -2}},        {"piece", "tomato", {9, 9}, {3, 2}},
      {"piece", "meat", {-9, -9}, {-5, -4}},     {"piece", "mashroom", {1, 1}, {1, 1}},
      {"ladle", "", {6, -4.5f}, {6, -4.5f}},     {"spoon", "", {-6, 4}, {-6, 4}},
      {"knife", "cheese", {5.5f, 1}, {3, 1}},  // both rows place it: the later one stands
  };
  for (const Case& c : cases) {
    ApplicatorListener* t = tool(c.name, {0, 0}, c.tag);
    grabAndMove(t, c.far * kU);
    EXPECT_NEAR(pos(t).x, c.where.x, 1e-3) << c.name << "/" << c.tag;
    EXPECT_NEAR(pos(t).y, c.where.y, 1e-3) << c.name << "/" << c.tag;
    drop(c.far * kU);
    // Tools in this loop start at the same point, so the old one must go before the next press
    // looks for its tool there.
    world->destroy(&t->node());
  }
}

TEST_F(Drag, TheJugIsHeldLargerAndJumpsBackToWhereItStood) {
  ApplicatorListener* jug = tool("jug", {200, -100});
  pz::Vec2 home = jug->node().anchoredPosition();
  grabAndMove(jug, {-100, 50});
  EXPECT_FLOAT_EQ(jug->node().localScale().x, 1.34964f);
  drop({-100, 50});
  EXPECT_FLOAT_EQ(jug->node().localScale().x, 1.f);
  EXPECT_EQ(jug->node().anchoredPosition(), home);
}

TEST_F(Drag, TheFlourHidesItsHintAndComesBack) {
  ApplicatorListener* flour = tool("flour", {200, -100});
  pz::Vec2 home = flour->node().anchoredPosition();
  grabAndMove(flour, {0, 0});
  EXPECT_FALSE(flour->hand->activeSelf());
  drop({0, 0});
  EXPECT_EQ(flour->node().anchoredPosition(), home);
}

TEST_F(Drag, TheSieveShowsItsFlourAndStaysWhereItIsDropped) {
  ApplicatorListener* sieve = tool("sieve", {50, 100});
  grabAndMove(sieve, {60, 40});
  EXPECT_TRUE(sieve->node().child(0)->activeSelf());
  EXPECT_TRUE(sieve->node().child(1)->activeSelf());
  EXPECT_FALSE(sieve->obj[0]->activeSelf());
  EXPECT_FALSE(sieve->hand->activeSelf());
  drop({60, 40});
  EXPECT_NEAR(pos(sieve).x, 60 / kU, 1e-3);
  EXPECT_NEAR(pos(sieve).y, 40 / kU, 1e-3);
}

TEST_F(Drag, AKnifeIsSetUprightWhereItIsDroppedAndItsHandHoldsIt) {
  ApplicatorListener* knife = tool("knife", {0, -200});
  grabAndMove(knife, {100, -250});
  EXPECT_EQ(knife->hand->get<pz::Animator>()->state, "clip2");
  // Tilting it after the grab makes sure that the zero rotation checked below comes from the drop.
  knife->node().setLocalEuler({15, -176, 38});  // a cutting row tilted it
  drop({100, -250});
  EXPECT_EQ(knife->hand->get<pz::Animator>()->state, "holding");
  EXPECT_EQ(knife->node().localEuler(), (pz::Vec3{0, 0, 0}));
  EXPECT_NEAR(pos(knife).x, 100 / kU, 1e-3);
}

TEST_F(Drag, ASpoonShowsOnlyWhileHeld) {
  for (const char* name : {"spoon", "spoon1"}) {
    ApplicatorListener* spoon = tool(name, {150, 0});
    // The resting look is set before the grab because the drop must restore both colour and tilt.
    // A picture with alpha 0 can still be picked up.
    spoon->node().get<pz::Image>()->color = {255, 255, 255, 0};
    spoon->node().setLocalEuler({0, 0, -53});
    pz::Vec2 home = spoon->node().anchoredPosition();
    grabAndMove(spoon, {0, 0});
    EXPECT_EQ(spoon->node().get<pz::Image>()->color, (pz::Color{255, 255, 255, 255})) << name;
    EXPECT_EQ(spoon->node().localEuler(), (pz::Vec3{0, 0, 0})) << name;
    EXPECT_TRUE(spoon->obj[1]->activeSelf()) << name;
    EXPECT_TRUE(spoon->obj[0]->activeSelf()) << name << ": shown by the move";
    EXPECT_FALSE(spoon->hand->activeSelf()) << name;
    drop({0, 0});
    EXPECT_EQ(spoon->node().get<pz::Image>()->color, (pz::Color{255, 255, 255, 0})) << name;
    EXPECT_EQ(spoon->node().localEuler(), (pz::Vec3{0, 0, -53})) << name;
    EXPECT_EQ(spoon->node().anchoredPosition(), home) << name;
    world->destroy(&spoon->node());
  }
}

TEST_F(Drag, TheRollingPinHidesItsHintAndRollsWhileMoved) {
  ApplicatorListener* pin = tool("rolling pin", {0, -100});
  grabAndMove(pin, {20, -150});
  EXPECT_FALSE(pin->hand->activeSelf());
  EXPECT_EQ(pin->node().get<pz::Animator>()->state, "rollingDough");
}

TEST_F(Drag, ADisabledToolTakesNoDrag) {
  ApplicatorListener* sieve = tool("sieve", {50, 40});
  sieve->setEnabled(false);
  // The target differs from the start in x, so a drag would show there; the hand staying visible
  // shows that the grab had no effect either.
  grabAndMove(sieve, {100, 70});
  EXPECT_NEAR(pos(sieve).x, 50 / kU, 1e-3);
  EXPECT_TRUE(sieve->hand->activeSelf());
}

}  // namespace
