#include "shell/child_mode.h"

#include "platform/node.h"
#include "platform/world.h"

static const pz::Register<HideInChildMode> reg("HideInChildMode");

namespace {
bool forced = false;
bool gateForced = false;
}

bool parentGateOn(pz::World& world) {
  if (gateForced) return true;
  auto* settings = world.services().settings;
  return settings && settings->getInt(kParentGateKey, 0) != 0;
}

void forceParentGate(bool on) { gateForced = on; }

bool childMode(pz::World& world) {
  if (forced) return true;
  auto* settings = world.services().settings;
  return settings && settings->getInt(kChildModeKey, 0) != 0;
}

void forceChildMode(bool on) { forced = on; }

void HideInChildMode::start() {
  if (childMode(world())) node().setActive(false);
}
