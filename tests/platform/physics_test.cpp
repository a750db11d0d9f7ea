/*
 * Runs a World frame by frame and checks what its physics reports: which contacts begin, where
 * bodies end up and when they sleep. Nodes come from add(), which gives them a ContactLog to note
 * the other node of a contact. A test moves a node or the pointer, calls frames() and then reads
 * the logs, since contacts are handed out inside world.tick(). Bodies are made there too, so tests
 * that need one to exist run a frame first. Tools held by the pointer go through world.events()
 * and FollowPointer, and the parametrised suites build on the same fixture.
 */
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/world.h"

namespace pz {
namespace {

// Notes every contact begin its node receives, and can act on it.
class ContactLog : public ComponentOf<ContactLog> {
 public:
  std::vector<std::string> touched;
  std::function<void(Node&)> then;
  void onContactBegin(Node& other) override {
    // The name is copied before `then` runs, as `then` may destroy this node or the other; the log
    // it sees already holds the contact that called it.
    touched.push_back(other.name());
    if (then) then(other);
  }
};
const Register<ContactLog> registerContactLog("PhysicsTestContactLog");

// A tool: follows the pointer while dragged, as the game's tools do.
class FollowPointer : public ComponentOf<FollowPointer> {
 public:
  bool handlesDrag() const override { return true; }
  // This is the same setWorldPosition call that moveTo makes, so the difference the tests expect
  // between a drag and a jump comes from the node being held, not from the call.
  void onDrag() override { node().setWorldPosition(world().events().pointerWorld()); }
};
const Register<FollowPointer> registerFollow("PhysicsTestFollowPointer");

// Bare is a collider with no RigidBody2D. PrintTo for PairCase indexes its names by these values,
// so the order must match there.
enum class Kind { Bare, Static, Kinematic, Dynamic };

// Pointer positions are given in canvas units, 76.8 to a world unit: world (3, 0) becomes canvas
// (230.4, 0).
Vec2 canvasOf(Vec2 world) { return world * kCanvasPerWorld; }

class PhysicsTest : public ::testing::Test {
 protected:
  // A node at world position `at` with a box collider of `size` world units.
  Node* add(const char* name, Vec2 at, Vec2 size, Kind kind, bool trigger = false, Node* parent = nullptr) {
    auto n = std::make_unique<Node>(name);
    n->setLocalPosition({at.x, at.y, 0});
    // Added before anything a test adds, so log() finds this one even on a node that gets a second
    // ContactLog.
    n->add<ContactLog>();
    if (kind != Kind::Bare) {
      auto* rb = n->add<RigidBody2D>();
      rb->bodyType = kind == Kind::Dynamic     ? BodyType::Dynamic
                     : kind == Kind::Kinematic ? BodyType::Kinematic
                                               : BodyType::Static;
      // Without gravity a body hangs where it was put, so what moves it is the test.
      rb->gravityScale = 0;
    }
    auto* col = n->add<BoxCollider2D>();
    col->size = size;
    col->isTrigger = trigger;
    if (parent) {
      // The position set above was meant for a root. Under a parent the same numbers would be
      // offset by it, so the place is set again in world terms: below a panel at (6, 0), a node
      // asked for at (6, 0) gets local x 0 and does not land at world x 12.
      Node* raw = parent->addChild(std::move(n));
      raw->setWorldPosition({at.x, at.y, 0});
      return raw;
    }
    // Ownership passes to the world; the returned pointer is good until the node is destroyed.
    return world.addRoot(std::move(n));
  }
  // Dynamic, because a pair without a dynamic body is not reported, and a trigger, so that it
  // touches food without pushing it.
  Node* tool(Vec2 at, Vec2 size = {0.5f, 0.5f}) { return add("tool", at, size, Kind::Dynamic, true); }
  Node* food(const char* name, Vec2 at, Vec2 size = {1, 1}) { return add(name, at, size, Kind::Bare); }

  // A tick advances physics by 1/60 s, which the falling tests count on: 30 frames are half a
  // second.
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.tick();
  }
  // The reference points into the node's component and must not be used once the node is gone.
  static std::vector<std::string>& log(Node* n) { return n->get<ContactLog>()->touched; }
  static void moveTo(Node* n, Vec2 p) { n->setWorldPosition({p.x, p.y, n->worldPosition().z}); }

