#include "pizza/mixer_script.h"

#include "motion/action_manager.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/sound_manager.h"
#include "steps/knead_flour.h"
#include "steps/step_progress.h"

static const pz::Register<MixerScript> reg("MixerScript",
                                           {{"onPress", &MixerScript::onPress},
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
    {1, 50, 250, false},  {2, 100, 200, false}, {3, 150, 180, false}, {4, 180, 150, false},
    {5, 200, 100, true},  {6, 250, 50, false},  {7, 255, 0, true},
};
constexpr int kMixedAt = 7;

/// The gauge: the fill for a frame count of one press.
struct GaugeStep {
  int speedCount;
  float fill;
  bool fails;
};
constexpr GaugeStep kGauge[] = {
    {10, 0.1f, false}, {20, 0.2f, false}, {30, 0.3f, false}, {40, 0.4f, false}, {50, 0.5f, false},
    {60, 0.6f, false}, {70, 0.7f, false}, {95, 0.8f, true},  {100, 0.9f, false}, {110, 1.f, false},
};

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
    setAlpha(bowl->child(2), s.mixed);
    setAlpha(bowl->child(0), s.unmixed);
    setAlpha(bowl->child(1), s.unmixed);
    if (s.progress) KneadFlour::instance()->progressAction();
  }
  goingUp = true;
  UpdateVelocity();
  pz::Vec2 up = node().worldMatrix().applyLinear({0, 1});
  if (float len = up.length(); len > 0) up = up * (1 / len);
  rig->movePosition(node().worldPosition().xy() + up * (upSpeed * world().dt()));
  if (world().tweens().hasRunning(*mixer)) world().tweens().resume(*mixer);
}

void MixerScript::onRelease() {
  SoundManager::instance()->StopMixerSound();
  mixer->get<pz::Animator>()->setEnabled(false);
  flourParticle->stop();
  mixer->get<ActionManager>()->setEnabled(false);
  world().tweens().pause(*mixer);
  rig->setGravityScale(1);
  goingUp = false;
  speedCount = 0;
  if (mixerCount == kMixedAt) {
    mixer->setActive(false);
    node().parent()->setActive(false);
    KneadFlour::instance()->nextPanelbtn->setActive(true);
    SoundManager::instance()->PlayParticleSound();
    Particle->play();
  }
}

void MixerScript::speedMotor() {
  for (const GaugeStep& g : kGauge) {
    if (g.speedCount != speedCount) continue;
    slider->get<pz::Image>()->setFill(g.fill);
    if (g.fails) {
      bowl->child(4)->get<pz::Animator>()->play("onScreen");
      invoke("ShowLevelFail", 1.0);
    }
  }
}

void MixerScript::UpdateVelocity() { rig->setVelocity({rig->velocity().x, goingUp ? upSpeed : 0.f}); }

void MixerScript::ShowLevelFail() {
  // A press that reached the threshold as the seventh one: the mixing is
  // already done and its control gone, so the step goes on instead of
  // showing a panel whose try-again button could never appear.
  if (!node().activeInHierarchy()) return;
  step::showLevelFail(levelfail, character, characterPos);
  startRoutine(wait());
}

pz::Routine MixerScript::wait() { return step::levelFailWait(character, tryAgain); }

void MixerScript::MoveAction(pz::Node* obj, pz::Node* pos, float time, pz::Ease actionType) {
  step::moveAction(obj, pos, time, actionType);
}
