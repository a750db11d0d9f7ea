// A world for behaviour tests of the cooking steps: the three resident
// managers, an in-memory preference store, and one log of everything the
// player would notice (sounds, ads, unlock writes, screen changes, progress),
// in the order it happened. Screens are either built by hand or loaded from
// the real templates under assets/scenes.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "shell/ads_manager.h"
#include "shell/navigation.h"
#include "shell/sound_manager.h"
#include "support/mem_prefs.h"
#include "support/observed_log.h"
#include "support/taps.h"

namespace steptest {

using MemPrefs = pztest::MemPrefs;

class StepWorld : public ::testing::Test {
 protected:
  pz::Services services;
  MemPrefs prefs;
  std::vector<std::string> log;
  std::unique_ptr<pz::World> world;

  void SetUp() override {
    prefs.log = &log;
    services.prefs = &prefs;
    world = std::make_unique<pz::World>(services, frameRate());
    services.observers.subscribe([this](const pz::Observed& o) { log.push_back(pztest::describe(o)); });
    auto managers = std::make_unique<pz::Node>("managers");
    managers->add<NavigationManager>();
    managers->add<SoundManager>();
    managers->add<AdsManager>();
    world->addRoot(std::move(managers));
    world->tick();
    log.clear();
  }
  void TearDown() override { world.reset(); }
  /// Frames a second of the test's world.
  virtual double frameRate() const { return 60.0; }

  /// A screen root: its children are in canvas units, centred on the origin.
  pz::Node* screen(std::unique_ptr<pz::Node> root) {
    root->sizeDelta = {pz::kCanvasWidth, pz::kCanvasHeight};
    root->setLocalScale({1 / pz::kCanvasPerWorld, 1 / pz::kCanvasPerWorld, 1});
    return world->addRoot(std::move(root));
  }
  static pz::Node* child(pz::Node* parent, const char* name, pz::Vec2 pos = {0, 0},
                         pz::Vec2 size = {100, 100}) {
    auto n = std::make_unique<pz::Node>(name);
    n->setLocalPosition({pos.x, pos.y, 0});
    n->sizeDelta = size;
    return parent->addChild(std::move(n));
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->tick();
  }
  void seconds(double s) { frames(static_cast<int>(world->secondsToFrames(s))); }

  int countOf(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }
  bool saw(const std::string& entry) const { return countOf(entry) > 0; }
  /// The log entries that start with `prefix`, in order.
  std::vector<std::string> only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& e : log)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }

  /// Taps the centre of `n` as a player would: press, then release a frame later.
  void tap(pz::Node* n) { pztest::tapAt(*world, pztest::canvasAt(*n)); }
};

/// The real screen templates, loaded once for all tests.
inline const pz::TemplateLibrary& templates() {
  static const std::unique_ptr<pz::TemplateLibrary> lib = [] {
    auto l = std::make_unique<pz::TemplateLibrary>();
    l->loadDir(PZ_ASSET_DIR "/scenes");
    return l;
  }();
  return *lib;
}

}  // namespace steptest
