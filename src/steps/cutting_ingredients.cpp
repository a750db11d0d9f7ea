#include "steps/cutting_ingredients.h"

#include "platform/components.h"
#include "platform/node.h"

static const pz::Register<CuttingIngredients> reg("CuttingIngredients",
                                                  {PZ_STEP_OPS(CuttingIngredients),
                                                   {"setViewContent", &CuttingIngredients::setViewContent},
                                                   {"onbtn", &CuttingIngredients::onbtn},
                                                   {"Levelfail", &CuttingIngredients::Levelfail}});

namespace {
// Both cases are tested in this order; each screen shows only its own button.
constexpr NextButton kNext[] = {{"nextButton", "cheeseButton"}, {"nextButton1", "pizzaButton"}};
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
  MoveAction(ingredient[0], ingredientPos, 1.0f, pz::Ease::Linear);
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
