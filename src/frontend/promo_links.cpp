#include "frontend/promo_links.h"

#include <string>

#include "platform/world.h"

void openLink(pz::World& world, std::string_view key) {
  if (auto* p = world.services().platform) p->openUrl(key);
}

void openPromoLink(pz::World& world, int number) { openLink(world, "promo" + std::to_string(number)); }
