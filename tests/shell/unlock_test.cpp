// The unlock keys: spelled as the selection map's step buttons, and set only
// by a value of exactly 1.
#include "shell/unlock.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell_fakes.h"

namespace {

TEST(Unlock, OnlyAValueOfExactlyOneCounts) {
  shelltest::MemPrefs prefs;
  EXPECT_FALSE(isUnlocked(prefs, "cheeseButton"));  // absent: a first run
  const std::pair<int, bool> table[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {0x10001, false}};
  for (auto [value, set] : table) {
    prefs.setInt("cheeseButton", value);
    EXPECT_EQ(isUnlocked(prefs, "cheeseButton"), set) << value;
  }
}

TEST(Unlock, KeysAreIndependent) {
  shelltest::MemPrefs prefs;
  prefs.setInt("pizzaButton", 1);
  EXPECT_TRUE(isUnlocked(prefs, "pizzaButton"));
  EXPECT_FALSE(isUnlocked(prefs, "cheeseButton"));
}

TEST(Unlock, TheStoredKeyNamesNeverChange) {
  // Stored on players' devices: a rename would lock every finished step again.
  // A step added later brings a key of its own before "final".
  const std::vector<std::string_view> shipped = {"doughButton", "ingredientButton", "cheeseButton",
                                                 "chickenButton", "pizzaButton"};
  ASSERT_GT(kUnlockKeys.size(), shipped.size());
  EXPECT_EQ(std::vector<std::string_view>(kUnlockKeys.begin(), kUnlockKeys.begin() + long(shipped.size())),
            shipped);
  EXPECT_EQ(kUnlockKeys.back(), "final");
}

}  // namespace