  // Declared before `world`, which is built from it; members are destroyed in reverse order, so
  // the world goes first.
  Services services;
  World world{services};
};

TEST_F(PhysicsTest, ToolMovedOntoFoodBeginsOneContactForBothAfterTheStep) {
  Node* onion = food("onion", {0, 0});
  auto* quiet = onion->add<ContactLog>();
  quiet->setEnabled(false);
  Node* knife = tool({4, 0});
  frames(2);
  EXPECT_TRUE(log(knife).empty());

  // The half widths are 0.25 and 0.5, so tool and onion overlap while their centres are less than
  // 0.75 apart on both axes: 0.2 touches, 4 does not.
  moveTo(knife, {0.2f, 0});
  frames(1);
  EXPECT_EQ(log(knife), std::vector<std::string>{"onion"});
  EXPECT_EQ(log(onion), std::vector<std::string>{"tool"});
  EXPECT_TRUE(quiet->touched.empty()) << "a disabled component hears nothing";

  moveTo(knife, {-0.2f, 0.1f});
  frames(30);
  EXPECT_EQ(log(knife).size(), 1u) << "staying in contact begins nothing new";

  // The frame spent apart is needed: without it the old contact would not end, and coming back
  // would begin nothing.
  moveTo(knife, {4, 0});
  frames(1);
  moveTo(knife, {0, 0});
  frames(1);
  EXPECT_EQ(log(knife).size(), 2u);
  EXPECT_EQ(log(onion).size(), 2u);
}

struct PairCase {
  Kind a;
  bool aTrigger;
  Kind b;
  bool touches;
};
// Googletest finds PrintTo by the argument's type and uses it to show the case in failure
// messages.
void PrintTo(const PairCase& c, std::ostream* os) {
  const char* kinds[] = {"bare", "static", "kinematic", "dynamic"};
  *os << kinds[static_cast<int>(c.a)] << (c.aTrigger ? " trigger" : "") << " with "
      << kinds[static_cast<int>(c.b)];
}

class PhysicsPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// Box2D only reports a pair in which at least one body is dynamic.
TEST_P(PhysicsPairTest, WhoTouchesWhom) {
  auto c = GetParam();
  Node* a = add("a", {5, 0}, {0.5f, 0.5f}, c.a, c.aTrigger);
  Node* b = add("b", {0, 0}, {1, 1}, c.b);
  // One frame apart lets both bodies be made clear of each other, so that a contact can come from
  // the move alone.
  frames(1);
  moveTo(a, {0, 0});
  frames(2);
  EXPECT_EQ(log(a).size(), c.touches ? 1u : 0u);
  EXPECT_EQ(log(b).size(), c.touches ? 1u : 0u);
  EXPECT_TRUE(world.physics().overlapping(*a, *b)) << "overlap is geometry, whatever the bodies";
}

// A dynamic `a` touches whatever `b` is, as a trigger or solid. The last three cases have no
// dynamic body on either side and expect no contact, although the boxes overlap.
INSTANTIATE_TEST_SUITE_P(Bodies, PhysicsPairTest,
                         ::testing::Values(PairCase{Kind::Dynamic, true, Kind::Bare, true},
                                           PairCase{Kind::Dynamic, true, Kind::Static, true},
                                           PairCase{Kind::Dynamic, true, Kind::Dynamic, true},
                                           PairCase{Kind::Dynamic, true, Kind::Kinematic, true},
                                           PairCase{Kind::Dynamic, false, Kind::Bare, true},
                                           PairCase{Kind::Kinematic, true, Kind::Bare, false},
                                           PairCase{Kind::Kinematic, true, Kind::Kinematic, false},
                                           PairCase{Kind::Static, true, Kind::Bare, false}));

TEST_F(PhysicsTest, SleepingToolStillTouchesWhenMoved) {
  Node* dough = food("dough", {0, 0});
  Node* pin = tool({4, 0});
  // 120 frames are 2 s, and Box2D by default lets a body sleep after half a second at rest. It
  // updates no contact in which neither body is awake, so the move itself has to wake the pin.
  frames(120);
  ASSERT_FALSE(pin->get<RigidBody2D>()->bodyAwake()) << "the trap needs a sleeping body";
  moveTo(pin, {0, 0});
  frames(1);
  EXPECT_EQ(log(pin), std::vector<std::string>{"dough"});
  EXPECT_EQ(log(dough).size(), 1u);
}

// Here the tool stays put and asleep, and what changes is a food without a rigid body. That change
// has to wake the knife, or the new overlap would go unseen.
TEST_F(PhysicsTest, FoodMovedOrEnabledUnderASleepingToolIsTouched) {
  Node* knife = tool({0, 0});
  Node* olive = food("olive", {4, 0});
  Node* slice = food("slice", {0.1f, 0});
  slice->get<BoxCollider2D>()->setEnabled(false);
  frames(120);
  ASSERT_FALSE(knife->get<RigidBody2D>()->bodyAwake());

  moveTo(olive, {0, 0.1f});
  frames(1);
  EXPECT_EQ(log(knife), std::vector<std::string>{"olive"});

  // The knife falls asleep again while it touches the olive, so waking it for the slice must not
  // begin the olive a second time.
  frames(120);
  ASSERT_FALSE(knife->get<RigidBody2D>()->bodyAwake());
  slice->get<BoxCollider2D>()->setEnabled(true);
  frames(1);
  EXPECT_EQ(log(knife), (std::vector<std::string>{"olive", "slice"}));
}

TEST_F(PhysicsTest, FoodCarriedInByItsPanelIsTouchedWhereItShows) {
  auto holder = std::make_unique<Node>("panel2");
  holder->setLocalPosition({6, 0, 0});
  Node* panel = world.addRoot(std::move(holder));
  Node* bowl = add("bowl", {6, 0}, {1, 1}, Kind::Bare, false, panel);
  Node* sieve = tool({0, 0});
  frames(120);
  // Steps of 0.6 bring the bowl from x 6 to 0. It overlaps the sieve once it is less than 0.75
  // away, at i = 9 (x 0.6), and still does at i = 10, which must add no second contact. The bowl's
  // own local position never changes, so its collider has to follow the panel.
  for (int i = 1; i <= 10; ++i) {  // slides in, as a move tween does
    panel->setLocalPosition({6 - 0.6f * static_cast<float>(i), 0, 0});
    frames(1);
  }
  EXPECT_EQ(log(sieve), std::vector<std::string>{"bowl"});
  EXPECT_EQ(log(bowl).size(), 1u);
}

TEST_F(PhysicsTest, DraggedToolStaysAwakeWhileHeldStill) {
  Node* knife = tool({0, 0});
  // The Image with its sizeDelta gives the pointer a rectangle to hit, the same size as the
  // collider.
  knife->add<Image>();
  knife->add<FollowPointer>();
  knife->sizeDelta = {0.5f, 0.5f};
  world.events().pointerDown(canvasOf({0, 0}));
  frames(1);
  world.events().pointerMove(canvasOf({0.1f, 0}));
  // 2.5 s without motion, longer than the 120 frames that put an untouched tool to sleep.
  frames(150);
  ASSERT_EQ(world.events().dragging(), knife);
  EXPECT_TRUE(knife->get<RigidBody2D>()->bodyAwake());
}

enum class Move { Drag, MovePosition, Jump };
struct SweepCase {
  const char* name;
  Move how;
  int contacts;
};
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class PhysicsSweepTest : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {};

// A collider 0.1 wide crossed in one frame: a drag or a physics move is
// swept and touches it; a plain jump (a tool put back at rest) does not.
TEST_P(PhysicsSweepTest, FastMoveAcrossThinFood) {
  // The skin covers x -0.05 to 0.05, and the knife, 0.2 wide, goes from -3 to 3. Neither its start
  // nor its end overlaps, so a contact can come only from the path between.
  Node* skin = food("skin", {0, 0}, {0.1f, 2});
  Node* knife = tool({-3, 0}, {0.2f, 0.2f});
  knife->add<Image>();
  knife->add<FollowPointer>();
  knife->sizeDelta = {0.2f, 0.2f};
  frames(1);
  switch (GetParam().how) {
    case Move::Drag:
      world.events().pointerDown(canvasOf({-3, 0}));
      // The press gets a frame of its own, so the knife is held before the pointer moves.
      frames(1);
      world.events().pointerMove(canvasOf({3, 0}));
      break;
    case Move::MovePosition:
      knife->get<RigidBody2D>()->movePosition({3, 0});
      break;
    case Move::Jump:
      moveTo(knife, {3, 0});
      break;
  }
  frames(1);
  // A sweep finds the contact but must not stop the tool there: the three kinds of move all end at
  // x 3.
  EXPECT_NEAR(knife->worldPosition().x, 3, 1e-4);
  EXPECT_EQ(static_cast<int>(log(knife).size()), GetParam().contacts);
  EXPECT_EQ(static_cast<int>(log(skin).size()), GetParam().contacts);
}

INSTANTIATE_TEST_SUITE_P(Moves, PhysicsSweepTest,
                         ::testing::Values(SweepCase{"drag", Move::Drag, 1},
                                           SweepCase{"movePosition", Move::MovePosition, 1},
                                           SweepCase{"jump", Move::Jump, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, HeavyBodyFallsAndItsNodeFollows) {
  auto holder = std::make_unique<Node>("panel");
  holder->setLocalPosition({2, 1, 0});
  Node* panel = world.addRoot(std::move(holder));
  Node* piece = add("piece", {2, 3}, {0.5f, 0.5f}, Kind::Dynamic, false, panel);
  // Local (0, 2) under the panel at (2, 1) is the same world place, (2, 3). What changes is z, now
  // 3, which the physics has to leave alone.
  piece->setLocalPosition({0, 2, 3});
  frames(30);
  EXPECT_FLOAT_EQ(piece->worldPosition().y, 3) << "gravity scale 0 holds it";

  piece->get<RigidBody2D>()->setGravityScale(10);
  frames(30);
  // Semi-implicit Euler: after n steps of h the body has fallen g h^2 n(n+1)/2.
  float h = 1.f / 60, fallen = 98.1f * h * h * 30 * 31 / 2;
  // The fall is 98.1 / 3600 * 465 = 12.67, so y ends near -9.67. The smooth formula g t^2 / 2
  // would give 12.26, further off than the 0.05 allowed, so this pins both the step length and one
  // step a frame.
  EXPECT_NEAR(piece->worldPosition().y, 3 - fallen, 0.05f);
  EXPECT_NEAR(piece->worldPosition().x, 2, 1e-4);
  EXPECT_FLOAT_EQ(piece->worldPosition().z, 3) << "z is the node's own";
  // Half a second at 98.1 gives about 49 downwards.
  EXPECT_LT(piece->get<RigidBody2D>()->velocity().y, -40);

  // At that speed the next 30 frames would carry the piece far down, so freezing has to clear the
  // velocity and hold the position at once.
  piece->get<RigidBody2D>()->freezeAll();
  float y = piece->worldPosition().y;
  frames(30);
  EXPECT_FLOAT_EQ(piece->worldPosition().y, y);
  EXPECT_EQ(piece->get<RigidBody2D>()->velocity(), (Vec2{0, 0}));
}

// A box dropped with its corner over a ledge tips over only when its
// rotation is free, and the node shows the turn.
TEST_F(PhysicsTest, FreeBodyTurnsItsNode) {
  for (bool freeze : {true, false}) {
    Node* ledge = add("ledge", {0, 0}, {1, 0.2f}, Kind::Bare);
    // The ledge ends at x 0.5 with its top at y 0.1. The box covers x 0.35 to 0.75, so its centre
    // is 0.05 past the edge and it tips if it can turn. If it cannot, it rests with its centre at
    // 0.1 + 0.2 = 0.3.
    Node* box = add("box", {0.55f, 0.5f}, {0.4f, 0.4f}, Kind::Dynamic);
    auto* rb = box->get<RigidBody2D>();
    // Plain fields will do here because the first frame has yet to make the body; on a live body
    // the tests call setGravityScale.
    rb->gravityScale = 1;
    rb->freezeRotation = freeze;
    frames(60);
    if (freeze) EXPECT_FLOAT_EQ(box->localEuler().z, 0);
    else EXPECT_LT(box->localEuler().z, -10) << "turns clockwise off the right edge";
    if (freeze) EXPECT_NEAR(box->worldPosition().y, 0.3f, 0.03f) << "rests on the ledge";
    else EXPECT_LT(box->worldPosition().y, 0) << "tipped off the ledge";
    // The second pass uses the same places, so the first pair must be gone; the frame lets the
    // destruction finish.
    world.destroy(ledge);
    world.destroy(box);
    frames(1);
  }
}

TEST_F(PhysicsTest, SleepingBodyFallsWhenItsGravityIsSet) {
  Node* olive = add("olive", {0, 0}, {0.3f, 0.3f}, Kind::Dynamic);
  frames(120);
  ASSERT_FALSE(olive->get<RigidBody2D>()->bodyAwake());
  // A sleeping body is not simulated, so the setter has to wake it. Ten frames of falling make
  // 9.81 / 3600 * 55 = 0.15, past the 0.1 asked for.
  olive->get<RigidBody2D>()->setGravityScale(1);
  frames(10);
  EXPECT_LT(olive->worldPosition().y, -0.1f);
}

TEST_F(PhysicsTest, BodyWhoseColliderIsOffStillFalls) {
  // A cut piece turns its collider off and drops away.
  Node* olive = add("olive", {0, 0}, {0.3f, 0.3f}, Kind::Dynamic);
  frames(120);
  // A node with a RigidBody2D keeps its body when its collider goes off. A bare food does not:
  // DisabledColliderOrInactiveNodeTouchesNothing counts one body fewer.
  olive->get<BoxCollider2D>()->setEnabled(false);
  olive->get<RigidBody2D>()->setGravityScale(1);
  frames(10);
  EXPECT_LT(olive->worldPosition().y, -0.1f);
}

struct FreezeCase {
  bool x, y;
};
void PrintTo(const FreezeCase& c, std::ostream* os) {
  *os << "frozen" << (c.x ? " x" : "") << (c.y ? " y" : "");
}
class PhysicsFreezeTest : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(PhysicsFreezeTest, FrozenAxisStaysPut) {
  Node* n = add("piece", {0, 0}, {0.3f, 0.3f}, Kind::Dynamic);
  auto* rb = n->get<RigidBody2D>();
  rb->gravityScale = 1;
  rb->freezeX = GetParam().x;
  rb->freezeY = GetParam().y;
  // Half a second at 2 a second makes 1 along a free x. Along a free y gravity takes off about
  // 1.27 and leaves -0.27; the bound of 0.9 tells that from the 1 that motion without gravity
  // would give.
  rb->setVelocity({2, 2});
  frames(30);
  Vec3 p = n->worldPosition();
  if (GetParam().x) EXPECT_FLOAT_EQ(p.x, 0);
  else EXPECT_NEAR(p.x, 1, 0.05f);
  if (GetParam().y) EXPECT_FLOAT_EQ(p.y, 0);
  else EXPECT_LT(p.y, 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Axes, PhysicsFreezeTest,
                         ::testing::Values(FreezeCase{true, false}, FreezeCase{false, true},
                                           FreezeCase{true, true}));

TEST_F(PhysicsTest, VelocityAndMoveFromTheGame) {
  Node* bar = add("bar", {0, 0}, {0.5f, 0.5f}, Kind::Dynamic);
  auto* rb = bar->get<RigidBody2D>();
  // The component has to hand this velocity back at once, and pass it on when the first frame
  // makes the body. 60 frames at 1.5 a second then move the bar 1.5 up.
  rb->setVelocity({0, 1.5f});  // before the body exists
  EXPECT_EQ(rb->velocity(), (Vec2{0, 1.5f}));
  frames(60);
  EXPECT_NEAR(bar->worldPosition().y, 1.5f, 0.03f);
  EXPECT_EQ(rb->velocity(), (Vec2{0, 1.5f}));

  // Cleared first, so that the old velocity adds nothing to the move, which must arrive within one
  // frame.
  rb->setVelocity({0, 0});
  rb->movePosition({1, 2});
  frames(1);
  EXPECT_NEAR(bar->worldPosition().x, 1, 1e-4);
  EXPECT_NEAR(bar->worldPosition().y, 2, 1e-4);
}

TEST_F(PhysicsTest, DestroyingANodeInsideAHandlerIsSafe) {
  // The two foods overlap each other, but neither is dynamic, so they begin no contact between
  // them. At x 0 the knife overlaps both.
  Node* a = food("a", {-0.3f, 0});
  Node* b = food("b", {0.3f, 0});
  Node* knife = tool({4, 0});
  // The knife lands on both foods and destroys itself at its first contact:
  // its pair with the other food is still pending and must be skipped.
  std::vector<std::string> knifeSaw;  // the knife's memory goes at the end of the frame
  knife->get<ContactLog>()->then = [&](Node&) {
    knifeSaw = log(knife);
    world.destroy(knife);
  };
  frames(1);
  size_t bodies = world.physics().bodyCount();
  moveTo(knife, {0, 0});
  frames(1);
  ASSERT_EQ(knifeSaw.size(), 1u);
  // Which pair is handled first is not fixed, so the test reads it from the knife's log.
  Node* other = knifeSaw[0] == "a" ? b : a;
  EXPECT_TRUE(log(other).empty());
  EXPECT_EQ(world.physics().bodyCount(), bodies - 1);
  // More frames, to show that nothing later reaches for the destroyed knife.
  frames(5);
}

TEST_F(PhysicsTest, HandlerDestroyingItsOwnNodeStopsItsOtherCalls) {
  Node* cheese = food("cheese", {0, 0});
  auto* second = cheese->add<ContactLog>();
  Node* grater = tool({4, 0});
  int firstCalls = 0, secondCalls = 0;
  cheese->get<ContactLog>()->then = [&](Node&) {
    ++firstCalls;
    world.destroy(cheese);
  };
  second->then = [&](Node&) { ++secondCalls; };
  frames(1);
  moveTo(grater, {0, 0});
  frames(1);
  // The first handler destroys the cheese, so the node has to be checked again before its next
  // component is called.
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  // The grater may be told before the cheese is destroyed, or not at all; either order is
  // accepted.
  EXPECT_LE(log(grater).size(), 1u);
  frames(5);
}

TEST_F(PhysicsTest, DisabledColliderOrInactiveNodeTouchesNothing) {
  Node* head = food("head", {0, 0});
  Node* knife = tool({4, 0});
  frames(1);
  size_t bodies = world.physics().bodyCount();

  head->get<BoxCollider2D>()->setEnabled(false);
  moveTo(knife, {0, 0});
  frames(3);
  EXPECT_TRUE(log(knife).empty());
  EXPECT_FALSE(world.physics().overlapping(*knife, *head));
  EXPECT_EQ(world.physics().bodyCount(), bodies - 1);

  head->get<BoxCollider2D>()->setEnabled(true);
  frames(1);
  EXPECT_EQ(log(knife).size(), 1u) << "enabled under the tool: a new contact";

  // An inactive node has no body, so going out and back in begins nothing. Becoming active over
  // the head then counts as a new contact, the knife's second.
  knife->setActive(false);
  frames(1);
  EXPECT_EQ(world.physics().bodyCount(), bodies - 1);
  moveTo(knife, {4, 0});
  frames(1);
  moveTo(knife, {0, 0});
  frames(1);
  EXPECT_EQ(log(knife).size(), 1u);
  knife->setActive(true);
  frames(1);
  EXPECT_EQ(log(knife).size(), 2u);
}

TEST_F(PhysicsTest, TurningOrScalingAToolOnFoodBeginsNothingNew) {
  Node* dough = food("dough", {0, 0});
  Node* pin = tool({0, 0});
  frames(1);
  ASSERT_EQ(log(pin).size(), 1u);
  // The dough is 1 wide and the pin 0.5 about the same centre, so they overlap at each of these
  // angles and scales. If a changed shape makes Box2D start the pair afresh, that second begin
  // must not reach the nodes.
  pin->setLocalEuler({0, 0, -53});
  frames(1);
  pin->setLocalScale({1.34964f, 1.34964f, 1});
  frames(1);
  pin->setLocalEuler({15, -176, 38});
  frames(1);
  EXPECT_EQ(log(pin).size(), 1u);
  EXPECT_EQ(log(dough).size(), 1u);
}

TEST_F(PhysicsTest, ToolGrownOrTurnedOntoFoodTouchesIt) {
  Node* dough = food("dough", {0, 0});
  Node* pin = tool({0.95f, 0});  // its near edge 0.2 from the dough
  frames(1);
  ASSERT_TRUE(log(pin).empty());
  // The half width grows from 0.25 to 0.5 and moves the near edge from x 0.7 to 0.45, inside the
  // dough's edge at 0.5.
  pin->setLocalScale({2, 2, 1});
  frames(1);
  EXPECT_EQ(log(pin).size(), 1u);

  Node* knife = add("knife", {0, 0.9f}, {0.1f, 1}, Kind::Dynamic, true);  // lying across, above
  knife->setLocalEuler({0, 0, 90});
  frames(1);
  ASSERT_TRUE(log(knife).empty());
  // Lying down, the knife covers y 0.85 to 0.95, clear of the dough's top at 0.5; upright it
  // covers 0.4 to 1.4.
  knife->setLocalEuler({0, 0, 0});  // stands up into the dough
  frames(1);
  EXPECT_EQ(log(knife), std::vector<std::string>{"dough"});
  EXPECT_EQ(log(dough).size(), 2u);
}

struct OverlapCase {
  const char* name;
  float x;      // the tool's canvas x; the food is 76.8 wide at 0
  float angle;  // the tool's z rotation
  float scale;  // the tool's scale
  bool overlaps;
};
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }
class PhysicsOverlapTest : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {};

// Colliders are sized in the node's own units: under a canvas 76.8 of them
// make one world unit.
TEST_P(PhysicsOverlapTest, CanvasColliders) {
  auto c = GetParam();
  auto root = std::make_unique<Node>("LEVEL2");
  // A root scaled by 1 / 76.8 acts as the canvas, so the onion's 76.8 units make one world unit.
  root->setLocalScale({1 / kCanvasPerWorld, 1 / kCanvasPerWorld, 1});
  Node* canvas = world.addRoot(std::move(root));
  Node* onion = add("onion", {0, 0}, {76.8f, 76.8f}, Kind::Bare, false, canvas);
  Node* knife = add("knife", {0, 0}, {38.4f, 38.4f}, Kind::Dynamic, true, canvas);
  knife->setLocalPosition({c.x, 0, 0});
  knife->setLocalEuler({0, 0, c.angle});
  knife->setLocalScale({c.scale, c.scale, 1});
  // Asked before the first frame, so overlapping() has to work from the nodes as they now stand,
  // with no step run.
  EXPECT_EQ(world.physics().overlapping(*knife, *onion), c.overlaps);
  frames(1);
  EXPECT_EQ(log(knife).size(), c.overlaps ? 1u : 0u) << "contacts agree with overlapping()";
}

// Half widths of 38.4 and 19.2 meet at x 57.6: 55 overlaps, 62 does not. Turned by 45 degrees the
// knife's corner reaches 27.15, so the limit moves to 65.55, between 62 and 70; grown by 1.5 it is
// 67.2. At scale 0 the knife is a point, inside the onion at 0 and outside it at 60.
INSTANTIATE_TEST_SUITE_P(Placements, PhysicsOverlapTest,
                         ::testing::Values(OverlapCase{"inside", 0, 0, 1, true},
                                           OverlapCase{"edgesOverlap", 55, 0, 1, true},
                                           OverlapCase{"gap", 62, 0, 1, false},
                                           OverlapCase{"turnedCornerReaches", 62, 45, 1, true},
                                           OverlapCase{"turnedCornerShort", 70, 45, 1, false},
                                           OverlapCase{"grownReaches", 62, 0, 1.5f, true},
                                           OverlapCase{"shrunkToNothing", 0, 0, 0, true},
                                           OverlapCase{"shrunkAway", 60, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ContactBeginsOnTheFrameOverlapStarts) {
  Node* cheese = food("cheese", {0, 0});
  Node* grater = tool({-0.95f, 0});
  frames(1);
  // Steps of 0.01 close a gap of 0.2, so the overlap starts after about 20 of them. Asking
  // overlapping() before and after each move finds the exact step, which rounding could shift by
  // one.
  for (int i = 0; i < 40; ++i) {
    bool before = world.physics().overlapping(*grater, *cheese);
    moveTo(grater, {-0.95f + 0.01f * static_cast<float>(i), 0});
    bool now = world.physics().overlapping(*grater, *cheese);
    size_t seen = log(grater).size();
    frames(1);
    EXPECT_EQ(log(grater).size() - seen, (!before && now) ? 1u : 0u) << "step " << i;
  }
  EXPECT_EQ(log(grater).size(), 1u);
}

// Rubbing: a held tool whose collider has a stroke length, moved along a
// path of waypoints (world units, small steps a frame) over a grater 2 x 3.
struct RubCase {
  const char* name;
  float stroke;  // of the tool's collider
  bool held;     // dragged by the pointer, or moved by the game
  // The tool is made at the first waypoint, so a path must not be empty.
  std::vector<Vec2> path;
  int contacts;
};
void PrintTo(const RubCase& c, std::ostream* os) { *os << c.name; }

// From the left onto the grater's middle, then between y = +a and -a, n turns.
std::vector<Vec2> upAndDown(float a, int n, Vec2 centre = {0, 0}) {
  std::vector<Vec2> p{{-3, 0}, centre};
  // With a = 0.5 and n = 3 the points are (0, 0.5), (0.05, -0.5), (0.1, 0.5): the first leg is
  // about a long and the later ones about 2a.
  for (int i = 0; i < n; ++i) p.push_back({centre.x + 0.05f * float(i % 3), centre.y + (i % 2 ? -a : a)});
  return p;
}
// From the left onto the middle, then n turns round a circle of radius r.
std::vector<Vec2> circles(float r, int n) {
  std::vector<Vec2> p{{-3, 0}, {0, 0}, {r, 0}};
  // 24 points a turn, 15 degrees apart; i starts at 1 because (r, 0) is already in the path. What
  // the tool travels across is the diameter: 1.2 for r = 0.6 is more than a stroke of 0.5, while
  // 0.2 for r = 0.1 is less.
  for (int i = 1; i <= n * 24; ++i) {
    float a = 6.2831853f * float(i) / 24.f;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}
std::vector<Vec2> inAndOut(int n) {
  std::vector<Vec2> p{{-3, 0}};
  // At x -3 the cheese, 1 wide, is well clear of the grater's edge at -1, so each return is an
  // arrival of its own.
  for (int i = 0; i < n; ++i) p.insert(p.end(), {{0, 0}, {-3, 0}});
  return p;
}

class PhysicsRubTest : public PhysicsTest, public ::testing::WithParamInterface<RubCase> {};

TEST_P(PhysicsRubTest, ContactsOfAStroke) {
  const RubCase& c = GetParam();
  Node* grater = food("grater", {0, 0}, {2, 3});
  Node* cheese = tool(c.path[0], {1, 0.8f});
  cheese->get<BoxCollider2D>()->stroke = c.stroke;
  cheese->add<Image>();
  cheese->add<FollowPointer>();
  cheese->sizeDelta = {1, 0.8f};
  frames(1);
  if (c.held) {
    world.events().pointerDown(canvasOf(c.path[0]));
    frames(1);
  }
  Vec2 at = c.path[0];
  for (size_t i = 1; i < c.path.size(); ++i) {
    Vec2 to = c.path[i];
    // A leg is cut into steps of at most 0.05 a frame, 60 for a leg of 3. The max keeps a leg of
    // no length from dividing by zero.
    int steps = std::max(1, static_cast<int>(std::ceil((to - at).length() / 0.05f)));
    for (int k = 1; k <= steps; ++k) {
      Vec2 p = at + (to - at) * (float(k) / float(steps));
      // Held, the cheese follows the pointer through FollowPointer. Otherwise moveTo takes it
      // along the same path, which must not count as rubbing.
      if (c.held) world.events().pointerMove(canvasOf(p));
      else moveTo(cheese, p);
      frames(1);
    }
    at = to;
  }
  if (c.held) world.events().pointerUp(canvasOf(at));
  frames(2);
  EXPECT_EQ(static_cast<int>(log(cheese).size()), c.contacts);
  EXPECT_EQ(log(grater).size(), log(cheese).size()) << "both sides hear each begin";
}

// Twelve turns: the first ends the move onto the grater, each other counts.
INSTANTIATE_TEST_SUITE_P(
    Strokes, PhysicsRubTest,
    ::testing::Values(
        RubCase{"passes_of_a_third_count_one_each", 0.5f, true, upAndDown(0.5f, 12), 11},
        RubCase{"passes_near_the_edge_count_too", 0.5f, true, upAndDown(0.5f, 12, {0.4f, 0.5f}), 11},
        RubCase{"passes_shorter_than_the_stroke_count_nothing", 0.5f, true, upAndDown(0.15f, 12), 1},
        RubCase{"a_wobble_counts_nothing", 0.5f, true, upAndDown(0.05f, 40), 1},
        RubCase{"without_a_stroke_only_arriving_counts", 0, true, upAndDown(0.5f, 12), 1},
        RubCase{"moved_by_the_game_not_by_a_hand", 0.5f, false, upAndDown(0.5f, 12), 1},
        RubCase{"on_and_off_again_counts_each_arrival_once", 0.5f, true, inAndOut(6), 6},
        RubCase{"circling_counts_each_half_turn", 0.5f, true, circles(0.6f, 4), 8},
        RubCase{"circling_within_half_a_stroke_counts_nothing", 0.5f, true, circles(0.1f, 4), 1},
        RubCase{"on_and_off_without_a_stroke", 0, true, inAndOut(6), 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RubbingAToolScaledUpNeedsLongerStrokes) {
  Node* grater = food("grater", {0, 0}, {2, 3});
  Node* cheese = tool({-3, 0}, {0.5f, 0.4f});
  cheese->setLocalScale({2, 2, 1});
  cheese->get<BoxCollider2D>()->stroke = 0.5f;  // 1 world unit at this scale
  cheese->add<Image>();
  cheese->add<FollowPointer>();
  cheese->sizeDelta = {0.5f, 0.4f};
  frames(1);
  world.events().pointerDown(canvasOf({-3, 0}));
  frames(1);
  auto strokeTo = [&](Vec2 from, Vec2 to) {
    for (int k = 1; k <= 20; ++k) {
      world.events().pointerMove(canvasOf(from + (to - from) * (float(k) / 20.f)));
      frames(1);
    }
  };
  strokeTo({-3, 0}, {0, 0});
  Vec2 at{0, 0};
  for (int i = 0; i < 6; ++i) {  // strokes of 0.8: too short at this scale
    Vec2 to{0, i % 2 ? -0.4f : 0.4f};
    strokeTo(at, to);
    at = to;
  }
  // The one contact is the arrival. Strokes of 0.8 would pass a plain 0.5, so this shows that the
  // node's scale is applied to the stroke length.
  EXPECT_EQ(log(cheese).size(), 1u);
  for (int i = 0; i < 6; ++i) {  // strokes of 1.2 count
    Vec2 to{0, i % 2 ? -0.6f : 0.6f};
    strokeTo(at, to);
    at = to;
  }
  // The first longer stroke runs from y -0.4 to 0.6, exactly the 1 unit needed, and the arrival is
  // counted in too, so the total is held to a range.
  EXPECT_GE(log(cheese).size(), 5u);
  EXPECT_LE(log(cheese).size(), 6u);
  EXPECT_EQ(log(grater).size(), log(cheese).size());
}

// What appears under a rubbing tool (the tool shown again over the food, the
// next piece's collider switched on under it) was not stroked: it begins
// nothing, and the next stroke counts. A tool without a stroke length keeps
// the plain rule: any new overlap begins.
TEST_F(PhysicsTest, WhatAppearsUnderARubbingToolBeginsOnlyAtItsNextStroke) {
  for (float stroke : {0.5f, 0.f}) {
    SCOPED_TRACE(stroke);
    Node* slice = food("slice", {0, 0}, {1, 2});
    slice->get<BoxCollider2D>()->setEnabled(false);
    Node* knife = tool({0, 0}, {0.3f, 1});
    knife->get<BoxCollider2D>()->stroke = stroke;
    knife->add<Image>();
    knife->add<FollowPointer>();
    knife->sizeDelta = {0.3f, 1};
    frames(1);
    world.events().pointerDown(canvasOf({0, 0}));
    frames(1);
    // A move far shorter than the stroke length, enough to have the knife dragged before the slice
    // appears.
    world.events().pointerMove(canvasOf({0, 0.02f}));  // held and dragged
    frames(1);
    slice->get<BoxCollider2D>()->setEnabled(true);
    frames(2);
    EXPECT_EQ(log(slice).size(), stroke > 0 ? 0u : 1u) << "switched on under the knife";
    // The knife goes up, down and up again, 0.6 either way, which makes two turns. Being 1 high it
    // never leaves the slice, which is 2 high, so a tool without a stroke length adds nothing to
    // its one contact.
    for (int i = 0; i < 3; ++i)
      for (int k = 1; k <= 10; ++k) {
        world.events().pointerMove(canvasOf({0, (i % 2 ? -0.06f : 0.06f) * float(k)}));
        frames(1);
      }
    EXPECT_EQ(log(slice).size(), stroke > 0 ? 2u : 1u) << "two turns, two contacts";
    world.events().pointerUp(canvasOf({0, 0}));
    frames(1);
    // The knife has been let go by now. Showing it again makes a fresh overlap, which begins a
    // contact for the plain tool and still none for the one with a stroke length.
    knife->setActive(false);
    frames(1);
    size_t before = log(slice).size();
    knife->setActive(true);
    frames(2);
    EXPECT_EQ(log(slice).size() - before, stroke > 0 ? 0u : 1u) << "shown again over the slice";
    world.destroy(knife);
    world.destroy(slice);
    frames(1);
  }
}

TEST_F(PhysicsTest, RubbingToolDestroyedOnTheFoodIsForgotten) {
  Node* grater = food("grater", {0, 0}, {2, 3});
  Node* cheese = tool({-3, 0}, {1, 0.8f});
  cheese->get<BoxCollider2D>()->stroke = 0.5f;
  cheese->add<Image>();
  cheese->add<FollowPointer>();
  cheese->sizeDelta = {1, 0.8f};
  frames(1);
  world.events().pointerDown(canvasOf({-3, 0}));
  frames(1);
  for (int k = 1; k <= 30; ++k) {
    world.events().pointerMove(canvasOf({-3.f + 0.1f * float(k), 0.f}));
    frames(1);
  }
  ASSERT_EQ(log(grater).size(), 1u);
  // Destroyed while the pointer still drags it. The pointer then goes on in strokes of 1.2, well
  // over the 0.5 needed, so a rub still being tracked would show as further contacts on the
  // grater.
  world.destroy(cheese);
  for (int k = 0; k < 20; ++k) {
    world.events().pointerMove(canvasOf({0.f, k % 2 ? 0.6f : -0.6f}));
    frames(1);
  }
  EXPECT_EQ(log(grater).size(), 1u);
}

TEST_F(PhysicsTest, DestroyedNodeLosesItsBody) {
  Node* a = food("a", {0, 0});
  tool({3, 0});
  frames(1);
  EXPECT_EQ(world.physics().bodyCount(), 2u);
  world.destroy(a);
  // The body goes inside destroy() itself, with no frame in between, although the node's memory
  // lasts until the end of the frame.
  EXPECT_EQ(world.physics().bodyCount(), 1u);
  frames(2);
  EXPECT_EQ(world.physics().bodyCount(), 1u);
}

}  // namespace
}  // namespace pz
