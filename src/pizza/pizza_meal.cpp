// The meal: the baked pizza goes onto the table, the chef joins, and four
// bites eat it; the last three are progress actions, the fourth completes the step.
#include "pizza/pizza_making.h"
#include "pizza/pizza_slots.h"

#include "platform/component.h"
#include "platform/node.h"
#include "shell/ads_manager.h"
#include "shell/child_mode.h"
#include "shell/sound_manager.h"

namespace {

struct BiteRow {
  int eatCount;
  EatingPanelChild stage;  // shown
  bool progress;
  bool hideBiteButton;
};
constexpr BiteRow kBites[] = {
    {1, EatingPanelChild::Bite1, false, false},
    {2, EatingPanelChild::Bite2, true, false},
    {3, EatingPanelChild::Bite3, true, false},
    {4, EatingPanelChild::Bite4, true, true},
};

// The baked pizza's toppings were tools while it was assembled; at the table
// they are food, and only what the meal asks for (the bites) answers.
void putToolsAway(pz::Node& n) {
  for (const auto& c : n.components())
    if (c->handlesDrag() || c->handlesPress() || c->handlesClick()) c->setEnabled(false);
  for (const auto& c : n.children()) putToolsAway(*c);
}

}  // namespace

void PizzaMaking::moveOntoTable() {
  AdsManager::instance()->ShowInterstitial();
  SoundManager::instance()->PlayClickSound();
  ovenPizza->setParentKeepWorld(eatingPizza);
  ovenPizza->setWorldPosition(eatingPizza->worldPosition());
  ovenPizza->setLocalScale({0.8f, 0.8f, 0.8f});
  putToolsAway(*ovenPizza);
  nexteatbtn->setActive(false);
  eatingScene->setActive(true);
  ovenScene->setActive(false);
  MoveAction(eatingcharacter, eatingcharacterPos, 0.8f, pz::Ease::Linear);
  // Under child mode the card that asks for a rating never shows: the table
  // is laid as if it had been put away, and the meal goes on.
  if (childMode(world())) closeFeedback();
}

void PizzaMaking::bite() {
  SoundManager::instance()->PlayEatSound();
  ++eatCount;
  for (const BiteRow& b : kBites) {
    if (b.eatCount != eatCount) continue;
    slot(eatingPanel, b.stage)->setActive(true);
    if (b.hideBiteButton) slot(eatingPanel, EatingPanelChild::BiteButton)->setActive(false);
    if (b.progress) progressAction();
  }
}

void PizzaMaking::closeFeedback() {
  feedback->setActive(false);
  slot(eatingPanel, EatingPanelChild::BiteButton)->setActive(true);
  slot(eatingPanel, EatingPanelChild::Juice)->setActive(true);
}
