// The meal: the baked pizza goes onto the table, the chef joins, and four
// bites eat it; the last three are progress actions, the fourth completes the step.
#include "pizza/pizza_making.h"

#include "platform/node.h"
#include "shell/ads_manager.h"
#include "shell/child_mode.h"
#include "shell/sound_manager.h"

namespace {

struct BiteRow {
  int eatCount;
  int stage;      // eatingPanel child shown
  bool progress;
  bool hideBiteButton;  // eatingPanel child 4
};
constexpr BiteRow kBites[] = {
    {1, 0, false, false},
    {2, 1, true, false},
    {3, 2, true, false},
    {4, 3, true, true},
};

}  // namespace

void PizzaMaking::moveOntoTable() {
  AdsManager::instance()->ShowInterstitial();
  SoundManager::instance()->PlayClickSound();
  ovenPizza->setParentKeepWorld(eatingPizza);
  ovenPizza->setWorldPosition(eatingPizza->worldPosition());
  ovenPizza->setLocalScale({0.8f, 0.8f, 0.8f});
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
    eatingPanel->child(b.stage)->setActive(true);
    if (b.hideBiteButton) eatingPanel->child(4)->setActive(false);
    if (b.progress) progressAction();
  }
}

void PizzaMaking::closeFeedback() {
  feedback->setActive(false);
  eatingPanel->child(4)->setActive(true);
  eatingPanel->child(5)->setActive(true);
}
