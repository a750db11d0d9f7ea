// The family's switches: child mode, a grown-up's setting under which nothing
// leads out of the game (no links, no promotion, no quit from the title, no
// advertisement); the parent gate before every way out; the short story.
// Each is a settings key and a command-line flag that turns it on for one
// run whatever the settings say.
#pragma once
#include "platform/component.h"

/// The settings key that keeps child mode on between runs.
inline constexpr const char* kChildModeKey = "childMode";
/// The settings key that puts the parent gate before every way out.
inline constexpr const char* kParentGateKey = "parentGate";
/// The settings key that tells the title's story in three panels.
inline constexpr const char* kShortStoryKey = "shortStory";

/// A switch is on when the command line turned it on for this run, or its
/// settings key holds a non-zero number.
bool switchOn(pz::World& world, const char* key);
/// Turned on for this run by the command line: the settings cannot turn it off.
bool switchForced(const char* key);
void forceSwitch(const char* key, bool on);

bool childMode(pz::World& world);

/// Whether the ways out of the game ask a grown-up first. A family's choice
/// (the grown-ups' settings, or --parent-gate): without it the rating, the
/// maker's and the promotion buttons and the exit dialog act at once.
bool parentGateOn(pz::World& world);

/// Whether the title's story is the short one.
bool shortStory(pz::World& world);

/// On a control that leads out of the game: under child mode it hides itself
/// as soon as it would first show.
class HideInChildMode : public pz::ComponentOf<HideInChildMode> {
 public:
  void start() override;
};
