/*
 * Answers taps on a stall whose button is disabled with a fading sideways shake and a sound. The
 * place stored at start is the fixed point: each shake offsets from it and returns to it.
 */
#include "frontend/locked_stall.h"

#include <cmath>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/sound_manager.h"

static const pz::Register<LockedStall> reg("LockedStall");

namespace {
// Taps closer than this are one tap: a drumming finger gets one answer at a
// time, not a pile of sounds.
constexpr double kTapGap = 0.2;
}  // namespace

void LockedStall::start() { home_ = node().localPosition(); }

// A stall without a Button takes no presses either.
bool LockedStall::handlesPress() const {
  const pz::Button* b = node().get<pz::Button>();
  return b && !b->enabled();
}

void LockedStall::onPointerDown() {
  double now = world().time();
  // An ignored tap leaves lastTap_ alone, so taps every 0.15 s are answered at 0, 0.3 and 0.6 s.
  if (lastTap_ >= 0 && now - lastTap_ < kTapGap) return;
  lastTap_ = now;
  shake_.stop();
  // A stopped shake leaves the node off its place.
  node().setLocalPosition(home_);
  shake_ = startRoutine(shake());
  if (auto* sound = SoundManager::instance()) sound->PlayLockedSound();
}

pz::Routine LockedStall::shake() {
  const double began = world().time();
  for (;;) {
    float t = static_cast<float>(world().time() - began);
    if (t >= kShakeSeconds) break;
    float fade = 1 - t / kShakeSeconds;
    // 7.5 swings a second make three in 0.4 s; halfway through, the reach is down from 9 to 4.5
    // units.
    float dx = kShakeWidth * fade * std::sin(t * 2 * 3.14159265f * 7.5f);
    node().setLocalPosition({home_.x + dx, home_.y, home_.z});
    co_await pz::wait(0);
  }
  node().setLocalPosition(home_);
}
