// The family's switches: child mode, a grown-up's setting under which nothing
// leads out of the game (no links, no promotion, no quit from the title, no
// advertisement); the parent gate before every way out; the short story.
// Each is a settings key and a command-line flag that holds it for one run
// whatever the settings say.
#pragma once
#include <string_view>

#include "platform/component.h"

/// The settings key that keeps child mode on between runs.
inline constexpr const char* kChildModeKey = "childMode";
/// The settings key that puts the parent gate before every way out.
inline constexpr const char* kParentGateKey = "parentGate";
/// The settings key that tells the title's story in three panels.
inline constexpr const char* kShortStoryKey = "shortStory";

/// The settings key "reducedMotion": ambient decoration keeps still.
inline constexpr const char* kReducedMotionKey = "reducedMotion";

/// What a switch is while its settings key is missing: the gate is on, the rest off.
int switchDefault(std::string_view key);
/// A switch is what the command line set for this run, else its settings
/// key (non-zero is on), else its default.
bool switchOn(pz::World& world, const char* key);
/// Set for this run by the command line: the settings cannot change it.
bool switchForced(const char* key);
/// Holds the switch on (or off) for this run.
void forceSwitch(const char* key, bool on);
/// Lets the settings decide again.
void releaseSwitch(const char* key);

bool childMode(pz::World& world);

/// Whether the ways out of the game ask a grown-up first: on until a grown-up
/// turns it off in the panel (or --no-parent-gate for one run); off, the
/// rating, the maker's and the promotion buttons and the exit dialog act at once.
bool parentGateOn(pz::World& world);

/// Whether the title's story is the short one.
bool shortStory(pz::World& world);

/// On a control that leads out of the game: under child mode it hides itself
/// as soon as it would first show.
class HideInChildMode : public pz::ComponentOf<HideInChildMode> {
 public:
  void start() override;
};
