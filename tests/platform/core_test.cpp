// The engine's core contracts: transforms, lifecycle, routines and their
// lifetime, delayed calls by exact name, tweens, hit testing, clicks, drags.
#include <gtest/gtest.h>

#include "platform/components.h"
#include "platform/world.h"

namespace pz {
namespace {

// A probe component that records what happens to it.
class Probe : public ComponentOf<Probe> {
 public:
  std::vector<std::string> log;
  int ticks = 0;
  void awake() override { log.push_back("awake"); }
  void onEnable() override { log.push_back("enable"); }
  void start() override { log.push_back("start"); }
  void update() override { ++ticks; }
  void onDisable() override { log.push_back("disable"); }
  void onDestroy() override { log.push_back("destroy"); }
  // Differs from ping below only in the case of its first letter, so a lookup that ignored case
  // would run the wrong one. The frame number in the entry shows when the call ran.
  void Ping() { log.push_back("Ping@" + std::to_string(world().frame())); }
  void ping() { log.push_back("ping@" + std::to_string(world().frame())); }
  // Destroys its own node from inside a call. The write to log afterwards still works because the
  // component is not freed until the end of the frame.
  void KillScreen() {
    world().destroy(&node());
    log.push_back("killed");
  }

  // Stamps each stretch with its frame. At the fixture's 10 frames a second the first wait is 5
  // frames and the second, of 0, is one.
  Routine steps() {
    log.push_back("r0@" + std::to_string(world().frame()));
    co_await wait(0.5);
    log.push_back("r1@" + std::to_string(world().frame()));
    co_await wait(0);
    log.push_back("r2@" + std::to_string(world().frame()));
  }
  // Writes to a log that outlives it: the component is freed at the end of the frame.
  std::vector<std::string>* outside = nullptr;
  // Destroying the node does not cut the body short: it runs on to the next co_await and is never
  // resumed from there.
  Routine suicide() {
    co_await wait(0.1);
    world().destroy(&node());
    outside->push_back("after-destroy");
    co_await wait(1.0);
    outside->push_back("never");
  }
};
// Delayed calls and click bindings name a method by string, so a method has to be in this table to
// be reached that way.
const Register<Probe> regProbe("Probe", {{"Ping", &Probe::Ping},
                                         {"ping", &Probe::ping},
                                         {"KillScreen", &Probe::KillScreen}});

// Fixture with a world of its own for each test. services is declared before world because world
// is constructed from it, and members are built in declaration order.
struct Core : ::testing::Test {
  Services services;
  World world{services, 10.0};  // 10 frames a second keeps the arithmetic readable
  Node* root(const char* name = "screen") {
    auto n = std::make_unique<Node>(name);
    n->sizeDelta = {1024, 768};
    n->setLocalScale({1 / kCanvasPerWorld, 1 / kCanvasPerWorld, 1});  // children in canvas units
    return world.addRoot(std::move(n));
  }
  // Position and size are in the parent's units, measured from its centre under the default
  // anchors. The parent owns the node; the returned pointer is only for looking.
  Node* child(Node* parent, const char* name, Vec2 pos, Vec2 size) {
    auto n = std::make_unique<Node>(name);
    n->setLocalPosition({pos.x, pos.y, 0});
    n->sizeDelta = size;
    return parent->addChild(std::move(n));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.tick();
  }
};

// a sits at world (1, 0), since 76.8 canvas units make one world unit, and is turned a quarter
// turn. b's own offset along x therefore points up and lands it at (1, 1).
TEST_F(Core, WorldPositionComposesParentsAndInverts) {
  Node* r = root();
  Node* a = child(r, "a", {76.8f, 0}, {10, 10});
  a->setLocalEuler({0, 0, 90});
  Node* b = child(a, "b", {76.8f, 0}, {10, 10});
  Vec3 w = b->worldPosition();
  EXPECT_NEAR(w.x, 1.f, 1e-4);
  EXPECT_NEAR(w.y, 1.f, 1e-4);
  // Setting goes the other way, so the rotation and the canvas scale of the parents have to be
  // undone to find the local position.
  b->setWorldPosition({-2, 3, 0});
  EXPECT_NEAR(b->worldPosition().x, -2.f, 1e-4);
  EXPECT_NEAR(b->worldPosition().y, 3.f, 1e-4);
}

TEST_F(Core, RotationAboutYMirrors) {
  Affine m = localAffine({0, 0, 0}, {0, 180, 0}, {1, 1, 1});
  Vec2 p = m.apply({1, 1});
  EXPECT_NEAR(p.x, -1.f, 1e-5);
  EXPECT_NEAR(p.y, 1.f, 1e-5);
}

TEST_F(Core, AnchoredPositionIsRelativeToTheAnchor) {
  Node* r = root();
  Node* a = child(r, "a", {0, 0}, {100, 50});
  // The anchor is a fraction of the parent's size. Corner (0, 0) of a 1024 by 768 parent lies at
  // (-512, -384) from its centre, so an anchored (10, 20) is a local (-502, -364).
  a->anchorMin = a->anchorMax = {0, 0};  // bottom-left of a 1024x768 parent
  a->setAnchoredPosition({10, 20});
  EXPECT_FLOAT_EQ(a->localPosition().x, -512 + 10);
  EXPECT_FLOAT_EQ(a->localPosition().y, -384 + 20);
  EXPECT_FLOAT_EQ(a->anchoredPosition().x, 10);
}

TEST_F(Core, LifecycleOrderAndDeactivation) {
  Node* r = root();
  Node* a = child(r, "a", {}, {});
  auto* p = a->add<Probe>();
  // Adding to an active node runs awake and enable at once. start is held back until the next
  // frame, which also gives the first update.
  EXPECT_EQ(p->log, (std::vector<std::string>{"awake", "enable"}));
  frames(1);
  EXPECT_EQ(p->log.back(), "start");
  EXPECT_EQ(p->ticks, 1);
  // Only the parent is switched off, yet the child's component is disabled too and gets no update
  // in the two frames that follow.
  r->setActive(false);
  frames(2);
  EXPECT_EQ(p->ticks, 1);
  EXPECT_EQ(p->log.back(), "disable");
  r->setActive(true);
  EXPECT_EQ(p->log.back(), "enable");
  // destroy is logged, and the name stops being found, without a frame in between. p may still be
  // read here because no frame has ended since; after the next one it would dangle.
  world.destroy(a);
  EXPECT_EQ(p->log.back(), "destroy");
  EXPECT_EQ(world.findByName("a"), nullptr);
}

TEST_F(Core, RoutineWaitsBecomeWholeFrames) {
  auto* p = root()->add<Probe>();
  frames(1);  // frame 1
  p->startRoutine(p->steps());
  EXPECT_EQ(p->log.back(), "r0@1");  // runs at once up to the first wait
  frames(5);
  EXPECT_EQ(p->log.back(), "r1@6");  // 0.5 s = 5 frames
  frames(1);
  EXPECT_EQ(p->log.back(), "r2@7");  // a wait of 0 resumes on the next frame
  EXPECT_FALSE(p->hasRoutines());
}

TEST_F(Core, RoutineEndsWithItsOwnerEvenWhenItDestroysIt) {
  Node* r = root();
  Node* a = child(r, "a", {}, {});
  auto* p = a->add<Probe>();
  std::vector<std::string> seen;
  p->outside = &seen;
  // Started in frame 0, the routine resumes in frame 1 and destroys its node. Its last wait of 1 s
  // would be up in frame 11, well inside the 20 frames run below, so a wrong resume would show as
  // "never".
  p->startRoutine(p->suicide());
  frames(1);
  frames(20);  // the component is freed at the end of its frame; nothing resumes
  EXPECT_EQ(seen, (std::vector<std::string>{"after-destroy"}));
  EXPECT_EQ(world.findByName("a"), nullptr);
}

TEST_F(Core, DeactivationStopsRoutinesButNotDelayedCalls) {
  Node* r = root();
  Node* a = child(r, "a", {}, {});
  auto* p = a->add<Probe>();
  p->startRoutine(p->steps());
  p->invoke("Ping", 0.3);
  // The routine would have logged r1 in frame 5 and r2 in frame 6. The call due in frame 3 still
  // reaches the inactive component, and Ping@3 being the last entry shows nothing came after it.
  a->setActive(false);
  frames(10);
  EXPECT_EQ(std::count(p->log.begin(), p->log.end(), "r1@5"), 0);
  EXPECT_EQ(p->log.back(), "Ping@3");
}

TEST_F(Core, DelayedCallsByExactNameAndEachSchedulingRuns) {
  auto* p = root()->add<Probe>();
  // Due in frame 2. The one scheduled after frame 1 is due in frame 3 and does not replace it, so
  // both appear.
  p->invoke("Ping", 0.2);
  p->invoke("ping", 0.1);
  frames(1);
  p->invoke("Ping", 0.2);  // a second scheduling adds a second call
  frames(5);
  std::vector<std::string> calls;
  // Keeps only the delayed calls, by prefix, and leaves out the lifecycle entries in the same log.
  for (auto& l : p->log)
    if (l.rfind("Ping", 0) == 0 || l.rfind("ping", 0) == 0) calls.push_back(l);
  EXPECT_EQ(calls, (std::vector<std::string>{"ping@1", "Ping@2", "Ping@3"}));
}

TEST_F(Core, UnknownDelayedCallNameAborts) {
  auto* p = root()->add<Probe>();
  // No frame is run, so the name is checked when the call is scheduled and not when it falls due.
  // The death test runs the statement in a child process, which leaves this one alive.
  EXPECT_DEATH(p->invoke("PING", 1.0), "no operation \"PING\"");
}

TEST_F(Core, DelayedCallsDieWithTheScreen) {
  Node* r = root();
  auto* p = r->add<Probe>();
  // Due in frame 2, so the five frames below pass the moment it would have run.
  p->invoke("Ping", 0.2);
  world.destroy(r);
  frames(5);  // must not touch the freed component
  EXPECT_EQ(world.pendingCount(), 0u);
}

TEST_F(Core, MoveTweenArrivesAfterItsDuration) {
  Node* r = root();
  Node* a = child(r, "a", {}, {});
  frames(1);
  // The target is in world units although the node lives under a canvas-scaled parent. Half of the
  // 8 frames gives x = 2, and the tween is dropped from the count once it arrives.
  world.tweens().move(*a, {4, -2}, 0.8f, Ease::Linear);  // 8 frames
  frames(4);
  EXPECT_NEAR(a->worldPosition().x, 2.f, 1e-4);
  frames(4);
  EXPECT_NEAR(a->worldPosition().x, 4.f, 1e-4);
  EXPECT_NEAR(a->worldPosition().y, -2.f, 1e-4);
  EXPECT_EQ(world.tweens().count(), 0u);
}

TEST_F(Core, ScaleAtSpeedDerivesItsDurationFromTheDistance) {
  Node* a = child(root(), "a", {}, {});
  // From (1,1,1) to (1,1,0): distance 1 at speed 0.5 lasts 2 s = 20 frames.
  world.tweens().scaleAtSpeed(*a, {1, 1, 0}, 0.5f, Ease::Linear);
  frames(10);
  EXPECT_NEAR(a->localScale().z, 0.5f, 1e-4);
  frames(10);
  EXPECT_NEAR(a->localScale().z, 0.f, 1e-4);
}

TEST_F(Core, PingPongLoopsAndPauseResume) {
  Node* a = child(root(), "a", {}, {});
  world.tweens().scale(*a, {2, 2, 0}, 0.5f, Ease::Linear, Loop::PingPong);
  frames(5);  // 5 frames out
  EXPECT_NEAR(a->localScale().x, 2.f, 1e-4);
  frames(5);  // and back
  EXPECT_NEAR(a->localScale().x, 1.f, 1e-4);
  // Paused time must not count. Had the clock run on, the 8 frames from here would end three
  // frames into a return trip, at x = 1.4 instead of 2.
  world.tweens().pause(*a);
  frames(3);
  EXPECT_NEAR(a->localScale().x, 1.f, 1e-4);
  world.tweens().resume(*a);
  frames(5);
  EXPECT_NEAR(a->localScale().x, 2.f, 1e-4);
}

TEST_F(Core, APausedTweenIsNotRunningButIsStillThereToResume) {
  Node* a = child(root(), "a", {}, {});
  Node* b = child(root(), "b", {}, {});
  EXPECT_FALSE(world.tweens().has(*a));
  world.tweens().scale(*a, {2, 2, 0}, 0.5f, Ease::Linear, Loop::PingPong);
  // Lasts a single frame, so it is over before the checks, while the paused loop on a stays
  // registered.
  world.tweens().move(*b, {1, 0}, 0.1f, Ease::Linear);
  frames(1);
  world.tweens().pause(*a);
  EXPECT_FALSE(world.tweens().hasRunning(*a));
  EXPECT_TRUE(world.tweens().has(*a));
  frames(3);
  EXPECT_FALSE(world.tweens().has(*b)) << "a finished tween is gone";
  world.tweens().resume(*a);
  EXPECT_TRUE(world.tweens().hasRunning(*a));
  world.tweens().stop(*a);
  EXPECT_FALSE(world.tweens().has(*a)) << "a stopped one too";
}

TEST(Ease, CurvesStartAndEndInPlace) {
  // A tween must begin where the node is and end on its target whichever curve it uses. In
  // between, a curve such as OutBack may overshoot, so only the ends are compared.
  for (Ease e :
       {Ease::Linear, Ease::InBounce, Ease::OutBounce, Ease::InOutQuad, Ease::InCubic, Ease::OutBack}) {
    EXPECT_NEAR(ease(e, 0), 0.f, 1e-5);
    EXPECT_NEAR(ease(e, 1), 1.f, 1e-5);
  }
  EXPECT_LT(ease(Ease::InCubic, 0.5f), 0.5f);
}

// Clicks, presses and drags through the event system.
class Clicker : public ComponentOf<Clicker> {
 public:
  std::vector<std::string> got;
  // Off by default, so the Clicker on the screen stays out of drags; a test turns it on for the
  // node that is to be dragged.
  bool drags = false;
  // One handler serves every button, and the selected name tells which was clicked.
  void onbtn() { got.push_back("click:" + world().events().selectedName()); }
  void down() { got.push_back("down"); }
  void up() { got.push_back("up"); }
  bool handlesDrag() const override { return drags; }
  void onBeginDrag() override { got.push_back("begin"); }
  void onDrag() override { got.push_back("drag"); }
  void onEndDrag() override { got.push_back("end"); }
};
const Register<Clicker> regClicker("Clicker", {{"onbtn", &Clicker::onbtn},
                                               {"down", &Clicker::down},
                                               {"up", &Clicker::up}});

struct Input : Core {
  Node* screen;
  Clicker* ctl;
  void SetUp() override {
    screen = root();
    ctl = screen->add<Clicker>();
  }
  // The image is what the pointer hits and the Button turns the hit into a click, so both are
  // needed. The binding gives the target node, the component name and the registered method name.
  Node* button(const char* name, Vec2 pos) {
    Node* b = child(screen, name, pos, {100, 100});
    b->add<Image>();
    b->add<Button>()->clickHandlers.push_back({screen, "Clicker", "onbtn"});
    return b;
  }
};

TEST_F(Input, ClickNeedsPressAndReleaseOnTheSameButton) {
  button("playButton", {0, 0});
  button("skipButton", {300, 0});
  world.events().pointerDown({0, 0});
  // Still on the button, which reaches 50 units each way from its centre, so moving between press
  // and release does not spoil the click.
  world.events().pointerUp({10, 10});
  world.events().pointerDown({0, 0});
  world.events().pointerUp({300, 0});  // released over another button: no click
  frames(1);
  EXPECT_EQ(ctl->got, (std::vector<std::string>{"click:playButton"}));
}

TEST_F(Input, TopmostTargetWinsAndDisabledButtonsBubbleNothing) {
  Node* under = button("under", {0, 0});
  // Added after the other at the same place, which puts it on top.
  Node* over = button("over", {0, 0});
  world.events().pointerDown({0, 0});
  world.events().pointerUp({0, 0});
  frames(1);
  EXPECT_EQ(ctl->got.back(), "click:over");
  over->get<Button>()->setEnabled(false);
  ctl->got.clear();
  world.events().pointerDown({0, 0});
  world.events().pointerUp({0, 0});
  frames(1);
  EXPECT_TRUE(ctl->got.empty());  // the image still catches the ray
  // With neither image nor button enabled, the upper node no longer blocks the pointer and the one
  // beneath gets the click.
  over->get<Image>()->setEnabled(false);
  world.events().pointerDown({0, 0});
  world.events().pointerUp({0, 0});
  frames(1);
  EXPECT_EQ(ctl->got.back(), "click:under");
  (void)under;
}

TEST_F(Input, PressBubblesToAnAncestorAndReleaseGoesToThePressedNode) {
  Node* dough = child(screen, "dough", {0, 0}, {200, 200});
  auto* t = dough->add<PressTrigger>();
  t->onPress.push_back({screen, "Clicker", "down"});
  t->onRelease.push_back({screen, "Clicker", "up"});
  // Only the face has an image, so it takes the hit. It has no handler, and the press climbs to
  // the dough, which has a trigger but no image.
  Node* face = child(dough, "face", {0, 0}, {50, 50});
  face->add<Image>();
  world.events().pointerDown({0, 0});
  world.events().pointerUp({400, 300});  // far away: still released on the dough
  frames(1);
  EXPECT_EQ(ctl->got, (std::vector<std::string>{"down", "up"}));
}

TEST_F(Input, DragBeginsOnMovementAndEnds) {
  Node* tool = child(screen, "tool", {0, 0}, {100, 100});
  tool->add<Image>();
  auto* c = tool->add<Clicker>();
  c->drags = true;
  world.events().pointerDown({0, 0});
  frames(1);
  EXPECT_TRUE(c->got.empty());
  // The first move gives both "begin" and "drag", the second only "drag". The press alone, with a
  // frame run after it, gives nothing.
  world.events().pointerMove({20, 0});
  world.events().pointerMove({40, 0});
  world.events().pointerUp({40, 0});
  frames(1);
  EXPECT_EQ(c->got, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
}

TEST_F(Input, AButtonThatDestroysItsOwnScreenReturnsSafely) {
  Node* b = child(screen, "quit", {0, 0}, {100, 100});
  b->add<Image>();
  auto* p = screen->add<Probe>();
  // The handler destroys the screen that holds the button while its click is still being handled.
  // The second frame then runs with the nodes freed.
  b->add<Button>()->clickHandlers.push_back({screen, "Probe", "KillScreen"});
  world.events().pointerDown({0, 0});
  world.events().pointerUp({0, 0});
  frames(2);
  EXPECT_TRUE(world.roots().empty());
  (void)p;
}

TEST_F(Input, BackKeyWentDownOnlyInItsFrame) {
  // Set once and not repeated: the key stays held until it is released, but counts as going down
  // for one frame only.
  world.events().setBackKey(true);
  frames(1);
  EXPECT_TRUE(world.events().backWentDown());
  EXPECT_TRUE(world.events().backHeld());
  frames(1);
  EXPECT_FALSE(world.events().backWentDown());
  EXPECT_TRUE(world.events().backHeld());
  world.events().setBackKey(false);
  frames(1);
  EXPECT_FALSE(world.events().backHeld());
}

// A control that needs its start before it can answer (the mixer takes its
// body there). It notes whether each press found it started.
class Ready : public ComponentOf<Ready> {
 public:
  std::vector<std::string> got;
  bool ready = false;
  void start() override { ready = true; }
  // Lets the node take a press itself through onPointerDown. Press is the other way in, through a
  // binding on another node.
  bool handlesPress() const override { return true; }
  void onPointerDown() override { got.push_back(ready ? "press" : "press before start"); }
  void Press() { got.push_back(ready ? "bound" : "bound before start"); }
  void Show() { shows->setActive(true); }
  Node* shows = nullptr;
};
const Register<Ready> regReady("Ready", {{"Press", &Ready::Press}, {"Show", &Ready::Show}});

// Whenever a control is shown (between frames, by a delayed call after the
// update phase, by an earlier input of the same frame), a press in the next
// input finds it and what its bindings reach started.
TEST_F(Input, NothingTakesInputBeforeItsStart) {
  enum class ShownBy { BetweenFrames, DelayedCall, EarlierInput };
  for (ShownBy by : {ShownBy::BetweenFrames, ShownBy::DelayedCall, ShownBy::EarlierInput}) {
    SCOPED_TRACE(static_cast<int>(by));
    Node* panel = child(screen, "panel", {0, 0}, {1024, 768});
    // Switched off before its controls exist, so the frame run below cannot start them and each
    // case begins with them unstarted.
    panel->setActive(false);
    Node* control = child(panel, "control", {-200, 0}, {100, 100});
    control->add<Image>();
    auto* own = control->add<Ready>();
    Node* lever = child(panel, "lever", {200, 0}, {100, 100});
    lever->add<Image>();
    lever->add<PressTrigger>()->onPress.push_back({control, "Ready", "Press"});
    Node* opener = child(screen, "opener", {0, 300}, {100, 100});
    opener->add<Image>();
    auto* show = opener->add<Ready>();
    show->shows = panel;
    opener->add<Button>()->clickHandlers.push_back({opener, "Ready", "Show"});
    frames(1);
    if (by == ShownBy::BetweenFrames) panel->setActive(true);
    if (by == ShownBy::DelayedCall) {
      // 0.1 s is one frame, so the call comes within the next tick, and the assertion makes sure
      // it has shown the panel before the presses are sent.
      show->invoke("Show", 0.1);
      frames(1);
      ASSERT_TRUE(panel->activeSelf());
    }
    if (by == ShownBy::EarlierInput) {
      // This click and the presses below go into the same frame, leaving no whole frame between
      // showing the panel and pressing its controls.
      world.events().pointerDown({0, 300});
      world.events().pointerUp({0, 300});
    }
    world.events().pointerDown({-200, 0});
    world.events().pointerUp({-200, 0});
    // The lever is bound to the control, so the started state that matters is that of the bound
    // component, not of the node under the pointer.
    world.events().pointerDown({200, 0});
    world.events().pointerUp({200, 0});
    frames(1);
    EXPECT_EQ(own->got, (std::vector<std::string>{"press", "bound"}));
    // The screen is kept for the next round, so the panel and opener go, and a frame is run to
    // free them before new ones take the same names and places.
    world.destroy(panel);
    world.destroy(opener);
    frames(1);
  }
}

TEST_F(Core, LookupsFollowHierarchyOrderAndSkipInactive) {
  Node* r = root();
  Node* a = child(r, "piece", {}, {});
  a->setTag("onion");
  Node* b = child(r, "piece", {}, {});
  b->setTag("onion");
  EXPECT_EQ(world.findByName("piece"), a);
  // Both nodes share the name, so the last argument picks the match by position: 0 is the first
  // added, 1 the second.
  EXPECT_EQ(world.findByName("piece", false, 1), b);
  a->setActive(false);
  EXPECT_EQ(world.findByTag("onion", true), b);
}

}  // namespace
}  // namespace pz
