// The kneading's timetable, in presses of the kneading panel as
// KneadFlour::kneadingCount counts them: presses 1 to 10 knead the dough,
// 11 to 13 fold it, a stage a press, and 14 to 16 knead it again; the release
// of the 16th completes the step. The controller's presses and releases and
// the folding piece's landing (a contact row) both read it.
#pragma once
#include <cstddef>
#include <iterator>

#include "steps/knead_flour.h"

namespace knead {

/// Shakes of the sieve over the bowl until the flour is through: the sieve
/// then goes aside with nothing left in it (the contact row and the sieve's
/// drag both read it).
inline constexpr int kSiftShakes = 25;

/// A run of presses, first to last.
struct Presses {
  int first, last;
};
inline constexpr Presses kKneading{1, 10};
inline constexpr Presses kFolding{11, 13};
inline constexpr Presses kKneadingAgain{14, 16};

/// A fold: the press that makes it, the stage it drops, and the call its
/// landing makes a second later to bring on what comes next.
struct Fold {
  int press;
  pz::Node* KneadFlour::*stage;
  const char* landed;
};
inline constexpr Fold kFolds[] = {
    {11, &KneadFlour::kneading1, "nextstep"},   // KneadFlour: the second stage
    {12, &KneadFlour::kneading2, "nextstep1"},  // KneadFlour: the third stage
    {13, &KneadFlour::kneading3, "complete"},   // the folding piece: the dough to knead again
};
inline constexpr const Fold& kLastFold = kFolds[std::size(kFolds) - 1];

/// Flour lumps left on the dough at rest after `count` presses: each
/// kneading press smooths one away, so every press leaves something to see.
/// The folds bring back one for each press of the second kneading.
constexpr int lumpsLeft(int count) {
  if (count <= kKneading.last) return kKneading.last - count;
  if (count < kKneadingAgain.first) return kKneadingAgain.last - kKneadingAgain.first + 1;
  return count < kKneadingAgain.last ? kKneadingAgain.last - count : 0;
}
/// The lumps the dough starts with, one for each press of the first kneading.
inline constexpr int kLumps = kKneading.last - kKneading.first + 1;
static_assert(lumpsLeft(0) == kLumps && lumpsLeft(kKneading.last) == 0 &&
              lumpsLeft(kKneadingAgain.last) == 0);

/// The fold that the press bringing the count to `count` makes, or nullptr.
constexpr const Fold* foldAt(int count) {
  for (const Fold& f : kFolds)
    if (f.press == count) return &f;
  return nullptr;
}

/// Folds, 1 to 3, in the order they come; 0 for a press that folds nothing.
constexpr int foldNumber(int count) {
  const Fold* f = foldAt(count);
  return f ? static_cast<int>(f - kFolds) + 1 : 0;
}

constexpr bool foldsFillTheirPresses() {
  if (std::size(kFolds) != static_cast<size_t>(kFolding.last - kFolding.first + 1)) return false;
  for (size_t i = 0; i < std::size(kFolds); ++i)
    if (kFolds[i].press != kFolding.first + static_cast<int>(i)) return false;
  return true;
}
static_assert(kKneading.first == 1 && kKneading.last + 1 == kFolding.first &&
                  kFolding.last + 1 == kKneadingAgain.first,
              "the three runs of presses follow one another from the first press");
static_assert(foldsFillTheirPresses(), "one fold a press of the folding run, in order");

}  // namespace knead
