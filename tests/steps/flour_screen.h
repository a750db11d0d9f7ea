// The flour step's real screen in a test world: built from assets/scenes,
// with one frame run so that every component has started.
#pragma once
#include <sstream>
#include <string>

#include "platform/node.h"
#include "steps/knead_flour.h"
#include "step_world.h"
#include "tools/applicator_listener.h"

namespace steptest {

class FlourScreen : public StepWorld {
 protected:
  pz::Node* root = nullptr;
  KneadFlour* kf = nullptr;

  void SetUp() override {
    StepWorld::SetUp();
    templates().installInto(*world);
    root = world->addRoot(templates().instantiate("level0"));
    frames(1);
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
  static ApplicatorListener* tool(pz::Node* n) { return n->get<ApplicatorListener>(); }
  static void contact(pz::Node* toolNode, pz::Node* other) { toolNode->get<ApplicatorListener>()->onContactBegin(*other); }
  static pz::Vec2 where(pz::Node* n) { return n->worldPosition().xy(); }
};

}  // namespace steptest
