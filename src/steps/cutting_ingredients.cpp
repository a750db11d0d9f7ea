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
    if (i < crumbs.size() && crumbs[i]) {
      crumbs[i]->setWorldPosition(piece.worldPosition());
      if (auto* bits = crumbs[i]->get<pz::ParticleSystem>()) bits->play();
    }
    return;
  }
}

void CuttingIngredients::landWhenFallen(pz::Node& piece) {
  if (std::find(falling_.begin(), falling_.end(), &piece) == falling_.end()) falling_.push_back(&piece);
}

void CuttingIngredients::update() {
  for (auto it = falling_.begin(); it != falling_.end();) {
    pz::Node* n = *it;
    pz::Vec3 p = n->worldPosition();
    // The piece's rectangle below its centre, in world units (as it is turned).
    pz::Vec2 half = n->worldMatrix().applyLinear({0, n->sizeDelta.y * 0.5f});
    float restY = kCounterY + half.length();
    if (p.y > restY) {
      ++it;
      continue;
    }
    if (auto* body = n->get<pz::RigidBody2D>()) {
      body->setGravityScale(0);
      body->setVelocity({0, 0});
    }
    n->setWorldPosition({p.x, restY, p.z});
    landed_.push_back({n, {p.x, restY, p.z}});
    it = falling_.erase(it);
  }
  for (const Landed& l : landed_)
    if (l.piece->worldPosition() != l.at) l.piece->setWorldPosition(l.at);
}
