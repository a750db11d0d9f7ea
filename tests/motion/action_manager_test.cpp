// The nine tween presets: what each does to its node over its time, the
// blink presets' timing, and the edges (scale z of 0, any other value, a
// component that first runs when enabled).
#include "motion/action_manager.h"

#include <gtest/gtest.h>

#include "platform/components.h"
#include "platform/world.h"
#include "support/mem_prefs.h"

namespace {

// The world runs at 60 frames a second and moves only through frames(), so a time in seconds is an
// exact number of ticks: 0.5 s is 30.
class MotionPresets : public ::testing::Test {
 protected:
  pz::Services services;
  pz::World world{services, 60.0};
  pz::Node* root = world.addRoot(std::make_unique<pz::Node>("screen"));

  // Type and enabled state are set before the node joins the tree, so the component's first run
  // sees them. The place is off the origin so that settling back differs from being reset to zero.
  // The node belongs to the tree, and the returned pointer is good until that node is destroyed.
  ActionManager* decorate(TweenActionType type, pz::Vec3 scale = {1, 1, 1}, bool enabled = true) {
    auto n = std::make_unique<pz::Node>("decoration");
    n->setLocalScale(scale);
    n->setLocalPosition({10, 20, 0});
    auto* a = n->add<ActionManager>();
    a->actionType = type;
    a->setEnabled(enabled);
    root->addChild(std::move(n));
    return a;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.tick();
  }
  // The tolerance is for values reached by tweening; scales that the blinks set outright are
  // compared exactly elsewhere.
  static void expectNear(pz::Vec3 got, pz::Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
  }
};

// The preset starts in the first frame; tweens step from the next one.
TEST_F(MotionPresets, ScalePulsesToATenthWithZeroDepthAndBack) {
  ActionManager* a = decorate(TweenActionType::SCALE, {1, 1, 1});
  frames(1 + 30);
  expectNear(a->node().localScale(), {0.1f, 0.1f, 0}, "at 0.5 s");
  frames(30);
  expectNear(a->node().localScale(), {1, 1, 1}, "ping-pong back at 1 s");
}

TEST_F(MotionPresets, ScaleSizePulsesToSixTenths) {
  ActionManager* a = decorate(TweenActionType::SCALESIZE, {2, 2, 2});
  frames(1 + 30);
  // The target is an absolute scale, not a share of the start: from 2, a factor of 0.6 would have
  // given 1.2.
  expectNear(a->node().localScale(), {0.6f, 0.6f, 0}, "at 0.5 s");
}

// The frames are counted after the starting one, and the angles are not wrapped, so three turns
// read as 1080.
struct Spin {
  TweenActionType type;
  int frames;
  pz::Vec3 euler;
};

TEST_F(MotionPresets, RotationsTurnByTheirAmounts) {
  // The flip makes a full turn in 48 frames, 7.5 degrees a frame, so 96 frames give -720. ROTATE
  // is at its far end at 36 and home again at 72.
  const Spin spins[] = {
      {TweenActionType::ROTATE, 36, {0, 0, -90}},
      {TweenActionType::ROTATE, 72, {0, 0, 0}},  // swings back
      {TweenActionType::ROTATE360, 90, {1080, 1080, -1080}},
      {TweenActionType::ROTATE360FLIPY, 48, {0, -360, 0}},
      {TweenActionType::ROTATE360FLIPY, 96, {0, -720, 0}},  // and goes on turning
  };
  for (const Spin& s : spins) {
    ActionManager* a = decorate(s.type);
    frames(1 + s.frames);
    expectNear(a->node().localEuler(), s.euler, "spin");
    // Each row gets a fresh node, so no angle or tween is carried into the next.
    world.destroy(&a->node());
  }
}

TEST_F(MotionPresets, PunchAndShakeMoveTheNodeAndSettleWhereItWas) {
  for (TweenActionType type : {TweenActionType::PUNCH, TweenActionType::SHAKE}) {
    ActionManager* a = decorate(type);
    frames(1 + 10);
    EXPECT_NE(a->node().localPosition(), (pz::Vec3{10, 20, 0})) << "moving";
    frames(50);
    expectNear(a->node().localPosition(), {10, 20, 0}, "settled after 1 s");
    world.destroy(&a->node());
  }
}

TEST_F(MotionPresets, AnyOtherValueLeavesTheNodeStill) {
  // A number that matches no preset. The tween count below shows that nothing was started, not
  // just that nothing has moved yet.
  ActionManager* a = decorate(static_cast<TweenActionType>(9));
  frames(120);
  EXPECT_EQ(world.tweens().count(), 0u);
  EXPECT_EQ(a->node().localScale(), (pz::Vec3{1, 1, 1}));
}

TEST_F(MotionPresets, BlinkTogglesEveryFifthOfASecond) {
  ActionManager* a = decorate(TweenActionType::BLINK, {1, 1, 1});
  frames(1);
  // The node starts at scale 1, so the first toggle hides it. A fifth of a second is 12 frames:
  // after 11 the old value must still hold, and the twelfth changes it.
  const float expected[] = {0, 1, 0, 1};
  for (float x : expected) {
    frames(11);
    EXPECT_NE(a->node().localScale().x, x) << "not yet";
    frames(1);
    expectNear(a->node().localScale(), {x, x, x}, "toggled");
  }
}

TEST_F(MotionPresets, BlinkEyeShowsATenthThenHidesTwoOrThreeSeconds) {
  // Starting from scale 0 makes the first blink the one that shows the eyes.
  ActionManager* a = decorate(TweenActionType::BLINKEYE, {0, 0, 0});
  frames(1 + 6);
  EXPECT_EQ(a->node().localScale(), (pz::Vec3{1, 1, 1})) << "closed eyes show at 0.1 s";
  frames(6);
  EXPECT_EQ(a->node().localScale(), (pz::Vec3{0, 0, 0})) << "and hide at 0.2 s";
  int hidden = 0;
  // The limit of 400 lies above the longest allowed wait of 180 frames; it ends the loop if the
  // eyes never show again.
  while (a->node().localScale().x == 0 && hidden < 400) {
    frames(1);
    ++hidden;
  }
  EXPECT_TRUE(hidden == 120 || hidden == 180) << hidden << " frames hidden";
  frames(6);
  EXPECT_EQ(a->node().localScale().x, 0) << "shown again for 0.1 s only";
}

TEST_F(MotionPresets, BlinkEyeHidesForAnyScaleButExactlyZero) {
  for (float x : {1.f, -1.f, 0.001f}) {
    ActionManager* a = decorate(TweenActionType::SCALE);
    // BlinkEye() is called by hand here, so the pulse must not be writing to the scale as well.
    world.tweens().stop(a->node());
    a->node().setLocalScale({x, 1, 1});
    a->BlinkEye();
    EXPECT_EQ(a->node().localScale(), (pz::Vec3{0, 0, 0})) << x;
  }
  ActionManager* a = decorate(TweenActionType::SCALE);
  // Only x is zero, and the eyes are still shown: x alone decides, and y and z are overwritten.
  a->node().setLocalScale({0, 5, 5});
  a->BlinkEye();
  EXPECT_EQ(a->node().localScale(), (pz::Vec3{1, 1, 1}));
}

TEST_F(MotionPresets, ADisabledPresetStartsOnItsFirstEnableOnly) {
  ActionManager* a = decorate(TweenActionType::ROTATE360FLIPY, {1, 1, 1}, false);
  frames(30);
  EXPECT_EQ(a->node().localEuler(), (pz::Vec3{0, 0, 0}));
  a->setEnabled(true);
  // One frame to start and 24 to turn, half of the 48 for a full turn, hence -180.
  frames(1 + 24);
  expectNear(a->node().localEuler(), {0, -180, 0}, "started on enabling");
  a->setEnabled(false);
  a->setEnabled(true);
  frames(1);
  // A second start would have added another tween to the same node.
  EXPECT_EQ(world.tweens().count(), 1u) << "enabling again starts nothing more";
}

TEST_F(MotionPresets, StaticOperationsReachTheWholeSubtree) {
  ActionManager* a = decorate(TweenActionType::ROTATE360FLIPY);
  auto child = std::make_unique<pz::Node>("child");
  auto* b = child->add<ActionManager>();
  b->actionType = TweenActionType::ROTATE360FLIPY;
  a->node().addChild(std::move(child));
  // The first frame starts both tweens and the second moves them, so there is motion to pause.
  frames(2);
  // Called on the root but checked on the grandchild, which shows that the call goes down through
  // the levels.
  ActionManager::PauseAllInScene(root);
  pz::Vec3 held = b->node().localEuler();
  frames(10);
  EXPECT_EQ(b->node().localEuler(), held);
  ActionManager::ResumeAllInScene(root);
  frames(1);
  EXPECT_NE(b->node().localEuler(), held);
  // Called on the decoration this time: its own tween and its child's must both go, leaving none.
  ActionManager::StopAllInScene(&a->node());
  frames(1);
  EXPECT_EQ(world.tweens().count(), 0u);
}

}  // namespace

