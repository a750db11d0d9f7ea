// A player's tap in a world the test ticks itself: press, a frame, release,
// a frame, at a point in canvas units.
#pragma once
#include "platform/events.h"
#include "platform/math.h"
#include "platform/world.h"

namespace pztest {

inline void tapAt(pz::World& world, pz::Vec2 canvas) {
  world.events().pointerDown(canvas);
  world.tick();
  world.events().pointerUp(canvas);
  world.tick();
}

/// Where `n` stands (its pivot), in canvas units.
inline pz::Vec2 canvasAt(const pz::Node& n) { return n.worldPosition().xy() * pz::kCanvasPerWorld; }

}  // namespace pztest
