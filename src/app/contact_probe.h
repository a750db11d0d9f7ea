// A listener the scenario runner puts on a dragged node for `rub`: it counts
// contact begins with one target node, through the same dispatch the game's
// own components get. Disarmed, it counts nothing.
#pragma once
#include <cstdint>

#include "platform/component.h"

namespace pz::app {

class ContactProbe : public ComponentOf<ContactProbe> {
 public:
  void arm(uint64_t targetNodeId) { target = targetNodeId; }
  void disarm() { target = 0; }
  void onContactBegin(Node& other) override;

  uint64_t target = 0;
  int count = 0;
};

}  // namespace pz::app
