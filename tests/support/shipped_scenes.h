// The game's shipped screen templates, for tests that run its real screens
// and configuration in a world of their own.
#pragma once
#include <memory>
#include <string>

#include "platform/node.h"
#include "platform/templates.h"
#include "platform/world.h"

namespace pztest {

/// Loads the shipped templates into `lib`: "" once loaded, else why not.
inline std::string loadShippedScenes(pz::TemplateLibrary& lib) {
  try {
    lib.loadDir(PZ_ASSET_DIR "/scenes");
  } catch (const pz::TemplateError& e) {
    return std::string("the shipped templates do not load: ") + e.what();
  }
  return "";
}

/// Adds to `world` the roots of the shipped app scene that carry a `T`.
template <class T>
void addAppSceneRootsWith(const pz::TemplateLibrary& lib, pz::World& world) {
  for (auto& root : lib.instantiateStored("app"))
    if (root->get<T>()) world.addRoot(std::move(root));
}

}  // namespace pztest
