// The follow-ups that contact rows start: delayed actions scheduled by name
// and timed routines. Each shows the next tool, hint or piece a moment after
// a pour or a cut, and some perform the step's progress action.
#include "platform/components.h"
#include "platform/node.h"
#include "steps/cutting_ingredients.h"
#include "steps/knead_flour.h"
#include "steps/step_progress.h"
#include "tools/applicator_listener.h"

namespace {
void show(pz::Node* n) { n->setActive(true); }
void hide(pz::Node* n) { n->setActive(false); }
}  // namespace

void ApplicatorListener::Restart() {
  hide(obj[0]);
  show(obj[1]);
}

void ApplicatorListener::complete() {
  KneadFlour* kf = KneadFlour::instance();
  hide(kf->kneading3);
  show(kf->kneading);
}

void ApplicatorListener::peeling() {
  hide(&node());
  hide(hand);
  hide(obj[1]);
  show(obj[2]);
}

void ApplicatorListener::cutting() {
  hide(obj[1]);
  show(obj[0]);
  // The knife comes back in the hand that held it: the hand-over to this
  // tool hid its holding hand with it, and every later drag animates it.
  if (auto* back = obj[0]->get<ApplicatorListener>(); back && back->hand) show(back->hand);
  show(obj[2]);
  hide(obj[3]);
}

void ApplicatorListener::LegCutting() {
  obj[5]->child(2)->get<pz::BoxCollider2D>()->setEnabled(true);
  show(obj[1]);
}

void ApplicatorListener::legCutting() {
  obj[5]->setLocalEuler({0, 0, -71});
  show(obj[2]);
}

void ApplicatorListener::skinPeeling() {
  obj[5]->setLocalEuler({0, 0, 0});
  hide(hand);
  step::progressActionOn("CuttingIngredients");
  hide(&node());
  show(obj[3]);
  pz::Node* skin = obj[5]->child(0)->child(0);
  for (size_t i = 0; i < 12; ++i) skin->child(i)->get<pz::BoxCollider2D>()->setEnabled(true);
}

void ApplicatorListener::chopping() {
  obj[6]->child(0)->get<pz::Animator>()->play("movecutPiece");
  show(obj[6]->child(1));
}

pz::Routine ApplicatorListener::wait() {
  co_await pz::wait(6.0);
  obj[1]->get<ApplicatorListener>()->setEnabled(true);
  show(obj[2]);
  hide(&node());
}

pz::Routine ApplicatorListener::wait1() {
  co_await pz::wait(6.0);
  KneadFlour* kf = KneadFlour::instance();
  hide(obj[0]);
  show(obj[1]);
  MoveAction(kf->bowl, kf->ingredientbowlPos, 0.8f, pz::Ease::Linear);
  MoveAction(kf->mixer, kf->mixerPos, 1.0f, pz::Ease::Linear);
  kf->progressAction();
  co_await pz::wait(1.0);
  show(kf->mixerbar);
  show(obj[2]);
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
