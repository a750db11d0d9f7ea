#include "pizza/mixer_script.h"

#include <algorithm>
#include <cmath>

#include "motion/action_manager.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/sound_manager.h"
#include "steps/flour_slots.h"
#include "steps/knead_flour.h"
#include "steps/step_progress.h"

static const pz::Register<MixerScript> reg("MixerScript", {{"onPress", &MixerScript::onPress},
                                                           {"onRelease", &MixerScript::onRelease},
                                                           {"speedMotor", &MixerScript::speedMotor},
                                                           {"UpdateVelocity", &MixerScript::UpdateVelocity},
                                                           {"ShowLevelFail", &MixerScript::ShowLevelFail}});

namespace {

/// The bowl's look after each press: alpha of the mixed and unmixed contents.
struct MixStage {
  int mixerCount;
  uint8_t mixed, unmixed;
  bool progress;
};
constexpr MixStage kMixStages[] = {
    {1, 50, 250, false}, {2, 100, 200, false}, {3, 150, 180, false}, {4, 180, 150, false},
    {5, 200, 100, true}, {6, 250, 50, false},  {7, 255, 0, true},
};
constexpr int kMixedAt = 7;

/// The gauge: the fill for a frame count of one press.
struct GaugeStep {
  int speedCount;
  float fill;
  bool fails;
};
constexpr GaugeStep kGauge[] = {
    {10, 0.1f, false}, {20, 0.2f, false}, {30, 0.3f, false}, {40, 0.4f, false},  {50, 0.5f, false},
    {60, 0.6f, false}, {70, 0.7f, false}, {95, 0.8f, true},  {100, 0.9f, false}, {110, 1.f, false},
};

constexpr int kFailAt = 95;
static_assert(kGauge[7].speedCount == kFailAt && kGauge[7].fails);
// A small child needs about a second to see a warning and let go: it comes
// that long before the fail threshold, at whatever rate the frames run.
constexpr double kWarnLead = 1.0;

void setAlpha(pz::Node* n, uint8_t a) { n->get<pz::Image>()->setColor({255, 255, 255, a}); }

}  // namespace

void MixerScript::fields(pz::FieldVisitor& v) {
  v.visit("mixer", mixer);
  v.visit("bowl", bowl);
  v.visit("slider", slider);
  v.visit("levelfail", levelfail);
  v.visit("character", character);
  v.visit("tryAgain", tryAgain);
  v.visit("pointer", pointer);
  v.visit("characterPos", characterPos);
  v.visit("flourParticle", flourParticle);
  v.visit("Particle", Particle);
  v.visit("warning", warning);
  v.visit("mixerCount", mixerCount);
  v.visit("upSpeed", upSpeed);
  v.visit("goingUp", goingUp);
  v.visit("speedCount", speedCount);
}

void MixerScript::start() { rig = node().get<pz::RigidBody2D>(); }

void MixerScript::update() {
  if (!goingUp) return;
  ++speedCount;
  speedMotor();
}

void MixerScript::onPress() {
  ++mixerCount;
  mixer->get<pz::Animator>()->setEnabled(true);
  flourParticle->play();
  mixer->get<ActionManager>()->setEnabled(true);
  rig->setGravityScale(0);
  SoundManager::instance()->PlayMixerSound();
  pointer->setActive(false);
  for (const MixStage& s : kMixStages) {
    if (s.mixerCount != mixerCount) continue;
    setAlpha(slot(bowl, BowlChild::Mixed), s.mixed);
    setAlpha(slot(bowl, BowlChild::FlourLayer), s.unmixed);
    setAlpha(slot(bowl, BowlChild::FlourHeap), s.unmixed);
    if (s.progress) KneadFlour::instance()->progressAction();
  }
  goingUp = true;
  UpdateVelocity();
  pz::Vec2 up = node().worldMatrix().applyLinear({0, 1});
  if (float len = up.length(); len > 0) up = up * (1 / len);
  rig->movePosition(node().worldPosition().xy() + up * (upSpeed * world().dt()));
  // The release paused the mixer's punch: a paused tween is one to wake.
  if (world().tweens().has(*mixer)) world().tweens().resume(*mixer);
}

void MixerScript::onRelease() {
  stopMotor();
  rig->setGravityScale(1);
  goingUp = false;
  speedCount = 0;
  if (!failing_) warn(false);
  // A press held to the threshold fails the step, the seventh one too, and
  // so does an earlier one that quick presses follow within the second: the
  // mixer and its control stay (the fail's routine lives on this node) and
  // the next panel is not offered under the fail panel.
  if (mixerCount == kMixedAt && !failing_) {
    mixer->setActive(false);
    node().parent()->setActive(false);
    KneadFlour::instance()->nextPanelbtn->setActive(true);
    SoundManager::instance()->PlayParticleSound();
    Particle->play();
  }
}

int MixerScript::warnAt() const {
  const double dt = world().dt();
  const int lead = dt > 0 ? static_cast<int>(std::ceil(kWarnLead / dt - 1e-6)) : 0;
  return std::max(1, kFailAt - lead);
}

void MixerScript::speedMotor() {
  if (speedCount == warnAt()) {
    warn(true);
    SoundManager::instance()->PlayWarningSound();
  }
  for (const GaugeStep& g : kGauge) {
    if (g.speedCount != speedCount) continue;
    slider->get<pz::Image>()->setFill(g.fill);
    if (g.fails) {
      slot(bowl, BowlChild::Splat)->get<pz::Animator>()->play("onScreen");
      invoke("ShowLevelFail", 1.0);
      failing_ = true;
      // The dough splats and the motor cuts out under the finger: the child
      // hears and sees that holding on did it, not only a panel later.
      stopMotor();
    }
  }
}

void MixerScript::stopMotor() {
  SoundManager::instance()->StopMixerSound();
  mixer->get<pz::Animator>()->setEnabled(false);
  flourParticle->stop();
  mixer->get<ActionManager>()->setEnabled(false);
  world().tweens().pause(*mixer);
}

void MixerScript::warn(bool on) {
  warning->setActive(on);
  node().get<pz::Animator>()->play(on ? "hot" : "cool");
}

void MixerScript::UpdateVelocity() { rig->setVelocity({rig->velocity().x, goingUp ? upSpeed : 0.f}); }

void MixerScript::ShowLevelFail() {
  // Once: a press begun before the panel opened can reach the threshold
  // again under it, and the panel's sound and the chef's slide would repeat.
  if (levelfail->activeSelf()) return;
  step::showLevelFail(levelfail, character, characterPos);
  startRoutine(wait());
}

pz::Routine MixerScript::wait() { return step::levelFailWait(character, tryAgain); }

void MixerScript::MoveAction(pz::Node* obj, pz::Node* pos, float time, pz::Ease actionType) {
  world().tweens().moveTo(*obj, *pos, time, actionType);
}
