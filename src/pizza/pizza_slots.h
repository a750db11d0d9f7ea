// The pizza step's named slots (platform/slots.h): the obj lists of the spoons
// and the topping pieces, and the parts of the dough, the oven's pizza, the
// pieces and the meal that the rows and the controller reach.
#pragma once
#include "platform/slots.h"

/// A spoon's obj list: its sauce gauge, the spreading hint, and the bowl of
/// the tool that comes next.
enum class SpoonSlot { Gauge, SpreadHint, Next };
template <>
struct Slots<SpoonSlot> : InToolObj {
  static constexpr const char* names[] = {"gaugeRed|gaugeWhite", "spreadHint", "spoon1Bowl|mashroomTray"};
};

/// A sauce gauge's child: its fill.
enum class GaugeChild { Fill };
template <>
struct Slots<GaugeChild> : InChildren {
  static constexpr const char* names[] = {"fill"};
};

/// A topping piece's obj list: the tray of its kind, and the tray of the
/// kind that comes next (none after the meat, which opens the oven).
enum class ToppingSlot { Tray, NextTray };
template <>
struct Slots<ToppingSlot> : InToolObj {
  static constexpr const char* names[] = {"*Tray", "*Tray|"};
};

/// The dough: the two sauces with their sparkle between them, then a layer a
/// kind of topping that collects its pieces.
enum class PizzaChild {
  SauceRed,
  Sparkle,
  SauceWhite,
  Mashrooms,
  Capsicums,
  Onions,
  Chillis,
  Tomatos,
  Meats,
  Cheeses
};
template <>
struct Slots<PizzaChild> : InChildren {
  static constexpr const char* names[] = {"sauceRed", "sauceSparkle", "sauceWhite", "mashrooms", "capsicums",
                                          "onions",   "chillis",      "tomatos",    "meats",     "cheeses"};
};

/// The pizza's place in the oven: its baked crust and melted cheese.
enum class OvenPizzaChild { Rack, Crust, Cheese };
template <>
struct Slots<OvenPizzaChild> : InChildren {
  static constexpr const char* names[] = {"rack", "bakedCrust", "meltedCheese"};
};

/// The baked crust's and the melted cheese's child: their burnt look.
enum class BakedChild { Burnt };
template <>
struct Slots<BakedChild> : InChildren {
  static constexpr const char* names[] = {"burntCrust|smoke"};
};

/// A topping piece's looks in the oven.
enum class PieceChild { Baked, Burnt };
template <>
struct Slots<PieceChild> : InChildren {
  static constexpr const char* names[] = {"baked", "burnt"};
};

/// The meal: the pizza after each bite, the bite button and the juice.
enum class EatingPanelChild { Bite1, Bite2, Bite3, Bite4, BiteButton, Juice };
template <>
struct Slots<EatingPanelChild> : InChildren {
  static constexpr const char* names[] = {"bite1", "bite2", "bite3", "bite4", "bite", "juice"};
};
