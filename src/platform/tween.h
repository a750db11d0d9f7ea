// The tween facility: timed changes of a node's position, scale or rotation,
// with easing curves and loop modes. Tweens belong to their node and vanish
// with it. Each frame the world steps every running tween by the frame time;
// a tween created during a frame starts stepping on the next one, so a 0.8 s
// move that begins at frame f arrives at frame f + 0.8 * fps. Starting a
// tween returns a TweenHandle to hold it by.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace pz {

class Node;
class World;

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  Punch
};
enum class Loop { None, Restart, PingPong };

namespace detail {
struct Tween;
}

/// One tween, held by whoever started it. The handle does not keep the tween:
/// once it has finished, been stopped, or its node is gone, alive() is false
/// and pause, resume and stop do nothing. Safe to keep past the world too.
class TweenHandle {
 public:
  TweenHandle() = default;
  /// Not finished, not stopped, its node still there; running or paused.
  bool alive() const;
  void pause();
  void resume();
  void stop();

 private:
  friend class Tweens;
  explicit TweenHandle(std::weak_ptr<detail::Tween> t) : t_(std::move(t)) {}
  std::shared_ptr<detail::Tween> live() const;
  std::weak_ptr<detail::Tween> t_;
};

/// Easing as a pure function of t in 0..1.
float ease(Ease e, float t);

class Tweens {
 public:
  explicit Tweens(World& w);
  ~Tweens();

  /// Moves the node's world x and y (z kept) to `to` in `time` seconds.
  TweenHandle move(Node& n, Vec2 to, float time, Ease e, Loop l = Loop::None);
  /// The same, to where `place` stands now: the game's MoveAction.
  TweenHandle moveTo(Node& n, const Node& place, float time, Ease e);
  /// Local scale to `to` in `time` seconds.
  TweenHandle scale(Node& n, Vec3 to, float time, Ease e, Loop l = Loop::None);
  /// Local scale to `to`; the duration is |to - current| / speed.
  TweenHandle scaleAtSpeed(Node& n, Vec3 to, float speed, Ease e, Loop l = Loop::None);
  /// Turns the local rotation by `turns` (1 = 360 degrees) per axis.
  TweenHandle rotateBy(Node& n, Vec3 turns, float time, Ease e, Loop l = Loop::None);
  /// Pushes the position out by `amount` and springs back.
  TweenHandle punchPosition(Node& n, Vec3 amount, float time, Ease e, Loop l = Loop::None);
  /// Jitters the position within +-amount, settling at the start.
  TweenHandle shakePosition(Node& n, Vec3 amount, float time, Ease e, Loop l = Loop::None);
  /// A scale tween with no target: keeps the scale, lasts `time`, then calls
  /// operation `op` on the node's components by name.
  TweenHandle holdThenCall(Node& n, float time, std::string op);

  void pause(Node& n);
  void resume(Node& n);
  void stop(Node& n);
  /// Stops the node's unfinished one-way move, if it has one, and gives the
  /// world x and y it was going to (a tool grabbed while it slides in).
  std::optional<Vec2> stopMove(Node& n);
  void pauseTree(Node& n);
  void resumeTree(Node& n);
  void stopTree(Node& n);
  /// A tween of the node that is stepping now (not paused, not finished).
  bool hasRunning(const Node& n) const;
  /// A tween of the node that has not finished, running or paused: what
  /// resume(n) would wake.
  bool has(const Node& n) const;
  size_t count() const;

  /// Advances every tween by dt seconds (the world's tween phase).
  void step(float dt);
  void dropNode(const Node& n);

 private:
  TweenHandle add(std::shared_ptr<detail::Tween> t);
  World& world_;
  std::vector<std::shared_ptr<detail::Tween>> tweens_;
  uint64_t next_ = 1;
};

}  // namespace pz
