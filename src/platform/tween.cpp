/*
 * Animates node position, scale and rotation over time, and runs a component operation after a
 * delay. The starting methods record the node's present state in a Tween and pass it to `add`;
 * from then on `step` advances it by the frame time, eases the progress and writes the result to
 * the node. Stopping just sets a flag, and finished tweens are erased at the end of `step`, so the
 * list does not shrink while it is being walked. Handles hold weak references and do nothing once
 * their tween is over. Nodes are held by raw pointer, so `dropNode` has to run before a node is
 * freed.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/node.h"
#include "platform/world.h"

namespace pz {

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas that meet at height 1, at t = 1/2.75, 2/2.75 and 2.5/2.75. Shifting t centres
// each later arc on its low point: 0.75, 0.9375 and 0.984375. The last one reaches exactly 1 at t
// = 1.
float bounceOut(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

// Input is clamped to 0..1 but the result is not: OutBack gives about 1.088 at t = 0.5, so callers
// must cope with overshoot.
float ease(Ease e, float t) {
  t = std::clamp(t, 0.f, 1.f);
  const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The halves meet at 0.5, the second mirroring the first: t = 0.75 gives 1 - 0.5 * 0.5 / 2 =
      // 0.875. The cubic and quartic versions work alike.
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.f) / 2;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
      // The ends are returned as they are because the formula misses them slightly; at t = 0 it
      // would give about -0.0005.
      return t == 0 || t == 1 ? t : -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
      return t == 0 || t == 1 ? t : std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      if (t == 0 || t == 1) return t;
      const float c5 = 2 * kPi / 4.5f;
      return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    }
    case Ease::InBounce:
      return 1 - bounceOut(1 - t);
    case Ease::OutBounce:
      return bounceOut(t);
    case Ease::InOutBounce:
      // Each half plays a full bounce at double speed and half height: t = 0.25 gives (1 -
      // bounceOut(0.5)) / 2, about 0.117.
      return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
    case Ease::Punch:
      // Returns to 0 at t = 1, so a tween eased this way ends where it began, not at its target.
      return std::sin(t * kPi * 4) * (1 - t);
  }
  return t;
}

namespace detail {
// `from` and `to` depend on the kind: world positions for Move, local values for Scale and Rotate.
// For Punch and Shake `from` is the resting local position and `to` the strength. `op` is used by
// Hold alone, and `forward` flips with PingPong. A null `node` means the node was dropped.
struct Tween {
  enum Kind { Move, Scale, Rotate, Punch, Shake, Hold } kind;
  Node* node = nullptr;
  Vec3 from, to;
  float duration = 0, elapsed = 0;
  Ease easing = Ease::Linear;
  Loop loop = Loop::None;
  bool paused = false, done = false, forward = true;
  int64_t bornFrame = 0;
  std::string op;
  std::minstd_rand rng;
};
}  // namespace detail

using detail::Tween;

// Filters out tweens that are erased, done or without a node, so pausing or stopping through an
// old handle has no effect.
std::shared_ptr<Tween> TweenHandle::live() const {
  auto t = t_.lock();
  return t && !t->done && t->node ? t : nullptr;
}
bool TweenHandle::alive() const { return live() != nullptr; }
void TweenHandle::pause() {
  if (auto t = live()) t->paused = true;
}
void TweenHandle::resume() {
  if (auto t = live()) t->paused = false;
}
void TweenHandle::stop() {
  if (auto t = live()) t->done = true;
}

Tweens::Tweens(World& w) : world_(w) {}
Tweens::~Tweens() = default;

// The birth frame makes `step` skip the tween until the next frame.
TweenHandle Tweens::add(std::shared_ptr<Tween> t) {
  t->bornFrame = world_.frame();
  t->rng.seed(static_cast<unsigned>(next_++));  // each shake its own, repeatable jitter
  // The handle is made first, as `t` is empty after the move below.
  TweenHandle h(t);
  tweens_.push_back(std::move(t));
  world_.touch();
  return h;
}

static std::shared_ptr<Tween> make(Tween::Kind k, Node& n, Vec3 from, Vec3 to, float time, Ease e, Loop l) {
  auto t = std::make_shared<Tween>();
  t->kind = k;
  t->node = &n;
  t->from = from;
  t->to = to;
  // A negative time becomes 0, which `step` finishes the first time it handles the tween.
  t->duration = std::max(0.f, time);
  t->easing = e;
  t->loop = l;
  return t;
}

TweenHandle Tweens::move(Node& n, Vec2 to, float time, Ease e, Loop l) {
  Vec3 from = n.worldPosition();
  return add(make(Tween::Move, n, from, {to.x, to.y, from.z}, time, e, l));
}

// The target is read once, so the node does not follow `place` if that moves later.
TweenHandle Tweens::moveTo(Node& n, const Node& place, float time, Ease e) {
  return move(n, place.worldPosition().xy(), time, e);
}

TweenHandle Tweens::scale(Node& n, Vec3 to, float time, Ease e, Loop l) {
  return add(make(Tween::Scale, n, n.localScale(), to, time, e, l));
}

// Time is the straight-line distance between the scales over the speed: {1, 1, 1} to {4, 5, 1} is
// 5, so speed 2 takes 2.5 seconds. A speed of 0 or less jumps to the target at the first step.
TweenHandle Tweens::scaleAtSpeed(Node& n, Vec3 to, float speed, Ease e, Loop l) {
  float d = (to - n.localScale()).length();
  float time = speed > 0 ? d / speed : 0;
  return add(make(Tween::Scale, n, n.localScale(), to, time, e, l));
}

// `turns` counts full turns: from 30 degrees, 0.5 ends at 210. The angles are not wrapped, so 2
// really spins twice.
TweenHandle Tweens::rotateBy(Node& n, Vec3 turns, float time, Ease e, Loop l) {
  Vec3 from = n.localEuler();
  return add(make(Tween::Rotate, n, from, from + turns * 360.f, time, e, l));
}

TweenHandle Tweens::punchPosition(Node& n, Vec3 amount, float time, Ease e, Loop l) {
  return add(make(Tween::Punch, n, n.localPosition(), amount, time, e, l));
}

TweenHandle Tweens::shakePosition(Node& n, Vec3 amount, float time, Ease e, Loop l) {
  return add(make(Tween::Shake, n, n.localPosition(), amount, time, e, l));
}

TweenHandle Tweens::holdThenCall(Node& n, float time, std::string op) {
  // Hold changes nothing on the node; the scales merely fill `from` and `to`.
  auto t = make(Tween::Hold, n, n.localScale(), n.localScale(), time, Ease::Linear, Loop::None);
  t->op = std::move(op);
  return add(std::move(t));
}

static void apply(Tween& t, float k) {
  Node& n = *t.node;
  switch (t.kind) {
    case Tween::Move: {
      Vec3 p = lerp(t.from, t.to, k);
      Vec3 cur = n.worldPosition();
      // Takes z from the node as it is now, so a depth changed during the move is kept.
      n.setWorldPosition({p.x, p.y, cur.z});
      break;
    }
    case Tween::Scale:
      n.setLocalScale(lerp(t.from, t.to, k));
      break;
    case Tween::Rotate:
      n.setLocalEuler(lerp(t.from, t.to, k));
      break;
    case Tween::Punch: {
      // Two full swings that fade out: k = 0.125 gives 0.875 of the amount, and k = 1 gives 0,
      // which puts the node back at `from`.
      float s = std::sin(k * kPi * 4) * (1 - k);
      n.setLocalPosition(t.from + t.to * (s * kCanvasPerWorld));
      break;
    }
    case Tween::Shake: {
      // The jitter shrinks linearly to nothing, so the last frame restores `from`. At most a
      // quarter of the amount is applied, and z stays still.
      float strength = 1 - k;
      std::uniform_real_distribution<float> u(-1.f, 1.f);
      Vec3 off{u(t.rng) * t.to.x, u(t.rng) * t.to.y, 0};
      n.setLocalPosition(t.from + off * (strength * 0.25f * kCanvasPerWorld));
      break;
    }
    case Tween::Hold:
      break;
  }
}

void Tweens::step(float dt) {
  int64_t frame = world_.frame();
  // Walks by index because a called operation may add tweens and make the vector reallocate. `t`
  // stays valid, as it refers to the shared object and not to the vector's slot.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = *tweens_[i];
    if (t.done || t.paused || t.bornFrame == frame || !t.node || !t.node->alive()) continue;
    t.elapsed += dt;
    // A float sum of frame times falls short of the duration by a little:
    // the frame nearest the end is the last one, and it lands exactly.
    bool finished = t.duration <= 0 || t.elapsed >= t.duration - 0.5f * dt;
    // With duration 0.1 and dt 0.03, the third frame stands at 0.09, past 0.085, so it ends the
    // run and progress is set to 1.
    float raw = finished ? 1.f : t.elapsed / t.duration;
    float k = ease(t.easing, t.forward ? raw : 1 - raw);
    // These two bring their own fade, so easing and direction do not apply to them.
    if (t.kind == Tween::Punch || t.kind == Tween::Shake) k = raw;
    apply(t, k);
    if (!finished) continue;
    // A tween without duration ends here even if it should loop, as it would otherwise finish on
    // each frame. `done` is set before the call, so the operation already sees this tween as over.
    if (t.loop == Loop::None || t.duration <= 0) {
      t.done = true;
      if (t.kind == Tween::Hold && !t.op.empty()) {
        // Local copies, because the operation may drop the node and clear `t.node`. The loop
        // leaves right after the first component that has the operation, without touching the
        // component list again.
        Node* n = t.node;
        std::string op = t.op;
        for (auto& c : n->components())
          if (c->info().hasOp(op)) {
            c->call(op);
            break;
          }
      }
      continue;
    }
    // The leftover can be slightly negative, as in 0.09 - 0.1 = -0.01; carrying it stops repeated
    // runs from drifting against real time.
    t.elapsed -= t.duration;  // carry the leftover into the next run
    if (t.loop == Loop::PingPong) t.forward = !t.forward;
    if (t.loop == Loop::Restart && t.kind == Tween::Rotate) {
      // A relative spin keeps spinning from where it ended.
      Vec3 turn = t.to - t.from;
      // A turn from 0 to 360 goes on from 360 to 720. Other kinds jump back to `from` on Restart.
      t.from = t.to;
      t.to = t.to + turn;
    }
  }
  std::erase_if(tweens_, [](auto& t) { return t->done; });
}

// Clearing the pointer as well as setting `done` matters: the tween may stay listed until the next
// `step`, and the pointer must not outlive the node.
void Tweens::dropNode(const Node& n) {
  for (auto& t : tweens_)
    if (t->node == &n) {
      t->done = true;
      t->node = nullptr;
    }
}

// Counts the root as part of its own tree. A null node gives false, so dropped tweens match no
// tree.
static bool inTree(const Node* n, const Node& root) {
  for (; n; n = n->parent())
    if (n == &root) return true;
  return false;
}

void Tweens::pause(Node& n) {
  for (auto& t : tweens_)
    if (t->node == &n) t->paused = true;
}
void Tweens::resume(Node& n) {
  for (auto& t : tweens_)
    if (t->node == &n) t->paused = false;
}
void Tweens::stop(Node& n) {
  for (auto& t : tweens_)
    if (t->node == &n) t->done = true;
}
// Ends the node's unlooped moves and returns where they were heading, leaving the node where it
// stands. Looping moves go on. With several moves the one added last decides the result; with none
// it is empty.
std::optional<Vec2> Tweens::stopMove(Node& n) {
  std::optional<Vec2> to;
  for (auto& t : tweens_)
    if (t->node == &n && !t->done && t->kind == Tween::Move && t->loop == Loop::None) {
      t->done = true;
      to = t->to.xy();
    }
  return to;
}
void Tweens::pauseTree(Node& n) {
  for (auto& t : tweens_)
    if (inTree(t->node, n)) t->paused = true;
}
void Tweens::resumeTree(Node& n) {
  for (auto& t : tweens_)
    if (inTree(t->node, n)) t->paused = false;
}
void Tweens::stopTree(Node& n) {
  for (auto& t : tweens_)
    if (inTree(t->node, n)) t->done = true;
}

// Paused tweens do not count here, whereas `has` includes them.
bool Tweens::hasRunning(const Node& n) const {
  for (auto& t : tweens_)
    if (t->node == &n && !t->done && !t->paused) return true;
  return false;
}

bool Tweens::has(const Node& n) const {
  for (auto& t : tweens_)
    if (t->node == &n && !t->done) return true;
  return false;
}

// Leaves out paused tweens and those waiting to be erased, so it can be lower than the list's
// size.
size_t Tweens::count() const {
  size_t c = 0;
  for (auto& t : tweens_)
    if (!t->done && !t->paused) ++c;
  return c;
}

}  // namespace pz
