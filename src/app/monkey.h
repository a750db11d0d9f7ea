// Random input for robustness runs: taps, presses, drags and back-key
// presses anywhere on the canvas, each followed by a random wait. The events
// come from a seeded std::mt19937 mapped by hand (not through the library's
// distributions), so a seed gives the same events on every machine.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/events.h"
#include "platform/math.h"

namespace pz::app {

struct MonkeyEvent {
  enum Kind { Tap, Press, Drag, Back } kind = Tap;
  Vec2 from, to;      // canvas units; `to` only for drags
  int frames = 1;     // press held / drag length / back held, in frames
  int waitAfter = 0;  // frames of rest after the event
};

/// Over a canvas `width` units wide (the screen's shape takes it from 1024 to 1792).
std::vector<MonkeyEvent> monkeyEvents(int count, uint32_t seed, float width = kCanvasWidth);

}  // namespace pz::app
