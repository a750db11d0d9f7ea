// SelectionView: the selection map's controller. It brings the map's
// character in, reapplies the lock display from the unlock keys on every
// frame (only ever towards unlocked) and opens a step's screen when its
// button is tapped. The template holds the locked look.
#pragma once
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/tween.h"

class SelectionView : public pz::ComponentOf<SelectionView> {
 public:
  /// The live selection map's controller, or nullptr.
  static SelectionView* instance();

  pz::Node* character = nullptr;
  pz::Node* characterPos = nullptr;
  std::vector<pz::Node*> popUp;   // pointer beside each step, by step index
  std::vector<pz::Node*> button;  // the six step buttons, in cooking order

  void fields(pz::FieldVisitor& v) override;
  void start() override;
  void update() override;

  /// The entrance: the character walks in, then the first step opens.
  void SetViewContent();
  /// Tweens obj's world x and y to those of pos (read now) in `time` seconds.
  void MoveAction(pz::Node* obj, pz::Node* pos, float time, pz::Ease actionType);
  pz::Routine content();
  /// The lock display, from the unlock keys.
  void onlock();
  /// Bound to the six step buttons; the selected control's name picks the step.
  void onFuncbtn();

 private:
  /// Step i's stall on the map, its button and its pointer; false, said once,
  /// when the template has no stall for that row of the step catalogue.
  bool hasStall(size_t i);
  void unlockStep(size_t i);
  void retireStep(size_t i);
  bool selectedIs(std::string_view name) const;
  static pz::Ref<SelectionView> _instance;
  std::vector<bool> missingSaid_;
};
