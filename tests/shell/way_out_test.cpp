// The shell's ways out wait for the gate the screens register; without one,
// nothing leads out of the game.
#include "shell/way_out.h"

#include <gtest/gtest.h>

#include "frontend/parent_gate.h"
#include "platform/world.h"

namespace {

TEST(WayOut, WithoutAGateNothingLeadsOut) {
  way_out::setGate(nullptr);
  bool passed = false;
  pz::Services services;
  pz::World world(services, 60);
  EXPECT_FALSE(way_out::askGrownUp(world, [&] { passed = true; }));
  way_out::openLink(world, "rateUsUrl");  // no platform either: must simply do nothing
  EXPECT_FALSE(passed);
  way_out::setGate(&ParentGate::ask);
}

TEST(WayOut, AsksTheRegisteredGateAndPassesItsAnswerOn) {
  static bool leftGame = false;
  static std::function<void()> kept;
  way_out::setGate([](pz::World&, std::function<void()> passed, bool leavesGame) {
    leftGame = leavesGame;
    kept = std::move(passed);
    return true;
  });
  pz::Services services;
  pz::World world(services, 60);
  bool passed = false;
  EXPECT_TRUE(way_out::askGrownUp(world, [&] { passed = true; }));
  EXPECT_TRUE(leftGame) << "a way out leaves the game unless it says otherwise";
  EXPECT_FALSE(passed) << "nothing before the grown-up's answer";
  kept();
  EXPECT_TRUE(passed);
  way_out::setGate(&ParentGate::ask);
}

}  // namespace
