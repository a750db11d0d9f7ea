// The follow-ups that contact rows start: delayed actions scheduled by name
// and timed routines. Each shows the next tool, hint or piece a moment after
// a pour or a cut, and some perform the step's progress action.
#include "platform/components.h"
#include "platform/node.h"
#include "steps/cutting_ingredients.h"
#include "steps/cutting_slots.h"
#include "steps/flour_slots.h"
#include "steps/knead_flour.h"
#include "steps/rolling_slots.h"
#include "steps/step_progress.h"
#include "tools/applicator_listener.h"
#include "tools/slots.h"

namespace {
void show(pz::Node* n) { n->setActive(true); }
void hide(pz::Node* n) { n->setActive(false); }
}  // namespace

void ApplicatorListener::Restart() {
  hide(slot(*this, RollingPinSlot::Oops));
  show(slot(*this, RollingPinSlot::Normal));
}

void ApplicatorListener::complete() {
  KneadFlour* kf = KneadFlour::instance();
  hide(kf->kneading3);
  show(kf->kneading);
}

void ApplicatorListener::peeling() {
  hide(&node());
  hide(hand);
  hide(slot(*this, VegetableKnifeSlot::Hint));
  show(slot(*this, VegetableKnifeSlot::Peeler));
}

void ApplicatorListener::cutting() {
  hide(slot(*this, PeelerSlot::Peeler));
  pz::Node* knife = slot(*this, PeelerSlot::Knife);
  show(knife);
  // The knife comes back in the hand that held it: the hand-over to this
  // tool hid its holding hand with it, and every later drag animates it.
  if (auto* back = knife->get<ApplicatorListener>(); back && back->hand) show(back->hand);
  show(slot(*this, PeelerSlot::Cut));
  hide(slot(*this, PeelerSlot::Whole));
}

void ApplicatorListener::LegCutting() {
  pz::Node* body = slot(*this, ChickenKnifeSlot::Body);
  slot(body, ChickenBodyChild::Leg)->get<pz::BoxCollider2D>()->setEnabled(true);
  show(slot(*this, ChickenKnifeSlot::LegHint));
}

void ApplicatorListener::legCutting() {
  slot(*this, ChickenKnifeSlot::Body)->setLocalEuler({0, 0, -71});
  show(slot(*this, ChickenKnifeSlot::Leg2Hint));
}

void ApplicatorListener::skinPeeling() {
  pz::Node* body = slot(*this, ChickenKnifeSlot::Body);
  body->setLocalEuler({0, 0, 0});
  hide(hand);
  step::progressActionOn("CuttingIngredients");
  hide(&node());
  show(slot(*this, ChickenKnifeSlot::Peeler));
  pz::Node* skin = slot(slot(body, ChickenBodyChild::Torso), TorsoChild::Skin);
  for (const auto& piece : skin->children()) piece->get<pz::BoxCollider2D>()->setEnabled(true);
}

void ApplicatorListener::chopping() {
  pz::Node* breast = slot(*this, ChickenKnifeSlot::Breast);
  slot(breast, BreastChild::Piece)->get<pz::Animator>()->play("movecutPiece");
  show(slot(breast, BreastChild::Slices));
}

pz::Routine ApplicatorListener::wait() {
  co_await pz::wait(6.0);
  slot(*this, FlourSlot::Sieve)->get<ApplicatorListener>()->setEnabled(true);
  show(slot(*this, FlourSlot::SieveHeap));
  hide(&node());
}

pz::Routine ApplicatorListener::wait1() {
  co_await pz::wait(6.0);
  KneadFlour* kf = KneadFlour::instance();
  hide(slot(*this, JugSlot::Pouring));
  show(slot(*this, JugSlot::Splash));
  MoveAction(kf->bowl, kf->ingredientbowlPos, 0.8f, pz::Ease::Linear);
  MoveAction(kf->mixer, kf->mixerPos, 1.0f, pz::Ease::Linear);
  kf->progressAction();
  co_await pz::wait(1.0);
  show(kf->mixerbar);
  show(slot(*this, JugSlot::MixerHint));
  hide(&node());
}

namespace {
// The sliced item goes aside; one frame later the next one comes in, so both
// move together.
pz::Routine swapItems(ApplicatorListener* t, size_t done, size_t next) {
  co_await pz::wait(1.0);
  CuttingIngredients* ci = CuttingIngredients::instance();
  t->MoveAction(ci->ingredient[done], ci->cutingredientPos, 0.8f, pz::Ease::Linear);
  co_await pz::wait(0.0);
  t->MoveAction(ci->ingredient[next], ci->ingredientPos, 0.8f, pz::Ease::Linear);
}
}  // namespace

pz::Routine ApplicatorListener::nextContent() { return swapItems(this, 0, 1); }

pz::Routine ApplicatorListener::nextContent1() { return swapItems(this, 1, 2); }
