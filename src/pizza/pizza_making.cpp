/*
 * Routes the pizza screen's button presses to their actions and moves the pizza from the assembly
 * panel into the oven. The buttons share one operation, onbtn, which picks the action from the
 * selected control's name. The pizza stays the same node when it changes panels, so whatever hangs
 * under it goes along. Flags kept per layer record which kinds of topping have completed.
 */
#include "pizza/pizza_making.h"

#include <string>

#include "platform/node.h"
#include "shell/ads_manager.h"
#include "shell/game_scene.h"
#include "shell/navigation.h"
#include "shell/sound_manager.h"
#include "shell/way_out.h"

static const pz::Register<PizzaMaking> reg("PizzaMaking", {PZ_STEP_OPS(PizzaMaking),
                                                           {"onbtn", &PizzaMaking::onbtn},
                                                           {"ShowLevelFail", &PizzaMaking::ShowLevelFail}});

namespace {
constexpr NextButton kNext[] = {{"nextButton", nextKeyOf(GameScene::LEVEL5)}};
}

const StepTable PizzaMaking::kTable{"PizzaMaking", kPizzaProgress, false, 2.0, kNext, LeaveBy::SetGameScene};

void PizzaMaking::fields(pz::FieldVisitor& v) {
  visitStepFields(v);
  v.visit("levelfail", levelfail);
  v.visit("characterAngry", characterAngry);
  v.visit("characterAngryPos", characterAngryPos);
  v.visit("tryAgain", tryAgain);
  v.visit("pizza", pizza);
  v.visit("ovenPizza", ovenPizza);
  v.visit("eatingPizza", eatingPizza);
  v.visit("Onbtn", Onbtn);
  v.visit("offbtn", offbtn);
  v.visit("btnhand", btnhand);
  v.visit("mashroom", mashroom);
  v.visit("capsicum", capsicum);
  v.visit("onion", onion);
  v.visit("chilli", chilli);
  v.visit("tomato", tomato);
  v.visit("meat", meat);
  v.visit("eatingPanel", eatingPanel);
  v.visit("eatingcharacter", eatingcharacter);
  v.visit("eatingcharacterPos", eatingcharacterPos);
  v.visit("nextovenbtn", nextovenbtn);
  v.visit("nexteatbtn", nexteatbtn);
  v.visit("ingredientScene", ingredientScene);
  v.visit("ovenScene", ovenScene);
  v.visit("eatingScene", eatingScene);
  v.visit("feedback", feedback);
  v.visit("eatCount", eatCount);
}

// All nine cases are tested in this order; a name matches at most one.
void PizzaMaking::onbtn() {
  auto is = [this](const char* name) { return world().events().selectedName() == name; };
  if (is("nextovenButton")) moveIntoOven();
  // The control's name tells the position the switch shows, not what a press does: pressing it
  // while on turns the oven off, and offButton below turns it on.
  if (is("onButton")) switchOff();
  if (is("nexteatingButton")) moveOntoTable();
  if (is("offButton")) switchOn();
  if (is("bitebtn")) bite();
  if (is("tryAgainButton")) {
    SoundManager::instance()->PlayClickSound();
    NavigationManager::instance()->SetGameScene(GameScene::LEVEL5);
    return;  // this screen is gone
  }
  if (is("nextButton")) {
    leaveByNextButton();
    return;
  }
  if (is("rateButton")) way_out::openLink(world(), "rateUsUrl");
  if (is("laterButton")) closeFeedback();
}

// The layer's enum value is the array index, and the array is as long as the list of slot names,
// so PizzaChild and its names must grow together.
bool PizzaMaking::toppingComplete(PizzaChild layer) const { return toppingDone_[static_cast<size_t>(layer)]; }

void PizzaMaking::markToppingComplete(PizzaChild layer) { toppingDone_[static_cast<size_t>(layer)] = true; }

void PizzaMaking::moveIntoOven() {
  AdsManager::instance()->ShowInterstitial();
  ingredientScene->setActive(false);
  ovenScene->setActive(true);
  // The parent changes first, so the 1.4 scale set afterwards is relative to ovenPizza. The
  // position is copied as well because this re-parenting keeps the pizza where it was in the
  // world.
  pizza->setParentKeepWorld(ovenPizza);
  pizza->setWorldPosition(ovenPizza->worldPosition());
  pizza->setLocalScale({1.4f, 1.4f, 1.4f});
  nextovenbtn->setActive(false);
}
