// The oven: switched on with "offButton", the pizza bakes for 6 s, then the
// switch can be used for 6 s more before the pizza burns and the step fails.
#include <vector>

#include "pizza/pizza_making.h"
#include "pizza/pizza_slots.h"
#include "platform/components.h"
#include "platform/node.h"
#include "shell/sound_manager.h"

namespace {

SoundManager& sound() { return *SoundManager::instance(); }

void setButtonUsable(pz::Node* button, bool on) { button->get<pz::Button>()->setEnabled(on); }

// The ring that ripples out from a switch while it is the thing to press:
// the off switch until the oven is on, the on switch once the pizza is baked
// and until it burns.
void pulse(pz::Node* button, bool on) {
  if (pz::Node* ring = button->findChild("pulse")) ring->setActive(on);
}

}  // namespace

void PizzaMaking::switchOn() {
  sound().PlayOvenbtnSound();
  sound().PlayOvenWorkingSound();
  offbtn->setActive(false);
  Onbtn->setActive(true);
  btnhand->setActive(false);
  oven_ = startRoutine(baking());
}

void PizzaMaking::switchOff() {
  offbtn->setActive(true);
  setButtonUsable(offbtn, false);
  pulse(offbtn, false);
  Onbtn->setActive(false);
  btnhand->setActive(false);
  // A burnt pizza fails at once; its burn routine is ended too, so that the
  // fail panel does not open a second time when that routine's wait runs out.
  oven_.stop();
  if (burnt()) {
    ShowLevelFail();
    return;
  }
  nexteatbtn->setActive(true);
  progressAction();
  winParticle->play();
  sound().PlayParticleSound();
}

bool PizzaMaking::burnt() const {
  return slot(slot(ovenPizza, OvenPizzaChild::Crust), BakedChild::Burnt)->activeInHierarchy();
}

pz::Routine PizzaMaking::baking() {
  co_await pz::wait(6.0);
  bakedLook();
  setButtonUsable(Onbtn, true);
  pulse(Onbtn, true);
  btnhand->setActive(true);
  sound().PlayOvenReadySound();
  co_await pz::wait(5.0);
  oven_ = startRoutine(burn());  // this one ends here; the oven's routine is now the burn
}

pz::Routine PizzaMaking::burn() {
  co_await pz::wait(1.0);
  burntLook();
  co_await pz::wait(1.0);
  ShowLevelFail();
}

void PizzaMaking::bakedLook() {
  pizza->get<pz::Image>()->setEnabled(false);
  slot(ovenPizza, OvenPizzaChild::Crust)->setActive(true);
  slot(pizza, PizzaChild::Cheeses)->setActive(false);
  slot(pizza, PizzaChild::SauceRed)->setActive(false);
  slot(pizza, PizzaChild::SauceWhite)->setActive(false);
  slot(ovenPizza, OvenPizzaChild::Cheese)->setActive(true);
  for (auto* kind : {&mashroom, &capsicum, &onion, &chilli, &tomato, &meat})
    for (pz::Node* piece : *kind) {
      piece->get<pz::Image>()->setEnabled(false);
      slot(piece, PieceChild::Baked)->setActive(true);
    }
}

void PizzaMaking::burntLook() {
  pulse(Onbtn, false);
  for (OvenPizzaChild baked : {OvenPizzaChild::Crust, OvenPizzaChild::Cheese}) {
    pz::Node* look = slot(ovenPizza, baked);
    look->get<pz::Image>()->setEnabled(false);
    slot(look, BakedChild::Burnt)->setActive(true);
  }
  for (auto* kind : {&mashroom, &capsicum, &onion, &chilli, &tomato, &meat})
    for (pz::Node* piece : *kind) {
      piece->get<pz::Image>()->setEnabled(false);
      slot(piece, PieceChild::Baked)->setActive(false);
      slot(piece, PieceChild::Burnt)->setActive(true);
    }
}

void PizzaMaking::ShowLevelFail() {
  // The step has failed: the switch has nothing left to do, and a tap on it
  // must not end the fail panel's routine before the try-again button shows.
  setButtonUsable(Onbtn, false);
  pulse(Onbtn, false);
  step::showLevelFail(levelfail, characterAngry, characterAngryPos);
  startRoutine(wait());
}

pz::Routine PizzaMaking::wait() { return step::levelFailWait(characterAngry, tryAgain); }
