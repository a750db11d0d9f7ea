// CuttingIngredients: the controller of the two cutting steps, vegetables and
// chicken, which share one screen layout. At creation it slides the first
// food item to the cutting place and the knife in; the knife's and the
// peeler's contacts then perform the five progress actions, and the tool's
// sequences move the next item in through `ingredient`, `ingredientPos` and
// `cutingredientPos`. The screens differ only in their templates: the food
// items and the name of the next button.
#pragma once
#include <vector>

#include "platform/math.h"
#include "steps/step_progress.h"

class CuttingIngredients : public StepController<CuttingIngredients> {
 public:
  static const StepTable kTable;

  pz::Node* knife = nullptr;
  pz::Node* knifePos = nullptr;
  /// The food items in cutting order (onion, capsicum, olives; or the chicken).
  std::vector<pz::Node*> ingredient;
  /// Where the item being cut stands.
  pz::Node* ingredientPos = nullptr;
  /// Where a finished item is put aside.
  pz::Node* cutingredientPos = nullptr;
  /// One particle emitter per item of `ingredient`: the bits a stroke knocks off it.
  std::vector<pz::Node*> crumbs;

  void fields(pz::FieldVisitor& v) override;
  void start() override;

  void setViewContent();
  /// "nextButton" unlocks the cheese step, "nextButton1" the pizza step.
  void onbtn();
  /// No code calls it: these steps cannot fail and their screens have no
  /// level-fail panel, so it does nothing.
  void Levelfail();

  /// Every stroke of the knife or the peeler on a piece of an item: the item
  /// gives a little squash and bits fly off the piece at once. Most strokes
  /// only count towards a cut, and a young child must still see each land.
  /// It changes nothing that the cut depends on.
  void reactToStroke(pz::Node& piece);

  /// A piece that has come off (an onion end, peel, the capsicum's stalk, an
  /// olive, the chicken's wing and legs) falls, and lands on the counter in
  /// front of the board rather than dropping out of the picture: the child
  /// sees where the cut part went.
  void landWhenFallen(pz::Node& piece);
  void update() override;

  /// The height, in world units, of the counter a fallen piece's foot rests
  /// on: a little above the canvas's foot (-5), so the whole piece shows.
  static constexpr float kCounterY = -4.75f;

 private:
  struct Landed {
    pz::Node* piece;
    pz::Vec3 at;
    float turn;  // its ancestors' turn (degrees) when it landed
  };
  std::vector<pz::Node*> falling_;
  // Pieces stay where and as they landed when the item they came off is put
  // aside or turned (the chicken turns to show its second leg).
  std::vector<Landed> landed_;
};
