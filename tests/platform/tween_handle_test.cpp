// Tween handles: one tween paused, resumed or stopped alone while others on
// the same node go on, and a handle that stays safe once its tween is over.
#include <gtest/gtest.h>

#include <functional>

#include "platform/components.h"
#include "platform/world.h"

namespace pz {
namespace {

// Node a (inside "holder") with two tweens: h grows its scale, g turns it.
struct Stage {
  // Declared before world so that it is built first and destroyed last; the world is constructed
  // with it.
  Services services;
  std::unique_ptr<World> world = std::make_unique<World>(services, 10.0);
  Node* holder = nullptr;
  // The tree owns both nodes. These raw pointers dangle once a test destroys holder, so grown()
  // and turned() may be called only while a lives.
  Node* a = nullptr;
  TweenHandle h, g;

  explicit Stage(float hSeconds = 1.0f) {
    Node* root = world->addRoot(std::make_unique<Node>("screen"));
    holder = root->addChild(std::make_unique<Node>("holder"));
    a = holder->addChild(std::make_unique<Node>("a"));
    h = world->tweens().scale(*a, {2, 2, 1}, hSeconds, Ease::Linear);  // 0.1 a frame over 1 s
    // At 10 ticks a second this lasts 20 frames, longer than the tests that check g run, so g ends
    // there only if something stops it.
    g = world->tweens().rotateBy(*a, {0, 0, 1}, 2.0f, Ease::Linear);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->tick();
  }
  float grown() const { return a->localScale().x; }
  float turned() const { return a->localEuler().z; }
};

TEST(TweenHandle, PausesAndResumesItsTweenAloneAndIsAliveThroughout) {
  Stage s;
  s.frames(3);
  EXPECT_NEAR(s.grown(), 1.3f, 1e-4);
  s.h.pause();
  s.h.pause();  // twice is once
  EXPECT_TRUE(s.h.alive()) << "a paused tween is still there";
  // Read after the pause, so the later comparison covers only the frames in which h is held.
  float turned = s.turned();
  s.frames(4);
  EXPECT_NEAR(s.grown(), 1.3f, 1e-4) << "held";
  EXPECT_GT(s.turned(), turned) << "the other tween on the node goes on";
  EXPECT_TRUE(s.world->tweens().hasRunning(*s.a));
  s.h.resume();
  // 3 frames before the pause and 7 after make the full 10, so h ends exactly here; the 4 held
  // frames don't count. g has run 14 of its 20.
  s.frames(7);
  EXPECT_NEAR(s.grown(), 2.f, 1e-4) << "it picks up where it was held";
  EXPECT_FALSE(s.h.alive());
  EXPECT_TRUE(s.g.alive());
}

struct EndCase {
  const char* name;
  // 0.2 s is 2 frames, so that tween is over by frame 3 without any help from end.
  float hSeconds;
  std::function<void(Stage&)> end;  // at frame 3
  // nodeStays guards reads through Stage::a; gGoesOn says whether the ending spares the second
  // tween.
  bool nodeStays, gGoesOn;
};

const EndCase kEndCases[] = {
    {"finished", 0.2f, [](Stage&) {}, true, true},
    {"stopped by its handle", 1.0f, [](Stage& s) { s.h.stop(); }, true, true},
    {"stopped with its node's tweens", 1.0f, [](Stage& s) { s.world->tweens().stop(*s.a); }, true, false},
    {"stopped with its tree's tweens", 1.0f, [](Stage& s) { s.world->tweens().stopTree(*s.holder); }, true,
     false},
    {"its node's parent destroyed", 1.0f, [](Stage& s) { s.world->destroy(s.holder); }, false, false},
};

TEST(TweenHandle, OnceItsTweenIsOverItIsDeadAndDoesNothing) {
  for (const EndCase& tc : kEndCases) {
    SCOPED_TRACE(tc.name);
    Stage s(tc.hSeconds);
    s.frames(3);
    tc.end(s);
    EXPECT_FALSE(s.h.alive());
    // The scale at the moment of ending; any later change would mean a dead handle had restarted
    // its tween.
    float grown = tc.nodeStays ? s.grown() : 0;
    s.h.resume();  // must not wake it
    s.frames(3);   // a destroyed node is freed by now
    s.h.pause();
    s.h.resume();
    s.h.stop();
    s.frames(2);
    EXPECT_FALSE(s.h.alive());
    if (tc.nodeStays) {
      EXPECT_FLOAT_EQ(s.grown(), grown);
    }
    EXPECT_EQ(s.g.alive(), tc.gGoesOn);
    // After 8 frames in all g is still running, so a count of 1 is g alone: the ended tween is
    // gone from the set, not merely idle.
    EXPECT_EQ(s.world->tweens().count(), tc.gGoesOn ? 1u : 0u);
  }
}

TEST(TweenHandle, OutlivesItsWorld) {
  TweenHandle kept;
  EXPECT_FALSE(kept.alive()) << "never started";
  kept.pause();
  {
    // The inner scope destroys the stage and its world while kept still refers to a tween of
    // theirs.
    Stage s;
    kept = s.h;
    EXPECT_TRUE(kept.alive());
  }
  EXPECT_FALSE(kept.alive());
  kept.resume();
  kept.stop();
}

TEST(TweenHandle, StoppingAMoveGivesWhereItWasGoingAndLeavesTheOtherTweens) {
  Stage s;
  TweenHandle m = s.world->tweens().move(*s.a, {3, 4}, 1.0f, Ease::Linear);
  s.frames(3);
  // Stopped 3 frames into 10, the move still reports its target (3, 4), not the point it had
  // reached.
  std::optional<Vec2> to = s.world->tweens().stopMove(*s.a);
  ASSERT_TRUE(to.has_value());
  EXPECT_FLOAT_EQ(to->x, 3);
  EXPECT_FLOAT_EQ(to->y, 4);
  EXPECT_FALSE(m.alive());
  Vec3 at = s.a->worldPosition();
  s.frames(3);
  EXPECT_EQ(s.a->worldPosition(), at) << "the move is over";
  EXPECT_TRUE(s.h.alive()) << "the scale goes on";
  EXPECT_FALSE(s.world->tweens().stopMove(*s.a).has_value()) << "no move left";
  s.world->tweens().move(*s.a, {1, 1}, 1.0f, Ease::Linear, Loop::PingPong);
  EXPECT_FALSE(s.world->tweens().stopMove(*s.a).has_value()) << "a looping move goes nowhere";
}

}  // namespace
}  // namespace pz
