#include "steps/cutting_ingredients.h"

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
}

void CuttingIngredients::start() { setViewContent(); }

void CuttingIngredients::setViewContent() {
  MoveAction(ingredient[0], ingredientPos, 1.0f, pz::Ease::Linear);
  MoveAction(knife, knifePos, 1.0f, pz::Ease::Linear);
}

void CuttingIngredients::onbtn() { leaveByNextButton(); }

void CuttingIngredients::Levelfail() {}
