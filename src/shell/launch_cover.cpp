#include "shell/launch_cover.h"

#include <algorithm>
#include <vector>

#include "platform/component.h"
#include "platform/node.h"

namespace launch_cover {

namespace {
struct Cover {
  const pz::World* world;
  pz::Ref<pz::Component> owner;
  pz::Node* panel;
};
// One a world: tests run several worlds in turn, each with its own screen.
std::vector<Cover>& covers() {
  static std::vector<Cover> all;
  return all;
}
}  // namespace

void set(pz::Component& owner, pz::Node* panel) {
  auto& all = covers();
  std::erase_if(all, [&](const Cover& c) { return !c.owner || c.world == &owner.world(); });
  if (panel) all.push_back({&owner.world(), pz::Ref<pz::Component>(&owner), panel});
}

bool covering(const pz::World& w) {
  for (const Cover& c : covers())
    if (c.world == &w && c.owner) return c.panel->activeInHierarchy();
  return false;
}

}  // namespace launch_cover
