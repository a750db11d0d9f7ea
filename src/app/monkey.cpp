/*
 * Turns a count and a seed into input events drawn from one random stream in a fixed order (kind,
 * start point, what the kind needs, rest), so one draw more or less changes what a seed gives from
 * there on.
 */
#include "app/monkey.h"

#include <random>

#include "platform/events.h"

namespace pz::app {

namespace {

struct Dice {
  std::mt19937 rng;
  float width;
  Dice(uint32_t seed, float w) : rng(seed), width(w) {}
  // Keeps the top 24 bits, so the largest result is 1 - 2^-24 and between(0, 99) stops at 99.
  double unit() { return (rng() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
  int between(int lo, int hi) { return lo + static_cast<int>(unit() * (hi - lo + 1)); }
  Vec2 point() {
    float x = static_cast<float>((unit() - 0.5) * width);
    float y = static_cast<float>((unit() - 0.5) * kCanvasHeight);
    return {x, y};
  }
};

}  // namespace

std::vector<MonkeyEvent> monkeyEvents(int count, uint32_t seed, float width) {
  Dice d(seed, width);
  std::vector<MonkeyEvent> out;
  out.reserve(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) {
    MonkeyEvent e;
    int roll = d.between(0, 99);
    // Of the 100 equally likely rolls, 45 give a tap, 15 a press, 34 a drag and 6 the back key.
    e.kind = roll < 45   ? MonkeyEvent::Tap
             : roll < 60 ? MonkeyEvent::Press
             : roll < 94 ? MonkeyEvent::Drag
                         : MonkeyEvent::Back;
    e.from = d.point();
    switch (e.kind) {
      case MonkeyEvent::Tap:
        e.frames = 1;
        break;
      case MonkeyEvent::Press:
        e.frames = d.between(2, 60);
        break;
      case MonkeyEvent::Drag:
        e.to = d.point();
        e.frames = d.between(3, 40);
        break;
      case MonkeyEvent::Back:
        e.frames = 1;
        break;
    }
    e.waitAfter = d.between(0, 30);
    out.push_back(e);
  }
  return out;
}

}  // namespace pz::app
