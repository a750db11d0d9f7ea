// Reports something the trace and the scenario runner watch for (a screen
// change, a cue, an ad call) to the world's observers.
#pragma once
#include <string>

#include "platform/services.h"
#include "platform/world.h"

inline void observe(pz::World& w, pz::Observed::Kind kind, std::string text, std::string extra = {}) {
  pz::Observed o{kind, std::move(text), std::move(extra), 0, 0.f};
  w.services().observers.emit(o);
}
