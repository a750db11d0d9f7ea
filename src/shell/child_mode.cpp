/*
 * Answers whether a family switch is on. switchOn settles it for every named query here and for
 * HideInChildMode: a value forced for this run wins, then the settings key, then switchDefault,
 * which also serves when there is no settings service. The forced values live in one map shared by
 * all worlds.
 */
#include "shell/child_mode.h"

#include <map>
#include <string>
#include <string_view>

#include "platform/node.h"
#include "platform/world.h"

static const pz::Register<HideInChildMode> reg("HideInChildMode");

namespace {
std::map<std::string, bool, std::less<>>& forced() {
  static std::map<std::string, bool, std::less<>> keys;
  return keys;
}
}  // namespace

int switchDefault(std::string_view key) {
  // A family's game asks a grown-up before any way out until a grown-up says otherwise.
  return key == kParentGateKey ? 1 : 0;
}

bool switchForced(const char* key) { return forced().count(std::string_view(key)) != 0; }

void forceSwitch(const char* key, bool on) { forced()[key] = on; }

void releaseSwitch(const char* key) { forced().erase(key); }

bool switchOn(pz::World& world, const char* key) {
  // A key forced to false is still found here, so it reads off even when the settings hold 1.
  if (auto it = forced().find(std::string_view(key)); it != forced().end()) return it->second;
  auto* settings = world.services().settings;
  return (settings ? settings->getInt(key, switchDefault(key)) : switchDefault(key)) != 0;
}

bool childMode(pz::World& world) { return switchOn(world, kChildModeKey); }

bool parentGateOn(pz::World& world) { return switchOn(world, kParentGateKey); }

bool shortStory(pz::World& world) { return switchOn(world, kShortStoryKey); }

void HideInChildMode::start() {
  if (childMode(world())) node().setActive(false);
}
