/*
 * Holds the one registered gate and passes link requests to it; the URL opens only when the gate
 * runs the callback.
 */
#include "shell/way_out.h"

#include <string>

#include "platform/world.h"

namespace way_out {

namespace {
Gate& gate() {
  static Gate g = nullptr;
  return g;
}
}  // namespace

void setGate(Gate g) { gate() = g; }

bool askGrownUp(pz::World& world, std::function<void()> passed, bool leavesGame) {
  return gate() && gate()(world, std::move(passed), leavesGame);
}

void openLink(pz::World& world, std::string_view key) {
  // The key is copied because its view may dangle before the answer comes; `world` must outlive
  // the callback.
  askGrownUp(world, [&world, k = std::string(key)] {
    if (auto* p = world.services().platform) p->openUrl(k);
  });
}

void openPromoLink(pz::World& world, int number) { openLink(world, "promo" + std::to_string(number)); }

}  // namespace way_out
