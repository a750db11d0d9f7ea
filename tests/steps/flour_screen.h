// The flour step's real screen in a test world: built from assets/scenes,
// with one frame run so that every component has started.
#pragma once
#include <sstream>
#include <string>

#include "platform/node.h"
#include "step_world.h"
#include "steps/knead_flour.h"
#include "tools/applicator_listener.h"

namespace steptest {

class FlourScreen : public StepWorld {
 protected:
  pz::Node* root = nullptr;
  KneadFlour* kf = nullptr;
  int64_t created = 0;  // the frame in which the screen's components started

  void SetUp() override {
    StepWorld::SetUp();
    // Other screens (the selection map, a rebuilt step) change the history only.
    world->instantiate = [](std::string_view name) -> std::unique_ptr<pz::Node> { return nullptr; };
    root = world->addRoot(templates().instantiate("level0"));
    frames(1);
    created = world->frame();
    kf = KneadFlour::instance();
    log.clear();
  }

  /// A node by its path from the screen root, "panel1/bowl/kneadingCollider".
  pz::Node* at(const std::string& path) const {
    pz::Node* n = root;
    std::stringstream parts(path);
    for (std::string part; n && std::getline(parts, part, '/');) n = n->findChild(part);
    EXPECT_NE(n, nullptr) << path;
    return n;
  }
  void untilFrame(int64_t f) {
    while (world->frame() < f) world->tick();
  }
  static ApplicatorListener* tool(pz::Node* n) { return n->get<ApplicatorListener>(); }
  static void contact(pz::Node* toolNode, pz::Node* other) {
    toolNode->get<ApplicatorListener>()->onContactBegin(*other);
  }
  static pz::Vec2 where(pz::Node* n) { return n->worldPosition().xy(); }
};

}  // namespace steptest
