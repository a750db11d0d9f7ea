// A listener the scenario runner puts on a dragged node for `rub`: it counts
// contact begins with one target node (or any of a tag), through the same dispatch the game's
// own components get. Disarmed, it counts nothing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/component.h"

namespace pz::app {

class ContactProbe : public ComponentOf<ContactProbe> {
 public:
  /// Counts begins with that node, and with any node of `anyTagged` when it is not empty.
  void arm(uint64_t targetNodeId, std::string anyTagged = {}) {
    target = targetNodeId;
    tag = std::move(anyTagged);
  }
  void disarm() {
    target = 0;
    tag.clear();
  }
  void onContactBegin(Node& other) override;

  uint64_t target = 0;
  std::string tag;
  int count = 0;
};

}  // namespace pz::app
