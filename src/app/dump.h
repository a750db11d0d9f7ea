// The live scene tree as JSON, for `dump FILE`: an array of the roots (the
// running screen and the resident nodes), each node with its flags,
// transform, image and animator state, and its children in order.
#pragma once
#include <string>

namespace pz {
class World;
}

namespace pz::app {

std::string dumpTree(const World& world);

}  // namespace pz::app
