// The Box2D bridge's inside, shared by its three parts: the set of bodies
// kept in step with the nodes (physics_bodies.cpp), the contacts recorded in
// the locked step and delivered after it (physics_contacts.cpp), and the
// frame and queries that join them (physics.cpp).
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/components.h"
#include "platform/math.h"
#include "platform/physics.h"

namespace pz {

class Node;
class World;

namespace physics {

constexpr float kGravity = -9.81f;
constexpr int kVelocityIterations = 8, kPositionIterations = 3;
constexpr int kMaxSubSteps = 64;
// Smallest collider extent: Box2D merges polygon points closer than its slop.
constexpr float kMinExtent = 4 * b2_linearSlop;
// Nodes and bodies this close count as the same place.
constexpr float kSamePlace = 1e-6f;
constexpr float kRadToDeg = 57.29577951308232f;

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }
inline bool samePlace(b2Vec2 a, Vec2 b) {
  return std::abs(a.x - b.x) <= kSamePlace && std::abs(a.y - b.y) <= kSamePlace;
}

inline b2BodyType toB2(BodyType t) {
  switch (t) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    case BodyType::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

// The linear part of a world matrix: what turns local extents into world ones.
struct Linear {
  float a = 1, b = 0, c = 0, d = 1;
  explicit Linear(const Affine& m) : a(m.a), b(m.b), c(m.c), d(m.d) {}
  Linear() = default;
  bool operator==(const Linear&) const = default;
};

// The collider's box as the node shows it (turned, scaled, mirrored or
// skewed by its world matrix), in world units around the node's origin.
inline void colliderShape(const BoxCollider2D& col, Linear m, b2PolygonShape& out) {
  auto apply = [&](float x, float y) { return b2Vec2(m.a * x + m.c * y, m.b * x + m.d * y); };
  b2Vec2 center = apply(col.offset.x, col.offset.y);
  b2Vec2 e1 = apply(col.size.x, 0), e2 = apply(0, col.size.y);
  float l1 = e1.Length(), l2 = e2.Length();
  float area = std::abs(b2Cross(e1, e2));
  if (l1 >= kMinExtent && l2 >= kMinExtent && area >= 0.1f * l1 * l2) {
    b2Vec2 pts[4] = {center - 0.5f * e1 - 0.5f * e2, center + 0.5f * e1 - 0.5f * e2,
                     center + 0.5f * e1 + 0.5f * e2, center - 0.5f * e1 + 0.5f * e2};
    out.Set(pts, 4);
    return;
  }
  // Shrunk to (almost) nothing or seen edge-on: a thin box along e1 keeps
  // the collider where it is without a degenerate polygon.
  float across = l1 > 0 ? area / l1 : l2;
  float angle = l1 > 0 ? std::atan2(e1.y, e1.x) : 0.f;
  out.SetAsBox(std::max(l1, kMinExtent) * 0.5f, std::max(across, kMinExtent) * 0.5f, center, angle);
}

// The narrowest extent of a convex polygon (its height over its longest side).
inline float thinExtent(const b2PolygonShape& s) {
  float area2 = 0, longest = 0;
  for (int i = 0; i < s.m_count; ++i) {
    b2Vec2 p = s.m_vertices[i], q = s.m_vertices[(i + 1) % s.m_count];
    area2 += b2Cross(p, q);
    longest = std::max(longest, (q - p).Length());
  }
  return longest > 0 ? std::abs(area2) * 0.5f / longest : 0.f;
}

}  // namespace physics

// The one door to the components' working state, which is the bridge's alone.
struct PhysicsBridge {
  static RigidBody2D::Bridge& of(RigidBody2D& rb) { return rb.bridge_; }
  static BoxCollider2D::Bridge& of(BoxCollider2D& col) { return col.bridge_; }
};

namespace physics {

/// The bodies and fixtures that mirror the active physics nodes, in
/// hierarchy order; rebuilt from the tree only when its structure changed.
class BodySet {
 public:
  struct Fix {
    BoxCollider2D* col;
    b2Fixture* fixture;
    Vec2 size, offset;
    bool trigger;
  };
  // One body per node: of its RigidBody2D, or static for a bare collider.
  struct Rec {
    Node* node;
    uint64_t nodeId;
    RigidBody2D* rb;
    b2Body* body;
    std::vector<Fix> fixes;
    Linear shapeMatrix;  // the matrix the shapes were built with
    Vec2 leftAt;         // the node's world x, y where the body was left
    bool wanted = true;
    // This step's sweep.
    bool swept = false;
    b2Vec2 from, to;
    b2Vec2 frozenAt;
  };

