/*
 * Answers whether a switch is on from two sources: a set of keys forced for this process, looked
 * at first, and the stored setting, read afresh at each call.
 */
#include "shell/child_mode.h"

#include <set>
#include <string>
#include <string_view>

#include "platform/node.h"
#include "platform/world.h"

static const pz::Register<HideInChildMode> reg("HideInChildMode");

namespace {
std::set<std::string, std::less<>>& forced() {
  // Built at the first call, so it is ready whichever file's initialisers ask first.
  static std::set<std::string, std::less<>> keys;
  return keys;
}
}  // namespace

bool switchForced(const char* key) { return forced().count(std::string_view(key)) != 0; }

void forceSwitch(const char* key, bool on) {
  if (on) forced().insert(key);
  else forced().erase(key);
}

bool switchOn(pz::World& world, const char* key) {
  if (switchForced(key)) return true;
  auto* settings = world.services().settings;
  // No settings service counts as off.
  return settings && settings->getInt(key, 0) != 0;
}

bool childMode(pz::World& world) { return switchOn(world, kChildModeKey); }

bool parentGateOn(pz::World& world) { return switchOn(world, kParentGateKey); }

bool shortStory(pz::World& world) { return switchOn(world, kShortStoryKey); }

void HideInChildMode::start() {
  if (childMode(world())) node().setActive(false);
}
