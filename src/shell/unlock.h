// The unlock keys: which cooking steps are open, kept in the preference store
// between runs. Each step after the first is opened by a key spelled like its
// button on the map (shell/steps.h); the step before it writes it as 1, and
// the last step writes kFinalKey. A key counts as set only when its value is
// exactly 1.
#pragma once
#include <array>
#include <string_view>

#include "platform/services.h"
#include "shell/steps.h"

/// In the order the selection map reads them: the steps' keys, then kFinalKey.
inline constexpr auto kUnlockKeys = [] {
  constexpr size_t n = [] {
    size_t k = 1;
    for (const StepInfo& s : kSteps) k += s.locked ? 1 : 0;
    return k;
  }();
  std::array<std::string_view, n> keys{};
  size_t k = 0;
  for (const StepInfo& s : kSteps)
    if (s.locked) keys[k++] = unlockKeyOf(s);
  keys[k] = kFinalKey;
  return keys;
}();

inline bool isUnlocked(const pz::PrefStore& prefs, std::string_view key) { return prefs.getInt(key, 0) == 1; }
