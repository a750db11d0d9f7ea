// A small hand-built world for the app tests: a screen root in canvas units,
// helpers to add nodes, and a controller class with node, list and
// component fields like the game's controllers have.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz::app::testing {

/// A controller whose fields point at nodes, as templates fill them.
class Kitchen : public ComponentOf<Kitchen> {
 public:
  Node* sieve = nullptr;
  std::vector<Node*> button;
  Kitchen* other = nullptr;
  int count = 3;
  int clicks = 0;
  std::string lastClicked;
  void fields(FieldVisitor& v) override {
    v.visit("sieve", sieve);
    v.visit("button", button);
    v.visit("other", other);
    v.visit("count", count);
  }
  void onbtn();
};

/// Follows the pointer while dragged, as the game's tools do.
class Follow : public ComponentOf<Follow> {
 public:
  bool handlesDrag() const override { return true; }
  void onDrag() override { node().setWorldPosition(world().events().pointerWorld()); }
};

/// Counts contact begins with anything.
class Touches : public ComponentOf<Touches> {
 public:
  int count = 0;
  void onContactBegin(Node&) override { ++count; }
};

struct TestWorld {
  Services services;
  World world{services, 60.0};
  Node* screen = nullptr;

  TestWorld() {
    auto n = std::make_unique<Node>("screen");
    n->sizeDelta = {1024, 768};
    n->setLocalScale({1 / kCanvasPerWorld, 1 / kCanvasPerWorld, 1});
    n->add<Canvas>();
    screen = world.addRoot(std::move(n));
  }
  /// A node under `parent` (the screen by default) at a canvas position.
  Node* add(const std::string& name, Vec2 pos = {0, 0}, Vec2 size = {100, 100}, Node* parent = nullptr) {
    auto n = std::make_unique<Node>(name);
    n->setLocalPosition({pos.x, pos.y, 0});
    n->sizeDelta = size;
    return (parent ? parent : screen)->addChild(std::move(n));
  }
  /// A button that calls Kitchen.onbtn on `kitchen`'s node.
  Node* button(const std::string& name, Vec2 pos, Node* kitchen) {
    Node* b = add(name, pos, {120, 60});
    b->add<Image>();
    b->add<Button>()->clickHandlers.push_back({kitchen, "AppTestKitchen", "onbtn"});
    return b;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.tick();
  }
};

}  // namespace pz::app::testing
