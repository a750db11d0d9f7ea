#include "motion/title_tweens.h"

#include "platform/node.h"
#include "platform/world.h"

static const pz::Register<animation> reg("animation");

void animation::fields(pz::FieldVisitor& v) {
  v.visit("title", title);
  v.visit("titleEndpoint", titleEndpoint);
  v.visit("btn", btn);
}

void animation::start() {
  MoveAction(title, titleEndpoint, 2.0f, pz::Ease::Linear);
  ScaleAction(btn, 2.0f, 2.0f, pz::Ease::Linear);
}

void animation::MoveAction(pz::Node* obj, pz::Node* pos, float time, pz::Ease actionType) {
  world().tweens().move(*obj, pos->worldPosition().xy(), time, actionType);
}

void animation::ScaleAction(pz::Node* obj, float scaleval, float time, pz::Ease actionType) {
  world().tweens().scale(*obj, {scaleval, scaleval, 0}, time, actionType);
}
