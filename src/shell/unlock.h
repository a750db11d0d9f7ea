// The unlock keys: which cooking steps are open, kept in the preference store
// between runs. Each is written as 1 by the step before it; a key counts as
// set only when its value is exactly 1.
#pragma once
#include <array>
#include <string_view>

#include "platform/services.h"

inline constexpr std::string_view kDoughButtonKey = "doughButton";          // LEVEL1 open
inline constexpr std::string_view kIngredientButtonKey = "ingredientButton";  // LEVEL2 open
inline constexpr std::string_view kCheeseButtonKey = "cheeseButton";        // LEVEL3 open
inline constexpr std::string_view kChickenButtonKey = "chickenButton";      // LEVEL4 open
inline constexpr std::string_view kPizzaButtonKey = "pizzaButton";          // LEVEL5 open
inline constexpr std::string_view kFinalKey = "final";                      // every step finished

/// In the order the selection map reads them.
inline constexpr std::array<std::string_view, 6> kUnlockKeys = {
    kDoughButtonKey, kIngredientButtonKey, kCheeseButtonKey,
    kChickenButtonKey, kPizzaButtonKey, kFinalKey};

inline bool isUnlocked(const pz::PrefStore& prefs, std::string_view key) {
  return prefs.getInt(key, 0) == 1;
}
