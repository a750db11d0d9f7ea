// Routine handles: one routine stopped alone while its siblings go on, and a
// handle that stays safe to use once its routine or its component is gone.
#include <gtest/gtest.h>

#include <functional>

#include "platform/components.h"
#include "platform/world.h"

namespace pz {
namespace {

// The log lives outside the component: some cases destroy it.
class Runner : public ComponentOf<Runner> {
 public:
  std::vector<std::string>* log = nullptr;
  RoutineHandle self, parent;

  // Logs name+frame on each of `count` frames, then ends.
  Routine ticks(std::string name, int count) {
    for (int i = 0; i < count; ++i) {
      log->push_back(name + std::to_string(world().frame()));
      co_await nextFrame();
    }
  }
  Routine stopsItself() {
    co_await nextFrame();
    self.stop();
    log->push_back("ran on to its wait");
    co_await nextFrame();
    log->push_back("never");
  }
  // Starts a routine that stops this one while this one's frame is executing.
  Routine startsItsOwnEnd() {
    co_await nextFrame();
    startRoutine(stopsParent());
    log->push_back("parent ran on to its wait");
    co_await nextFrame();
    log->push_back("never");
  }
  Routine stopsParent() {
    parent.stop();
    log->push_back("child");
    co_await nextFrame();
    log->push_back("child goes on");
  }
};
const Register<Runner> regRunner("Runner");

// A screen with two components on two nodes: p holds routines a and b, q
// holds c.
struct Stage {
  Services services;
  World world{services, 10.0};
  std::vector<std::string> log;
  Node* screen = nullptr;
  Runner* p = nullptr;
  Runner* q = nullptr;

  Stage() {
    Node* root = world.addRoot(std::make_unique<Node>("screen"));
    screen = root->addChild(std::make_unique<Node>("p"));
    Node* other = root->addChild(std::make_unique<Node>("q"));
    p = screen->add<Runner>();
    q = other->add<Runner>();
    p->log = q->log = &log;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.tick();
  }
  std::vector<std::string> of(char name) const {
    std::vector<std::string> out;
    for (auto& l : log)
      if (l[0] == name) out.push_back(l);
    return out;
  }
};

using Lines = std::vector<std::string>;

struct HandleCase {
  const char* name;
  int aTicks;                                        // how long a runs unstopped
  std::function<void(Stage&, RoutineHandle&)> act;   // at frame 2
  std::function<void(Stage&, RoutineHandle&)> late;  // once everything has settled
  Lines a, b;
};

void stop(Stage&, RoutineHandle& a) { a.stop(); }
void nothing(Stage&, RoutineHandle&) {}

const Lines kB = {"b0", "b1", "b2", "b3", "b4", "b5"};

const HandleCase kHandleCases[] = {
    {"running, stopped alone", 6, stop, nothing, {"a0", "a1", "a2"}, kB},
    {"already finished", 2, stop, nothing, {"a0", "a1"}, kB},
    {"stopped twice",
     6,
     [](Stage&, RoutineHandle& a) {
       a.stop();
       a.stop();
     },
     stop,
     {"a0", "a1", "a2"},
     kB},
    // Late, the component is freed: the handle must not touch it.
    {"owner destroyed first",
     6,
     [](Stage& s, RoutineHandle&) { s.world.destroy(s.screen); },
     stop,
     {"a0", "a1", "a2"},
     {"b0", "b1", "b2"}},
};

TEST(RoutineHandle, StopsItsRoutineAloneAndIsSafeAfterwards) {
  for (const HandleCase& tc : kHandleCases) {
    SCOPED_TRACE(tc.name);
    Stage s;
    RoutineHandle a = s.p->startRoutine(s.p->ticks("a", tc.aTicks));
    RoutineHandle b = s.p->startRoutine(s.p->ticks("b", 6));
    s.q->startRoutine(s.q->ticks("c", 6));
    EXPECT_TRUE(a.alive());
    s.frames(2);
    tc.act(s, a);
    EXPECT_FALSE(a.alive());
    s.frames(8);
    tc.late(s, a);
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(b.alive());
    EXPECT_EQ(s.of('a'), tc.a);
    EXPECT_EQ(s.of('b'), tc.b);
    EXPECT_EQ(s.of('c'), (Lines{"c0", "c1", "c2", "c3", "c4", "c5"}))
        << "another component's routine goes on";
  }
}

TEST(RoutineHandle, IsAliveExactlyWhileItsRoutineRuns) {
  Stage s;
  RoutineHandle none;
  EXPECT_FALSE(none.alive());
  none.stop();  // an empty handle does nothing
  RoutineHandle a = s.p->startRoutine(s.p->ticks("a", 3));
  RoutineHandle b = s.p->startRoutine(s.p->ticks("b", 0));
  EXPECT_FALSE(b.alive()) << "it ended before its first wait";
  s.frames(2);
  EXPECT_TRUE(a.alive());
  s.frames(1);
  EXPECT_FALSE(a.alive());
  s.screen->setActive(false);
  RoutineHandle d = s.p->startRoutine(s.p->ticks("d", 3));
  EXPECT_FALSE(d.alive()) << "nothing starts on an inactive object";
  EXPECT_EQ(s.of('d'), Lines{});
}

TEST(RoutineHandle, StoppedFromInsideItselfItRunsOnToItsNextWaitAndEnds) {
  Stage s;
  s.p->self = s.p->startRoutine(s.p->stopsItself());
  s.p->startRoutine(s.p->ticks("b", 6));
  s.frames(1);
  EXPECT_FALSE(s.p->self.alive());
  s.frames(5);
  EXPECT_EQ(s.log, (Lines{"b0", "ran on to its wait", "b1", "b2", "b3", "b4", "b5"}));
}

// The stopped routine's frame is executing under the one it started; it is
// freed only when it reaches its wait.
TEST(RoutineHandle, StoppedByARoutineItStartedItEndsAtItsOwnNextWait) {
  Stage s;
  s.p->parent = s.p->startRoutine(s.p->startsItsOwnEnd());
  s.frames(3);
  EXPECT_FALSE(s.p->parent.alive());
  EXPECT_EQ(s.log, (Lines{"child", "parent ran on to its wait", "child goes on"}));
}

}  // namespace
}  // namespace pz
