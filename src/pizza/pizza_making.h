// PizzaMaking: the controller of the pizza step, the last cooking step. Its
// screen has three panels shown one after another: the assembly (two sauces
// spread with spoons, six kinds of topping pieces and the cheese dropped on
// the dough, all by the tools' contact rows), the oven (switch it on, then off
// once the pizza is baked and before it burns) and the meal (four bites).
// The pizza is one node tree carried from panel to panel by re-parenting.
// Eight progress actions in all; a burnt pizza fails the step.
#pragma once
#include <array>
#include <vector>

#include "pizza/pizza_slots.h"
#include "steps/step_progress.h"

class PizzaMaking : public StepController<PizzaMaking> {
 public:
  static const StepTable kTable;

  // The level-fail sequence.
  pz::Node* levelfail = nullptr;
  pz::Node* characterAngry = nullptr;
  pz::Node* characterAngryPos = nullptr;
  pz::Node* tryAgain = nullptr;

  /// The dough ("dough"): the sauces and the layers that collect the pieces (PizzaChild).
  pz::Node* pizza = nullptr;
  /// The pizza's place in the oven (OvenPizzaChild): the baked look, and in
  /// it the burnt look (BakedChild).
  pz::Node* ovenPizza = nullptr;
  pz::Node* eatingPizza = nullptr;
  /// The oven switch in its "on" position; usable only once the pizza is baked.
  pz::Node* Onbtn = nullptr;
  pz::Node* offbtn = nullptr;
  pz::Node* btnhand = nullptr;
  /// Ten pieces of each kind, each with its baked and burnt looks (PieceChild).
  std::vector<pz::Node*> mashroom, capsicum, onion, chilli, tomato, meat;
  /// The bite stages, and the bite button and juice shown when the rating
  /// prompt closes (EatingPanelChild).
  pz::Node* eatingPanel = nullptr;
  pz::Node* eatingcharacter = nullptr;
  pz::Node* eatingcharacterPos = nullptr;
  pz::Node* nextovenbtn = nullptr;
  pz::Node* nexteatbtn = nullptr;
  pz::Node* ingredientScene = nullptr;
  pz::Node* ovenScene = nullptr;
  pz::Node* eatingScene = nullptr;
  /// The rating prompt of the meal.
  pz::Node* feedback = nullptr;
  int eatCount = 0;

  /// Whether the kind of topping gathered in the dough's `layer` has
  /// completed; each kind completes once, however many pieces come after.
  bool toppingComplete(PizzaChild layer) const;
  void markToppingComplete(PizzaChild layer);

  void fields(pz::FieldVisitor& v) override;

  /// Every button of the screen, told apart by the selected control's name.
  void onbtn();

  // The oven (pizza_oven.cpp).
  pz::Routine baking();
  pz::Routine burn();
  void ShowLevelFail();
  pz::Routine wait();

 private:
  void moveIntoOven();
  void switchOn();
  void switchOff();
  bool burnt() const;
  void bakedLook();
  void burntLook();

  // The meal (pizza_meal.cpp).
  void moveOntoTable();
  void bite();
  void closeFeedback();

  std::array<bool, std::size(Slots<PizzaChild>::names)> toppingDone_{};
  pz::RoutineHandle oven_;  // the baking, then the burn that follows it
};
