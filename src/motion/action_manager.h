// ActionManager: gives a decorative node one endless motion, chosen by the
// template from nine presets (pulse, swing, punch, shake, two spins, two
// blinks). The preset starts on the component's first run and never changes;
// its tweens belong to the node and end with it.
#pragma once
#include <cstdint>
#include <random>

#include "platform/component.h"

enum class TweenActionType : int32_t {
  SCALE = 0,
  ROTATE = 1,
  BLINKEYE = 2,
  ROTATE360 = 3,
  ROTATE360FLIPY = 4,
  SHAKE = 5,
  PUNCH = 6,
  BLINK = 7,
  SCALESIZE = 8,
};

class ActionManager : public pz::ComponentOf<ActionManager> {
 public:
  TweenActionType actionType = TweenActionType::SCALE;
  /// Decoration (the default): under reduced motion the preset never starts.
  /// A motion that shows a step working (the mixer's) sets it false.
  bool ambient = true;

  void fields(pz::FieldVisitor& v) override;
  void start() override;

  void TweenScaleAction();
  void TweenScaleActionDifferentSize();
  void TweenRotateAction();
  void TweenRotate360Action();
  void TweenRotate360FlipYAction();
  void TweenPunchAction();
  void TweenShakeAction();
  /// Keeps the scale for `time` seconds, then calls BlinkEye on the node.
  void TweenBlinkEyeAction(float time);
  /// Keeps the scale for `time` seconds, then calls Blink on the node.
  void TweenBlinkAction(float time);

  /// Closed-eyes overlay: shows for 0.1 s, then hides for 2 or 3 s.
  void BlinkEye();
  /// Shows and hides the node every 0.2 s.
  void Blink();

  /// Every tween on `node` and its descendants.
  static void PauseAllInScene(pz::Node* node);
  static void ResumeAllInScene(pz::Node* node);
  static void StopAllInScene(pz::Node* node);

 private:
  std::minstd_rand rng_;
};
