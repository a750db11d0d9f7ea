// Child mode: a grown-up's setting under which nothing leads out of the game
// (no links, no promotion, no quit from the title, no advertisement). It is
// the settings key "childMode", or the --child-mode flag for one run.
#pragma once
#include "platform/component.h"

/// The settings key that keeps child mode on between runs.
inline constexpr const char* kChildModeKey = "childMode";
/// The settings key that puts the parent gate before every way out.
inline constexpr const char* kParentGateKey = "parentGate";

bool childMode(pz::World& world);
/// Turns child mode on for this run whatever the settings say (the flag).
void forceChildMode(bool on);

/// Whether the ways out of the game ask a grown-up first. A family's choice
/// (the grown-ups' settings, or --parent-gate): without it the rating, the
/// maker's and the promotion buttons and the exit dialog act at once.
bool parentGateOn(pz::World& world);
void forceParentGate(bool on);

/// On a control that leads out of the game: under child mode it hides itself
/// as soon as it would first show.
class HideInChildMode : public pz::ComponentOf<HideInChildMode> {
 public:
  void start() override;
};
