// SpoonRest: a sauce spoon drawn lying in its bowl. The real spoon is clear
// while it rests and drawn only while the player holds it, so this drawing
// stands in for it in the bowl and goes while the spoon is out: the child
// sees one spoon, never two. It switches its node's image, not the node.
#pragma once
#include "platform/component.h"

class SpoonRest : public pz::ComponentOf<SpoonRest> {
 public:
  /// The spoon tool this drawing stands for.
  pz::Node* spoon = nullptr;

  void fields(pz::FieldVisitor& v) override;
  void update() override;
  /// The spoon is shown and clear: it lies in the bowl, not in a hand.
  bool spoonResting() const;
};
