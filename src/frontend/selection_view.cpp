/*
 * Runs the selection map from three sides: a timed entrance, a poll of the unlock keys in update,
 * and taps matched to a step by the selected node's name. One index ties the step catalogue to the
 * popUp and button lists, so their orders must agree, and hasStall checks a pair before its nodes
 * are touched.
 */
#include "frontend/selection_view.h"

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/ads_manager.h"
#include "shell/game_scene.h"
#include "shell/navigation.h"
#include "shell/sound_manager.h"
#include "shell/steps.h"
#include "shell/unlock.h"

static const pz::Register<SelectionView> reg("SelectionView", {{"onFuncbtn", &SelectionView::onFuncbtn}});

pz::Ref<SelectionView> SelectionView::_instance;

SelectionView* SelectionView::instance() {
  // The cached reference is looked up again once it no longer yields a live map.
  if (SelectionView* p = _instance.get()) return p;
  if (!pz::World::hasCurrent()) return nullptr;
  _instance = pz::Ref<SelectionView>(pz::World::current().findFirst<SelectionView>());
  return _instance.get();
}

void SelectionView::fields(pz::FieldVisitor& v) {
  v.visit("character", character);
  v.visit("characterPos", characterPos);
  v.visit("popUp", popUp);
  v.visit("button", button);
}

void SelectionView::start() { SetViewContent(); }

void SelectionView::update() { onlock(); }

void SelectionView::SetViewContent() {
  MoveAction(character, characterPos, 0.8f, pz::Ease::Linear);
  startRoutine(content());
}

void SelectionView::MoveAction(pz::Node* obj, pz::Node* pos, float time, pz::Ease actionType) {
  world().tweens().moveTo(*obj, *pos, time, actionType);
}

pz::Routine SelectionView::content() {
  constexpr size_t kFirst = 0;  // the first step is never locked
  // As long as the walk started in SetViewContent, so the pointer shows on arrival; the button
  // opens 1.5 seconds later, 2.3 in all.
  co_await pz::wait(0.8);
  if (hasStall(kFirst)) popUp[kFirst]->setActive(true);
  co_await pz::wait(1.5);
  character->get<pz::Animator>()->play("excited");
  if (hasStall(kFirst)) button[kFirst]->get<pz::Button>()->setEnabled(true);
}

bool SelectionView::hasStall(size_t i) {
  if (i < popUp.size() && i < button.size() && popUp[i] && button[i]) return true;
  missingSaid_.resize(kStepCount);
  // onlock asks again on every frame, so without this flag a missing stall would fill the log.
  if (i < kStepCount && !missingSaid_[i]) {
    missingSaid_[i] = true;
    if (auto* platform = world().services().platform)
      platform->log("selection map: no stall for " + std::string(kSteps[i].sceneName) +
                    " (the template's popUp and button lists stop before it)");
  }
  return false;
}

void SelectionView::unlockStep(size_t i) {
  if (!hasStall(i)) return;
  button[i]->get<pz::Image>()->setColor({255, 255, 255, 255});
  button[i]->get<pz::Button>()->setEnabled(true);
  popUp[i]->setActive(true);
  button[i]->get<pz::Animator>()->setEnabled(true);
}

// Only the pointer and the button's animation stop; the button stays enabled, so a finished step
// can still be opened.
void SelectionView::retireStep(size_t i) {
  if (!hasStall(i)) return;
  popUp[i]->setActive(false);
  button[i]->get<pz::Animator>()->setEnabled(false);
}

void SelectionView::onlock() {
  const pz::PrefStore* prefs = world().services().prefs;
  if (!prefs) return;
  // Each key on its own, in cooking order: a set key unlocks its step even
  // when an earlier one is not set.
  for (size_t i = 1; i < kStepCount; ++i)
    if (kSteps[i].locked && isUnlocked(*prefs, unlockKeyOf(kSteps[i]))) {
      // Rising order matters: with the keys of steps 1 and 2 set, step 1 is unlocked and then
      // retired by step 2, which leaves the pointer on step 2 alone. Starting at 1 keeps i - 1 in
      // range.
      unlockStep(i);
      retireStep(i - 1);
    }
  // No later step retires the last one, so the final key does.
  if (isUnlocked(*prefs, kFinalKey)) {
    retireStep(kStepCount - 1);
    character->get<pz::Animator>()->play("character");
  }
}

bool SelectionView::selectedIs(std::string_view name) const {
  pz::Node* selected = world().events().selected();
  return selected && selected->name() == name;
}

void SelectionView::onFuncbtn() {
  for (const StepInfo& step : kSteps) {
    // Nodes are matched by name, so a button renamed in the template but not in the catalogue no
    // longer opens its step.
    if (!selectedIs(step.button)) continue;
    if (step.rewardedVideo)
      if (auto* ads = AdsManager::instance()) ads->ShowRewardedVideo();
    if (auto* sound = SoundManager::instance()) sound->PlayItemClickSound();
    if (auto* nav = NavigationManager::instance()) nav->ReplaceScene(step.scene);
    return;
  }
}
