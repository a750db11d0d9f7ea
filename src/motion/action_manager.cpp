/*
 * Starts one of nine motions on its node and then leaves it to the tween system. Seven presets are
 * a single looping tween that needs no further code here. The two blinks keep themselves going
 * instead: a hold ends by calling a method by name, which switches the node's scale between zero
 * and one and sets up the next hold. The static helpers act on a whole subtree, not just on the
 * motion started here.
 */
#include "motion/action_manager.h"

#include "platform/node.h"
#include "platform/tween.h"
#include "platform/world.h"

// BlinkEye and Blink must stay registered under these exact names, since the holds below call them
// by string.
static const pz::Register<ActionManager> reg(
    "ActionManager", {{"BlinkEye", &ActionManager::BlinkEye},
                      {"Blink", &ActionManager::Blink},
                      {"TweenScaleAction", &ActionManager::TweenScaleAction},
                      {"TweenScaleActionDifferentSize", &ActionManager::TweenScaleActionDifferentSize},
                      {"TweenRotateAction", &ActionManager::TweenRotateAction},
                      {"TweenRotate360Action", &ActionManager::TweenRotate360Action},
                      {"TweenRotate360FlipYAction", &ActionManager::TweenRotate360FlipYAction},
                      {"TweenPunchAction", &ActionManager::TweenPunchAction},
                      {"TweenShakeAction", &ActionManager::TweenShakeAction}});

namespace {
// The numbers must match TweenActionType in the header, or a template would name one preset and
// get another.
const pz::EnumNames kActionTypeNames = {{"SCALE", 0},     {"ROTATE", 1},         {"BLINKEYE", 2},
                                        {"ROTATE360", 3}, {"ROTATE360FLIPY", 4}, {"SHAKE", 5},
                                        {"PUNCH", 6},     {"BLINK", 7},          {"SCALESIZE", 8}};
constexpr pz::Vec3 kVisible{1, 1, 1}, kHidden{0, 0, 0};
}  // namespace

void ActionManager::fields(pz::FieldVisitor& v) {
  v.visit("actionType", actionType, kActionTypeNames);
  v.visit("ambient", ambient);
}

void ActionManager::start() {
  // Returning here also keeps a blink from setting up its first hold, so such a node stays at its
  // template scale.
  if (ambient && world().services().reducedMotion()) return;
  // Seeded per component so that two blinking eyes do not blink in step.
  rng_.seed(static_cast<unsigned>(id()));
  // There is no default: a value outside the nine starts nothing.
  switch (actionType) {
    case TweenActionType::SCALE:
      TweenScaleAction();
      break;
    case TweenActionType::ROTATE:
      TweenRotateAction();
      break;
    case TweenActionType::BLINKEYE:
      TweenBlinkEyeAction(0.1f);
      break;
    case TweenActionType::ROTATE360:
      TweenRotate360Action();
      break;
    case TweenActionType::ROTATE360FLIPY:
      TweenRotate360FlipYAction();
      break;
    case TweenActionType::SHAKE:
      TweenShakeAction();
      break;
    case TweenActionType::PUNCH:
      TweenPunchAction();
      break;
    case TweenActionType::BLINK:
      TweenBlinkAction(0.2f);
      break;
    case TweenActionType::SCALESIZE:
      TweenScaleActionDifferentSize();
      break;
  }
}

// The scale targets carry z = 0 on purpose: the presets hand over (s, s, 0).
void ActionManager::TweenScaleAction() {
  world().tweens().scale(node(), {0.1f, 0.1f, 0}, 0.5f, pz::Ease::InBounce, pz::Loop::PingPong);
}

void ActionManager::TweenScaleActionDifferentSize() {
  // For a node at scale 1 this goes down to 0.6, where TweenScaleAction goes down to 0.1.
  world().tweens().scale(node(), {0.6f, 0.6f, 0}, 0.5f, pz::Ease::InBounce, pz::Loop::PingPong);
}

void ActionManager::TweenRotateAction() {
  world().tweens().rotateBy(node(), {0, 0, -0.25f}, 0.6f, pz::Ease::InOutQuad, pz::Loop::PingPong);
}

void ActionManager::TweenRotate360Action() {
  world().tweens().rotateBy(node(), {3, 3, -3}, 1.5f, pz::Ease::Linear, pz::Loop::Restart);
}

void ActionManager::TweenRotate360FlipYAction() {
  world().tweens().rotateBy(node(), {0, -1, 0}, 0.8f, pz::Ease::Linear, pz::Loop::Restart);
}

void ActionManager::TweenPunchAction() {
  world().tweens().punchPosition(node(), {0.25f, 0.25f, 0}, 1.0f, pz::Ease::InOutQuad, pz::Loop::Restart);
}

void ActionManager::TweenShakeAction() {
  world().tweens().shakePosition(node(), {1, 1, 1}, 1.0f, pz::Ease::InCubic, pz::Loop::PingPong);
}

void ActionManager::TweenBlinkEyeAction(float time) {
  world().tweens().holdThenCall(node(), time, "BlinkEye");
}

void ActionManager::TweenBlinkAction(float time) { world().tweens().holdThenCall(node(), time, "Blink"); }

void ActionManager::BlinkEye() {
  // The scale itself is the only record of whether the overlay shows. The exact test against 0
  // works because kHidden writes exactly 0. From scale 1, the node hides 0.1 s after the start,
  // shows 2 or 3 s later, and hides again 0.1 s after that.
  if (node().localScale().x == 0) {
    node().setLocalScale(kVisible);
    TweenBlinkEyeAction(0.1f);
  } else {
    node().setLocalScale(kHidden);
    TweenBlinkEyeAction(static_cast<float>(std::uniform_int_distribution<int>(2, 3)(rng_)));
  }
}

void ActionManager::Blink() {
  // A full cycle takes 0.4 s. Showing sets the scale to 1, so a different size given by the
  // template is lost after the first blink.
  node().setLocalScale(node().localScale().x == 0 ? kVisible : kHidden);
  TweenBlinkAction(0.2f);
}

void ActionManager::PauseAllInScene(pz::Node* node) {
  // A null node, or one that is in no world, is ignored; the two helpers below do the same.
  if (node && node->world()) node->world()->tweens().pauseTree(*node);
}

void ActionManager::ResumeAllInScene(pz::Node* node) {
  if (node && node->world()) node->world()->tweens().resumeTree(*node);
}

void ActionManager::StopAllInScene(pz::Node* node) {
  // A blink is set up again only by its own callback, so once its pending hold is stopped nothing
  // here restarts it.
  if (node && node->world()) node->world()->tweens().stopTree(*node);
}
