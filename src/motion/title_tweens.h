// animation: brings a screen's title and main button in when the screen is
// created: the title slides to its end place and the button grows to twice
// its size, both over 2 seconds, from the frame the loading cover lifts when
// it is created under it. It does nothing afterwards.
#pragma once
#include "platform/component.h"
#include "platform/tween.h"

class animation : public pz::ComponentOf<animation> {
 public:
  pz::Node* title = nullptr;
  pz::Node* titleEndpoint = nullptr;
  pz::Node* btn = nullptr;

  void fields(pz::FieldVisitor& v) override;
  void start() override;

  /// Both tweens, started together.
  void entrance();
  /// Waits for the loading cover to lift, then plays the entrance.
  pz::Routine entranceAfterCover();

  /// Tweens obj's world x and y to those of pos (read now) in `time` seconds.
  void MoveAction(pz::Node* obj, pz::Node* pos, float time, pz::Ease actionType);
  /// Tweens obj's local scale to (scaleval, scaleval, 0) in `time` seconds.
  void ScaleAction(pz::Node* obj, float scaleval, float time, pz::Ease actionType);
};
