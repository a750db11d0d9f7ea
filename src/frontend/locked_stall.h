// LockedStall: a step's stall on the map that is not open yet answers a tap
// with a little sideways shake and a soft sound. It opens nothing and unlocks
// nothing; once the stall's button is enabled it takes no presses at all.
// Taps in quick succession restart the shake from the stall's own place, so
// it never wanders off it.
#pragma once
#include "platform/component.h"
#include "platform/math.h"

class LockedStall : public pz::ComponentOf<LockedStall> {
 public:
  static constexpr float kShakeSeconds = 0.4f;
  static constexpr float kShakeWidth = 9;  // canvas units to each side at first

  void start() override;
  bool handlesPress() const override;
  void onPointerDown() override;
  bool shaking() const { return shake_.alive(); }

 private:
  pz::Routine shake();
  pz::Vec3 home_{0, 0, 0};
  pz::RoutineHandle shake_;
  double lastTap_ = -1;
};
