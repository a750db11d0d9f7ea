// The parent gate in tests: its real template, and passing it with the
// pointer as a grown-up does (the right answer held for three seconds).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "frontend/parent_gate.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/templates.h"
#include "platform/world.h"

namespace pztest {

inline const pz::TemplateLibrary& gateTemplates() {
  static const std::unique_ptr<pz::TemplateLibrary> lib = [] {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pz_gate_template_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(PZ_ASSET_DIR "/scenes/parentGate.json"), dir / "parentGate.json",
                  fs::copy_options::overwrite_existing);
    auto l = std::make_unique<pz::TemplateLibrary>();
    l->loadDir(dir.string());
    fs::remove_all(dir);
    return l;
  }();
  return *lib;
}

/// The gate's template, for a world whose `instantiate` knows nothing else.
inline std::unique_ptr<pz::Node> buildGate(std::string_view name) {
  return name == ParentGate::kTemplate ? gateTemplates().instantiate(name) : nullptr;
}

inline pz::Vec2 centreOf(pz::Node* n) {
  pz::Vec2 corners[4];
  n->worldCorners(corners);
  return (corners[0] + corners[2]) * 0.5f * pz::kCanvasPerWorld;
}

/// Presses `key`, keeps it down for `seconds`, lets go.
inline void holdKey(pz::World& world, pz::Node* key, double seconds) {
  ASSERT_NE(key, nullptr);
  pz::Vec2 c = centreOf(key);
  world.events().pointerDown(c);
  world.tick();
  for (int64_t i = 1; i < world.secondsToFrames(seconds); ++i) world.tick();
  world.events().pointerUp(c);
  world.tick();
}

/// The key that shows `value`.
inline pz::Node* gateKey(pz::World& world, int value) {
  return world.findByName("gateNumber" + std::to_string(value));
}

inline void passGate(pz::World& world) {
  ParentGate* g = ParentGate::open(world);
  ASSERT_NE(g, nullptr) << "no gate is open";
  holdKey(world, gateKey(world, g->answer()), 3.0);
  ASSERT_EQ(ParentGate::open(world), nullptr) << "the gate is still open";
}

}  // namespace pztest
