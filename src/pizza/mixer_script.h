// MixerScript: the press-and-hold hand mixer that ends the flour step's first
// panel. Each press runs the mixer, advances the bowl's contents one stage
// and lifts the hold control while a gauge counts the frames of the press;
// the 5th and 7th presses are progress actions of the flour step. Holding
// one press to its 95th frame fails the step 1 s later. A second before that
// frame the control turns red ("hot"), the chef beside the gauge signals
// "let go" and the warning sounds over the motor; the release lets it finish.
#pragma once
#include "platform/component.h"
#include "platform/tween.h"

namespace pz {
class ParticleSystem;
class RigidBody2D;
}  // namespace pz

class MixerScript : public pz::ComponentOf<MixerScript> {
 public:
  /// The hand mixer: animator, ActionManager preset and its running tween.
  pz::Node* mixer = nullptr;
  /// Its unmixed and mixed contents and the "onScreen" splat (BowlChild).
  pz::Node* bowl = nullptr;
  /// The speed gauge's image.
  pz::Node* slider = nullptr;
  pz::Node* levelfail = nullptr;
  pz::Node* character = nullptr;
  pz::Node* tryAgain = nullptr;
  pz::Node* pointer = nullptr;
  pz::Node* characterPos = nullptr;
  pz::ParticleSystem* flourParticle = nullptr;
  pz::ParticleSystem* Particle = nullptr;
  /// Shown from a second before the fail threshold until the release: the
  /// chef signalling "let go" and the gauge's glowing top.
  pz::Node* warning = nullptr;
  int mixerCount = 0;
  pz::RigidBody2D* rig = nullptr;
  /// World units a second that the hold control rises while pressed.
  float upSpeed = 1;
  bool goingUp = false;
  /// Frames since the current press began.
  int speedCount = 0;

  void fields(pz::FieldVisitor& v) override;
  void start() override;
  void update() override;

  void onPress();
  void onRelease();
  void speedMotor();
  void UpdateVelocity();
  void ShowLevelFail();
  pz::Routine wait();
  void MoveAction(pz::Node* obj, pz::Node* pos, float time, pz::Ease actionType);
  /// The press's frame from which the warning shows: a second of frames
  /// before the fail threshold (the 35th at 60 frames a second).
  int warnAt() const;

 private:
  void warn(bool on);
  /// The motor's sound, its running look, its dust and its punch stop.
  void stopMotor();
  /// A press has reached the fail threshold: the fail panel is on its way,
  /// and the seventh release no longer finishes the mixing.
  bool failing_ = false;
};
