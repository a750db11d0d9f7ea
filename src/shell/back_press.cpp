#include "shell/back_press.h"

#include <algorithm>
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/launch_cover.h"

namespace back_press {

namespace {
struct Overlay {
  const pz::World* world;
  pz::Ref<pz::Component> owner;
};
// In the order they opened, so the last of a world is on top. An overlay
// that closed stays here, on top, to the end of its frame (its world frees
// it then): the press it closed on is spent for everything under it.
std::vector<Overlay>& overlays() {
  static std::vector<Overlay> all;
  return all;
}
}  // namespace

void overlay(pz::Component& c) {
  std::erase_if(overlays(), [](const Overlay& o) { return !o.owner; });
  overlays().push_back({&c.world(), pz::Ref<pz::Component>(&c)});
}

bool takenBy(pz::Component& c) {
  pz::World& w = c.world();
  if (!w.events().backWentDown() || !c.node().alive()) return false;
  const Overlay* top = nullptr;
  for (const Overlay& o : overlays())
    if (o.world == &w && o.owner) top = &o;
  return top && top->owner.get() == &c;
}

bool taken(const pz::World& w) {
  if (launch_cover::covering(w)) return true;
  return std::any_of(overlays().begin(), overlays().end(),
                     [&](const Overlay& o) { return o.world == &w && o.owner; });
}

}  // namespace back_press
