#include "motion/title_tweens.h"

#include "platform/node.h"
#include "platform/world.h"
#include "shell/launch_cover.h"

static const pz::Register<animation> reg("animation");

void animation::fields(pz::FieldVisitor& v) {
  v.visit("title", title);
  v.visit("titleEndpoint", titleEndpoint);
  v.visit("btn", btn);
}

void animation::start() {
  if (launch_cover::covering(world())) {
    startRoutine(entranceAfterCover());
    return;
  }
  entrance();
}

void animation::entrance() {
  MoveAction(title, titleEndpoint, 2.0f, pz::Ease::Linear);
  ScaleAction(btn, 2.0f, 2.0f, pz::Ease::Linear);
}

// At launch the loading panel covers the title for its first seconds: the
// entrance waits for it to lift, or no child would ever see it.
pz::Routine animation::entranceAfterCover() {
  while (launch_cover::covering(world())) co_await pz::wait(0);
  entrance();
}

void animation::MoveAction(pz::Node* obj, pz::Node* pos, float time, pz::Ease actionType) {
  world().tweens().moveTo(*obj, *pos, time, actionType);
}

void animation::ScaleAction(pz::Node* obj, float scaleval, float time, pz::Ease actionType) {
  world().tweens().scale(*obj, {scaleval, scaleval, 0}, time, actionType);
}