namespace {

// Reduced motion: a decoration's endless motion stays still, a step's own
// motion (the mixer's punch) goes on; the map's bobbing animators rest.
class ReducedMotion : public MotionPresets {
 protected:
  pztest::MemPrefs settings;
  // Set before a test adds its nodes or runs a frame, so the presets find the setting when they
  // start.
  void SetUp() override { services.settings = &settings; }
};

TEST_F(ReducedMotion, StillsDecorationsAndKeepsAStepsOwnMotion) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced" : "full");
    settings.values["reducedMotion"] = reduced ? 1 : 0;
    ActionManager* pulse = decorate(TweenActionType::SCALE);
    ActionManager* mixer = decorate(TweenActionType::PUNCH);
    // Must be set before the first frame, when the preset starts and the choice is made. The pulse
    // keeps the default, which counts as ambient.
    mixer->ambient = false;
    auto bobbing = std::make_unique<pz::Node>("popUp");
    auto* anim = bobbing->add<pz::Animator>();
    anim->states["bob"].loop = true;
    anim->defaultState = "bob";
    anim->ambient = true;
    root->addChild(std::move(bobbing));
    // A quarter of a second is halfway to the pulse's smallest size, so a running pulse is clearly
    // away from scale 1.
    frames(1 + 15);
    EXPECT_EQ(pulse->node().localScale() != (pz::Vec3{1, 1, 1}), !reduced) << "the title's pulse";
    EXPECT_TRUE(world.tweens().has(mixer->node())) << "the mixer still punches";
    // An animator at rest never enters its default state, so its state name stays empty.
    EXPECT_EQ(anim->state, reduced ? "" : "bob") << "the map's bobbing";
  }
}

}  // namespace
