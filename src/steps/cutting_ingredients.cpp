#include "steps/cutting_ingredients.h"

#include <algorithm>

#include "platform/components.h"
#include "platform/node.h"
#include "steps/cutting_slots.h"

static const pz::Register<CuttingIngredients> reg("CuttingIngredients",
                                                  {PZ_STEP_OPS(CuttingIngredients),
                                                   {"setViewContent", &CuttingIngredients::setViewContent},
                                                   {"onbtn", &CuttingIngredients::onbtn},
                                                   {"Levelfail", &CuttingIngredients::Levelfail}});

namespace {
// Both cases are tested in this order; each screen shows only its own button.
constexpr NextButton kNext[] = {{"nextButton", nextKeyOf(GameScene::LEVEL2)},
                                {"nextButton1", nextKeyOf(GameScene::LEVEL4)}};
}  // namespace

const StepTable CuttingIngredients::kTable{"CuttingIngredients", kPreparationProgress, true, 3.0, kNext,
                                           LeaveBy::SetGameScene};

void CuttingIngredients::fields(pz::FieldVisitor& v) {
  visitStepFields(v);
  v.visit("knife", knife);
  v.visit("knifePos", knifePos);
  v.visit("ingredient", ingredient);
  v.visit("ingredientPos", ingredientPos);
  v.visit("cutingredientPos", cutingredientPos);
  v.visit("crumbs", crumbs);
}

void CuttingIngredients::start() { setViewContent(); }

void CuttingIngredients::setViewContent() {
  MoveAction(slot(*this, FoodSlot::First), ingredientPos, 1.0f, pz::Ease::Linear);
  MoveAction(knife, knifePos, 1.0f, pz::Ease::Linear);
}

void CuttingIngredients::onbtn() { leaveByNextButton(); }

void CuttingIngredients::Levelfail() {}

namespace {
bool holds(const pz::Node* item, const pz::Node* n) {
  for (; n; n = n->parent())
    if (n == item) return true;
  return false;
}

// How far the node's ancestors turn it, in degrees (they only turn in the plane).
float ancestorsTurn(const pz::Node& n) {
  float z = 0;
  for (const pz::Node* p = n.parent(); p; p = p->parent()) z += p->localEuler().z;
  return z;
}
}  // namespace

void CuttingIngredients::reactToStroke(pz::Node& piece) {
  for (size_t i = 0; i < ingredient.size(); ++i) {
    if (!holds(ingredient[i], &piece)) continue;
    if (auto* squash = ingredient[i]->get<pz::Animator>()) {
      // play() leaves a state that is already playing alone; each stroke
      // starts the squash over.
      squash->state.clear();
      squash->play("squash");
    }
    // The crumbs list may be shorter than ingredient or have null entries; such an item only
    // squashes.
    if (i < crumbs.size() && crumbs[i]) {
      crumbs[i]->setWorldPosition(piece.worldPosition());
      if (auto* bits = crumbs[i]->get<pz::ParticleSystem>()) bits->play();
    }
    return;
  }
}

void CuttingIngredients::landWhenFallen(pz::Node& piece) {
  // Queuing a piece that is still falling again has no effect, so it lands once.
  if (std::find(falling_.begin(), falling_.end(), &piece) == falling_.end()) falling_.push_back(&piece);
}

void CuttingIngredients::update() {
  for (auto it = falling_.begin(); it != falling_.end();) {
    pz::Node* n = *it;
    pz::Vec3 p = n->worldPosition();
    // How far the piece's rectangle reaches below its position, in world
    // units, as it is turned: its lowest corner rests on the counter.
    pz::Vec2 c[4];
    n->worldCorners(c);
    float lowest = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    float restY = kCounterY + (p.y - lowest);
    if (p.y > restY) {
      ++it;
      continue;
    }
    if (auto* body = n->get<pz::RigidBody2D>()) {
      body->setGravityScale(0);
      body->setVelocity({0, 0});
    }
    n->setWorldPosition({p.x, restY, p.z});
    landed_.push_back({n, {p.x, restY, p.z}, ancestorsTurn(*n)});
    it = falling_.erase(it);
  }
  for (Landed& l : landed_) {
    if (float turn = ancestorsTurn(*l.piece); turn != l.turn) {
      pz::Vec3 e = l.piece->localEuler();
      l.piece->setLocalEuler({e.x, e.y, e.z + l.turn - turn});
      l.turn = turn;
    }
    if (l.piece->worldPosition() != l.at) l.piece->setWorldPosition(l.at);
  }
}
