// The Box2D bridge: one b2World per World, in world units, stepped once a
// frame. Bodies and colliders come from RigidBody2D and BoxCollider2D.
//
// Box2D traps handled here: bodies of which neither is dynamic never touch
// (tools are dynamic sensors with gravity scale 0); SetTransform does not wake
// a body and sleeping bodies report nothing (moved bodies are woken); sensors
// have no continuous collision (moves are split into sub-steps of at most half
// the smallest collider); contacts begin inside the locked Step (the listener
// only records pairs of node ids; dispatch happens after Step).
#pragma once
#include <memory>

namespace pz {

class World;
class Node;

class Physics {
 public:
  explicit Physics(World& w);
  ~Physics();
  /// Syncs moved nodes into bodies, steps, writes dynamic bodies back and
  /// dispatches contact begins to the components of both nodes.
  void step(float dt);
  void dropNode(const Node& n);
  size_t bodyCount() const;
  /// Do the colliders of the two nodes overlap now (used by `rub`)?
  bool overlapping(const Node& a, const Node& b) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace pz
