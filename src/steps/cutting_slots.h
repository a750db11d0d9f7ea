// The two cutting steps' named slots (platform/slots.h): the obj lists of the
// peeler and of each screen's knife, and the parts of the food they reach.
#pragma once
#include "platform/slots.h"
#include "steps/cutting_ingredients.h"

/// The peeler's obj list, on both screens: the knife it hands over to, the
/// peeler itself, and the food's cut and whole looks.
enum class PeelerSlot { Knife, Peeler, Cut, Whole };
template <>
struct Slots<PeelerSlot> : InToolObj {
  static constexpr const char* names[] = {"knife", "peelar", "onionSlices|breast", "onionWhole|chickenBody"};
};

/// The vegetable knife's obj list.
enum class VegetableKnifeSlot { OnionTail, Hint, Peeler, OnionSlices, CapsicumSlices };
template <>
struct Slots<VegetableKnifeSlot> : InToolObj {
  static constexpr const char* names[] = {"tail", "knifeHint", "peelar", "onionSlices", "capsicumSlices"};
};

/// The chicken knife's obj list: the hint of each limb, the peeler, a place
/// left empty, the chicken's body and its breast.
enum class ChickenKnifeSlot { ArmHint, LegHint, Leg2Hint, Peeler, Empty, Body, Breast };
template <>
struct Slots<ChickenKnifeSlot> : InToolObj {
  static constexpr const char* names[] = {"armHint", "legHint",     "leg2Hint", "peelar",
                                          "",        "chickenBody", "breast"};
};

/// The onion's head and tail: the mark a stroke leaves.
enum class CutEndChild { Mark };
template <>
struct Slots<CutEndChild> : InChildren {
  static constexpr const char* names[] = {"cutMark"};
};

/// An olive: its look once the knife has been through it.
enum class OliveChild { Cut };
template <>
struct Slots<OliveChild> : InChildren {
  static constexpr const char* names[] = {"cut"};
};

/// The chicken's body.
enum class ChickenBodyChild { Torso, Leg2, Leg, Arm };
template <>
struct Slots<ChickenBodyChild> : InChildren {
  static constexpr const char* names[] = {"torso", "leg2", "leg", "arm"};
};

/// The torso: its skin, whose children are the pieces the peeler takes.
enum class TorsoChild { Skin };
template <>
struct Slots<TorsoChild> : InChildren {
  static constexpr const char* names[] = {"skin"};
};

/// The breast: the piece halved first, then the slices cut from it.
enum class BreastChild { Piece, Slices };
template <>
struct Slots<BreastChild> : InChildren {
  static constexpr const char* names[] = {"breastPiece", "breastSlices"};
};

/// The foods of a cutting screen (CuttingIngredients.ingredient): the first
/// comes in at the start, the others follow as each is done.
enum class FoodSlot { First };
template <>
struct Slots<FoodSlot> : InField<CuttingIngredients, &CuttingIngredients::ingredient> {
  static constexpr const char* names[] = {"onion|chicken"};
};
