#include "frontend/promo_links.h"

#include <string>

#include "frontend/parent_gate.h"
#include "platform/world.h"

void openLink(pz::World& world, std::string_view key) {
  // Every link leaves the game, so a grown-up opens it.
  ParentGate::ask(world, [&world, k = std::string(key)] {
    if (auto* p = world.services().platform) p->openUrl(k);
  });
}

void openPromoLink(pz::World& world, int number) { openLink(world, "promo" + std::to_string(number)); }
