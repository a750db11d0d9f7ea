// Ways out of the game: a configured link or a promotion page opened in the
// browser, and anything else that leaves (quitting). Each waits for a
// grown-up's answer at the gate, which is a screen of its own (the frontend's
// ParentGate registers itself here), so the shell and the steps ask for it
// without knowing that screen. With no gate registered nothing leads out.
#pragma once
#include <functional>
#include <string_view>

namespace pz {
class World;
}

namespace way_out {

/// The gate: asks a grown-up and calls `passed` on the right answer; false
/// when no gate could open. `leavesGame` is false for the parents' own panel.
using Gate = bool (*)(pz::World& world, std::function<void()> passed, bool leavesGame);
void setGate(Gate gate);

/// Asks the registered gate; false (and `passed` never runs) without one.
bool askGrownUp(pz::World& world, std::function<void()> passed, bool leavesGame = true);

/// Opens the configured link named `key` ("rateUsUrl", "promo7") or a
/// literal URL, once a grown-up has answered.
void openLink(pz::World& world, std::string_view key);
/// Opens promotion link `number` (1 .. 30), the same way.
void openPromoLink(pz::World& world, int number);

}  // namespace way_out