  BodySet(World& w, b2World& world) : w(w), world(world) {}

  /// Brings the bodies in line with the tree, then moves them where their
  /// nodes went; `held` is the node being dragged (or nullptr).
  void syncIn(const Node* held);
  /// Steps the world in as many sub-steps as the swept bodies need.
  void stepWorld(float dt);
  /// Carries what the simulation moved back to the nodes.
  void syncOut();
  void drop(const Node& n);

  /// The record of the body of node `id`, or nullptr.
  const Rec* find(uint64_t id) const;
  /// The node of body `id`, while it is alive and active.
  Node* liveNode(uint64_t id) const;
  /// The collider a fixture stands for, or nullptr.
  BoxCollider2D* colliderOf(const b2Fixture* f) const;
  /// Was the fixture made since the last step (shown, or switched on, now)?
  bool fresh(const b2Fixture* f) const { return fresh_.contains(f); }
  void clearFresh() { fresh_.clear(); }
  bool dragged(const Node& n) const;

 private:
  void rescan();
  void scan(Node& n, std::vector<Rec*>& next);
  Rec& create(Node& n, RigidBody2D* rb);
  static void keepMass(b2Body* b);
  void syncColliders(Rec& r);
  void destroy(Rec& r, bool keepState);
  void wake(Rec& r);
  void syncIn(Rec& r, bool treeMoved);
  int subSteps();
  void holdFrozen(Rec& r);
  void syncOut(Rec& r);

  World& w;
  b2World& world;
  std::unordered_map<uint64_t, std::unique_ptr<Rec>> recs;
  std::vector<Rec*> order;  // hierarchy order
  std::unordered_map<const b2Fixture*, BoxCollider2D*> colliders_;
  std::unordered_set<const b2Fixture*> fresh_;  // made since the last step
  uint64_t seenEpoch = 0, seenRevision = 0;
  const Node* dragNode = nullptr;
};

/// Structure changes (a body or collider enabled, disabled or destroyed)
/// since the program started: a BodySet rescans when this moved.
uint64_t structureEpoch();

/// Contact begins, noted inside Box2D's locked step and handed to the
/// components of both nodes after it; and the strokes of a rubbing tool,
/// which begin its contact again.
class ContactRecorder : public b2ContactListener {
 public:
  ContactRecorder(World& w, const BodySet& bodies) : w(w), bodies(bodies) {}

  void BeginContact(b2Contact* c) override;
  void EndContact(b2Contact* c) override;
  /// Turns of a held tool's strokes, each a new begin.
  void strokes();
  /// Delivers the begins noted since the last call.
  void dispatch();

 private:
  // A held tool that stays on what it touches: each stroke that turns back
  // after at least the collider's stroke length begins the contact again.
  // The first turn after a real begin ends the move that brought the tool
  // on, so it does not count; nor do wobbles shorter than half a stroke.
  // Positions are the tool's relative to the touched body.
  struct Rub {
    b2Fixture* tool;
    b2Fixture* other;
    b2Vec2 start{0, 0}, far{0, 0};
    bool placed = false;
    int turns = 0;
  };

  // A rub that ended this step (its piece cut and switched off), in world
  // coordinates: the next piece switched on under the tool takes it over.
  struct Ended {
    b2Fixture* tool;
    b2Vec2 start, far;
    bool placed;
    int turns;
  };

  float strokeOf(const b2Fixture* f) const;
  void deliver(Node& self, Node& other);

  World& w;
  const BodySet& bodies;
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  std::vector<Rub> rubs;
  std::vector<Ended> ended;
};

}  // namespace physics
}  // namespace pz
