#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz {

namespace {

// Bumped whenever a body or collider is enabled, disabled or destroyed; each
// physics world rescans its tree only when this changed.
uint64_t gStructureEpoch = 1;
void structureChanged() { ++gStructureEpoch; }

constexpr float kGravity = -9.81f;
constexpr int kVelocityIterations = 8, kPositionIterations = 3;
constexpr int kMaxSubSteps = 64;
// Smallest collider extent: Box2D merges polygon points closer than its slop.
constexpr float kMinExtent = 4 * b2_linearSlop;
// Nodes and bodies this close count as the same place.
constexpr float kSamePlace = 1e-6f;
constexpr float kRadToDeg = 57.29577951308232f;

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }
bool samePlace(b2Vec2 a, Vec2 b) {
  return std::abs(a.x - b.x) <= kSamePlace && std::abs(a.y - b.y) <= kSamePlace;
}

b2BodyType toB2(BodyType t) {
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
void colliderShape(const BoxCollider2D& col, Linear m, b2PolygonShape& out) {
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
float thinExtent(const b2PolygonShape& s) {
  float area2 = 0, longest = 0;
  for (int i = 0; i < s.m_count; ++i) {
    b2Vec2 p = s.m_vertices[i], q = s.m_vertices[(i + 1) % s.m_count];
    area2 += b2Cross(p, q);
    longest = std::max(longest, (q - p).Length());
  }
  return longest > 0 ? std::abs(area2) * 0.5f / longest : 0.f;
}

}  // namespace

// The one door to the components' working state, which is the bridge's alone.
struct PhysicsBridge {
  static RigidBody2D::Bridge& of(RigidBody2D& rb) { return rb.bridge_; }
  static BoxCollider2D::Bridge& of(BoxCollider2D& col) { return col.bridge_; }
};

struct Physics::Impl : b2ContactListener {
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

  explicit Impl(World& w) : w(w), world(b2Vec2(0, kGravity)) { world.SetContactListener(this); }

  void BeginContact(b2Contact* c) override {
    // The world is locked here: only note who touched whom.
    b2Fixture *fa = c->GetFixtureA(), *fb = c->GetFixtureB();
    b2Fixture* tool = strokeOf(fa) > 0 ? fa : strokeOf(fb) > 0 ? fb : nullptr;
    if (tool && (fresh.contains(fa) || fresh.contains(fb))) {
      // A rubbing tool shown over the food, or the next piece's collider
      // switched on under it: nothing was stroked, so nothing begins, but
      // the tool is on the food and its next stroke counts.
      Rub r{tool, tool == fa ? fb : fa};
      r.turns = 1;
      rubs.push_back(r);
      return;
    }
    pairs.emplace_back(fa->GetUserData().pointer, fb->GetUserData().pointer);
    if (tool) rubs.push_back({tool, tool == fa ? fb : fa});
  }

  void EndContact(b2Contact* c) override {
    b2Fixture *fa = c->GetFixtureA(), *fb = c->GetFixtureB();
    std::erase_if(rubs, [&](const Rub& r) {
      return (r.tool == fa && r.other == fb) || (r.tool == fb && r.other == fa);
    });
  }

  // --- rubbing -------------------------------------------------------------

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

  float strokeOf(const b2Fixture* f) const {
    auto it = colliderOf.find(f);
    return it == colliderOf.end() ? 0.f : it->second->stroke;
  }

  void strokes() {
    for (Rub& r : rubs) {
      auto it = colliderOf.find(r.tool);
      if (it == colliderOf.end() || colliderOf.find(r.other) == colliderOf.end()) continue;
      auto rec = recs.find(r.tool->GetUserData().pointer);
      if (rec == recs.end()) continue;
      bool held = dragNode && dragged(*rec->second->node);
      // A held tool strokes with the hand: where its limits hold it still
      // (the knife low on the food) the hand's stroke is still one.
      b2Vec2 at = held ? toB2(w.events().pointerWorld().xy()) : r.tool->GetBody()->GetPosition();
      b2Vec2 p = at - r.other->GetBody()->GetPosition();
      if (!r.placed || !held) {
        // Just arrived, or let go: strokes start again from here.
        r.start = r.far = p;
        r.placed = true;
        if (!held) r.turns = 0;
        continue;
      }
      const Linear& m = rec->second->shapeMatrix;
      float length = it->second->stroke * std::sqrt(std::abs(m.a * m.d - m.b * m.c));
      b2Vec2 leg = r.far - r.start, back = p - r.far;
      if ((p - r.start).Length() > leg.Length()) {
        r.far = p;
        continue;
      }
      if (back.Length() < 0.5f * length) continue;
      // A new leg from the far point; it is a turn when it heads back, by a
      // little more than a right angle, so that circling counts each half
      // turn. The first new leg of any kind ends the move onto the food: a
      // corner (arriving across the food, then stroking along it) as well as
      // a turn, so the next stroke counts either way.
      bool reverses = b2Dot(back, leg) < -0.05f * back.Length() * leg.Length();
      if (r.turns == 0) r.turns = 1;
      else if (reverses && leg.Length() >= length && r.turns++ > 0)
        pairs.emplace_back(r.tool->GetUserData().pointer, r.other->GetUserData().pointer);
      r.start = r.far;
      r.far = p;
    }
  }

  // --- the set of bodies -------------------------------------------------

  void rescan() {
    seenEpoch = gStructureEpoch;
    for (Rec* r : order) r->wanted = false;
    std::vector<Rec*> next;
    next.reserve(order.size());
    for (size_t i = 0; i < w.roots().size(); ++i) scan(*w.roots()[i], next);
    for (Rec* r : order)
      if (!r->wanted) destroy(*r, true);
    order = std::move(next);
  }

  void scan(Node& n, std::vector<Rec*>& next) {
    if (!n.activeSelf() || !n.alive()) return;
    RigidBody2D* rb = nullptr;
    bool collider = false;
    for (auto& c : n.components()) {
      if (&c->info() == &RigidBody2D::classInfo()) rb = static_cast<RigidBody2D*>(c.get());
      else if (&c->info() == &BoxCollider2D::classInfo() && c->enabled()) collider = true;
    }
    if (rb ? rb->enabled() : collider) {
      auto it = recs.find(n.id());
      if (it != recs.end() && it->second->rb != rb) {
        // A body added to a bare collider: its static body gives way.
        Rec* old = it->second.get();
        order.erase(std::remove(order.begin(), order.end(), old), order.end());
        destroy(*old, true);
        it = recs.end();
      }
      Rec& r = it != recs.end() ? *it->second : create(n, rb);
      r.wanted = true;
      syncColliders(r);
      next.push_back(&r);
    }
    for (size_t i = 0; i < n.childCount(); ++i) scan(*n.children()[i], next);
  }

  Rec& create(Node& n, RigidBody2D* rb) {
    auto r = std::make_unique<Rec>();
    r->node = &n;
    r->nodeId = n.id();
    r->rb = rb;
    r->shapeMatrix = Linear(n.worldMatrix());
    r->leftAt = n.worldPosition().xy();
    b2BodyDef d;
    d.type = rb ? toB2(rb->bodyType) : b2_staticBody;
    d.position = toB2(r->leftAt);
    d.userData.pointer = n.id();
    if (rb) {
      auto& state = PhysicsBridge::of(*rb);
      d.gravityScale = rb->gravityScale;
      d.fixedRotation = rb->freezeRotation;
      d.allowSleep = rb->sleepingAllowed;
      d.linearVelocity = toB2(state.hasPendingVelocity ? state.pendingVelocity : state.lastVelocity);
      state.hasPendingVelocity = false;
    }
    r->body = world.CreateBody(&d);
    if (rb) PhysicsBridge::of(*rb).body = r->body;
    Rec& ref = *r;
    recs.emplace(n.id(), std::move(r));
    return ref;
  }

  // Box2D 2.4 gives a dynamic body without fixtures no mass, and a body
  // without mass ignores gravity: a cut piece whose collider is off would
  // hang in the air instead of falling away.
  static void keepMass(b2Body* b) {
    if (b->GetType() != b2_dynamicBody || b->GetMass() > 0) return;
    b2MassData md;
    md.mass = 1;
    md.center = b2Vec2_zero;
    md.I = 0;
    b->SetMassData(&md);
  }

  // Fixtures exist for exactly the enabled colliders of the node.
  void syncColliders(Rec& r) {
    for (size_t i = 0; i < r.fixes.size();) {
      Fix& f = r.fixes[i];
      if (f.col->enabled()) {
        ++i;
        continue;
      }
      colliderOf.erase(f.fixture);
      r.body->DestroyFixture(f.fixture);
      PhysicsBridge::of(*f.col).fixture = nullptr;
      r.fixes.erase(r.fixes.begin() + static_cast<long>(i));
    }
    for (auto& c : r.node->components()) {
      if (&c->info() != &BoxCollider2D::classInfo() || !c->enabled()) continue;
      auto* col = static_cast<BoxCollider2D*>(c.get());
      if (PhysicsBridge::of(*col).fixture) continue;
      b2PolygonShape shape;
      colliderShape(*col, r.shapeMatrix, shape);
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.density = 1;
      fd.friction = 0.4f;
      fd.isSensor = col->isTrigger;
      fd.userData.pointer = r.nodeId;
      b2Fixture* f = r.body->CreateFixture(&fd);
      colliderOf[f] = col;
      fresh.insert(f);
      PhysicsBridge::of(*col).fixture = f;
      r.fixes.push_back({col, f, col->size, col->offset, col->isTrigger});
      wake(r);
    }
    keepMass(r.body);
  }

  void destroy(Rec& r, bool keepState) {
    if (r.rb) {
      auto& state = PhysicsBridge::of(*r.rb);
      if (keepState) state.lastVelocity = fromB2(r.body->GetLinearVelocity());
      state.body = nullptr;
    }
    for (Fix& f : r.fixes) {
      colliderOf.erase(f.fixture);
      PhysicsBridge::of(*f.col).fixture = nullptr;
    }
    world.DestroyBody(r.body);
    recs.erase(r.nodeId);
  }

  // --- one frame ---------------------------------------------------------

  // Contacts are only updated when one of the bodies is awake and not
  // static, so whatever moves or appears wakes what it may now touch.
  void wake(Rec& r) {
    r.body->SetAwake(true);
    if (r.body->GetType() != b2_staticBody) return;
    struct Waker : b2QueryCallback {
      b2Body* self;
      bool ReportFixture(b2Fixture* f) override {
        if (f->GetBody() != self && f->GetBody()->GetType() != b2_staticBody) f->GetBody()->SetAwake(true);
        return true;
      }
    } waker;
    waker.self = r.body;
    for (Fix& f : r.fixes) world.QueryAABB(&waker, f.fixture->GetAABB(0));
  }

  bool dragged(const Node& n) const {
    for (const Node* p = &n; p; p = p->parent())
      if (p == dragNode) return true;
    return false;
  }

  // `treeMoved`: some transform changed since the last step. Otherwise
  // every node is where its body was left, and no matrix is worked out.
  void syncIn(Rec& r, bool treeMoved) {
    Node& n = *r.node;
    b2Body* b = r.body;
    Vec2 p = r.leftAt;
    bool reshaped = false;
    if (treeMoved) {
      Affine wm = n.worldMatrix();
      p = {wm.tx, wm.ty};
      Linear m(wm);
      reshaped = !(m == r.shapeMatrix);
      r.shapeMatrix = m;
    }
    for (Fix& f : r.fixes) {
      if (f.col->isTrigger != f.trigger) f.fixture->SetSensor(f.trigger = f.col->isTrigger);
      if (!(f.col->size == f.size) || !(f.col->offset == f.offset)) {
        f.size = f.col->size;
        f.offset = f.col->offset;
        reshaped = true;
      }
    }
    if (reshaped) {
      // Reshaping in place keeps the fixture and with it the contacts that
      // are already touching: a tool turned while on food begins nothing new.
      for (Fix& f : r.fixes)
        colliderShape(*f.col, r.shapeMatrix, *static_cast<b2PolygonShape*>(f.fixture->GetShape()));
      b->ResetMassData();
      keepMass(b);
    }

    RigidBody2D* rb = r.rb;
    auto* state = rb ? &PhysicsBridge::of(*rb) : nullptr;
    if (rb) {
      if (b->GetType() != toB2(rb->bodyType)) {
        b->SetType(toB2(rb->bodyType));
        keepMass(b);
      }
      if (b->GetGravityScale() != rb->gravityScale) {
        b->SetGravityScale(rb->gravityScale);
        b->SetAwake(true);
      }
      if (b->IsFixedRotation() != rb->freezeRotation) b->SetFixedRotation(rb->freezeRotation);
      if (b->IsSleepingAllowed() != rb->sleepingAllowed) b->SetSleepingAllowed(rb->sleepingAllowed);
      if (state->hasPendingVelocity) {
        b->SetLinearVelocity(toB2(state->pendingVelocity));
        state->hasPendingVelocity = false;
      }
    }

    bool held = dragNode && dragged(n);
    bool moved = !samePlace(toB2(r.leftAt), p);
    bool sweep = moved && held;
    b2Vec2 target = toB2(p);
    r.leftAt = p;
    if (state && state->hasMove) {
      target = toB2(state->move);
      state->hasMove = false;
      moved = sweep = true;
    }
    r.swept = false;
    if (sweep) {
      r.swept = true;
      r.from = b->GetPosition();
      r.to = target;
    } else if (moved || reshaped) {
      b->SetTransform(target, b->GetAngle());
    }
    if (moved || reshaped) wake(r);
    if (held) b->SetAwake(true);
  }

  // Sub-steps so that no sensor jumps over a collider: each swept body
  // advances at most half the narrowest collider near its path per sub-step.
  int subSteps() {
    int n = 1;
    for (Rec* r : order) {
      if (!r->swept || r->fixes.empty()) continue;
      b2Vec2 d = r->to - r->from;
      float dist = d.Length();
      if (dist <= 0) continue;
      float thin = std::numeric_limits<float>::max();
      b2AABB path;
      path.lowerBound = path.upperBound = r->from;
      for (Fix& f : r->fixes) {
        thin = std::min(thin, thinExtent(*static_cast<b2PolygonShape*>(f.fixture->GetShape())));
        b2AABB box = f.fixture->GetAABB(0), moved = box;
        moved.lowerBound += d;
        moved.upperBound += d;
        path.Combine(box);
        path.Combine(moved);
      }
      struct Narrowest : b2QueryCallback {
        b2Body* self;
        float thin;
        bool ReportFixture(b2Fixture* f) override {
          if (f->GetBody() != self && f->GetShape()->GetType() == b2Shape::e_polygon)
            thin = std::min(thin, thinExtent(*static_cast<b2PolygonShape*>(f->GetShape())));
          return true;
        }
      } q;
      q.self = r->body;
      q.thin = thin;
      world.QueryAABB(&q, path);
      float stride = 0.5f * std::max(q.thin, kMinExtent);
      n = std::max(n, std::min(kMaxSubSteps, static_cast<int>(std::ceil(dist / stride))));
    }
    return n;
  }

  void stepWorld(float dt) {
    int n = subSteps();
    for (int i = 1; i <= n; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(n);
      for (Rec* r : order) {
        if (r->swept) {
          r->body->SetTransform(r->from + t * (r->to - r->from), r->body->GetAngle());
          wake(*r);
        }
        if (r->rb && (r->rb->freezeX || r->rb->freezeY)) {
          r->frozenAt = r->body->GetPosition();
          holdFrozen(*r);
        }
      }
      world.Step(dt / static_cast<float>(n), kVelocityIterations, kPositionIterations);
      for (Rec* r : order)
        if (r->rb && (r->rb->freezeX || r->rb->freezeY)) holdFrozen(*r);
    }
  }

  void holdFrozen(Rec& r) {
    b2Body* b = r.body;
    b2Vec2 v = b->GetLinearVelocity(), p = b->GetPosition(), q = p;
    if (r.rb->freezeX) v.x = 0, q.x = r.frozenAt.x;
    if (r.rb->freezeY) v.y = 0, q.y = r.frozenAt.y;
    b->SetLinearVelocity(v);
    if (q != p) b->SetTransform(q, b->GetAngle());
  }

  // Bodies the simulation (or a move to a position) displaced carry their
  // nodes along; `leftAt` is where syncIn found the node.
  void syncOut(Rec& r) {
    b2Body* b = r.body;
    b2Vec2 bp = b->GetPosition();
    if (!samePlace(bp, r.leftAt)) {
      Node& n = *r.node;
      n.setWorldPosition({bp.x, bp.y, n.worldPosition().z});
      r.leftAt = n.worldPosition().xy();
    }
    if (!b->IsFixedRotation() && b->GetAngle() != 0) {
      // Shapes follow the node's own rotation, so a turn the simulation
      // made goes to the node and the body starts again from angle 0.
      Node& n = *r.node;
      Vec3 e = n.localEuler();
      n.setLocalEuler({e.x, e.y, e.z + b->GetAngle() * kRadToDeg});
      b->SetTransform(bp, 0);
    }
  }

  Node* liveNode(uint64_t id) const {
    auto it = recs.find(id);
    if (it == recs.end()) return nullptr;
    Node* n = it->second->node;
    return n->alive() && n->activeInHierarchy() ? n : nullptr;
  }

  // The contact began while both nodes were active: every component of this
  // node hears of it, even if an earlier one hides a node meanwhile (a spoon
  // that puts itself away on its last stroke); a node destroyed meanwhile
  // hears nothing more.
  void deliver(Node& self, Node& other) {
    for (size_t i = 0; i < self.components().size(); ++i) {
      if (!self.alive() || !other.alive()) return;
      Component* c = self.components()[i].get();
      if (c->enabled()) c->onContactBegin(other);
    }
  }

  void dispatch() {
    std::vector<std::pair<uint64_t, uint64_t>> now;
    now.swap(pairs);
    for (auto [ida, idb] : now) {
      Node* a = liveNode(ida);
      Node* b = a ? liveNode(idb) : nullptr;
      if (!a || !b) continue;
      deliver(*a, *b);
      deliver(*b, *a);
    }
  }

  void step(float dt) {
    bool treeMoved = w.revision() != seenRevision;
    if (seenEpoch != gStructureEpoch) rescan();
    dragNode = w.events().dragging();
    for (Rec* r : order) syncIn(*r, treeMoved);
    if (dt > 0) stepWorld(dt);
    // Nodes written back below count as moved at the next step, so that
    // whatever hangs below them follows.
    seenRevision = w.revision();
    for (Rec* r : order) syncOut(*r);
    fresh.clear();
    strokes();
    dispatch();
  }

  void drop(const Node& n) {
    auto it = recs.find(n.id());
    if (it != recs.end()) {
      Rec* r = it->second.get();
      order.erase(std::remove(order.begin(), order.end(), r), order.end());
      destroy(*r, false);
    }
    for (size_t i = 0; i < n.childCount(); ++i) drop(*n.children()[i]);
  }

  World& w;
  b2World world;
  std::unordered_map<uint64_t, std::unique_ptr<Rec>> recs;
  std::vector<Rec*> order;  // hierarchy order
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  std::unordered_map<const b2Fixture*, BoxCollider2D*> colliderOf;
  std::vector<Rub> rubs;
  std::unordered_set<const b2Fixture*> fresh;  // made since the last step
  uint64_t seenEpoch = 0, seenRevision = 0;
  const Node* dragNode = nullptr;
};

Physics::Physics(World& w) : impl_(std::make_unique<Impl>(w)) {}
Physics::~Physics() = default;

void Physics::step(float dt) { impl_->step(dt); }
void Physics::dropNode(const Node& n) { impl_->drop(n); }
size_t Physics::bodyCount() const { return static_cast<size_t>(impl_->world.GetBodyCount()); }

bool Physics::overlapping(const Node& a, const Node& b) const {
  if (!a.alive() || !b.alive() || !a.activeInHierarchy() || !b.activeInHierarchy()) return false;
  auto shapes = [](const Node& n) {
    std::vector<b2PolygonShape> out;
    Linear m(n.worldMatrix());
    for (auto& c : n.components()) {
      if (&c->info() != &BoxCollider2D::classInfo() || !c->enabled()) continue;
      out.emplace_back();
      colliderShape(static_cast<const BoxCollider2D&>(*c), m, out.back());
    }
    return out;
  };
  auto sa = shapes(a), sb = shapes(b);
  b2Transform ta(toB2(a.worldPosition().xy()), b2Rot(0)), tb(toB2(b.worldPosition().xy()), b2Rot(0));
  for (auto& x : sa)
    for (auto& y : sb)
      if (b2TestOverlap(&x, 0, &y, 0, ta, tb)) return true;
  return false;
}

// --- the components' side ---------------------------------------------------

static const Register<RigidBody2D> registerRigidBody("RigidBody2D");
static const Register<BoxCollider2D> registerBoxCollider("BoxCollider2D");

void RigidBody2D::fields(FieldVisitor& v) {
  v.visit("bodyType", bodyType, EnumNames{{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
  v.visit("gravityScale", gravityScale);
  v.visit("freezeX", freezeX);
  v.visit("freezeY", freezeY);
  v.visit("freezeRotation", freezeRotation);
  v.visit("sleepingAllowed", sleepingAllowed);
}

Vec2 RigidBody2D::velocity() const {
  if (bridge_.body) return fromB2(static_cast<b2Body*>(bridge_.body)->GetLinearVelocity());
  return bridge_.hasPendingVelocity ? bridge_.pendingVelocity : bridge_.lastVelocity;
}

void RigidBody2D::setVelocity(Vec2 v) {
  if (bridge_.body) {
    static_cast<b2Body*>(bridge_.body)->SetLinearVelocity(toB2(v));
    return;
  }
  bridge_.pendingVelocity = v;
  bridge_.hasPendingVelocity = true;
}

void RigidBody2D::setGravityScale(float g) {
  gravityScale = g;
  if (!bridge_.body) return;
  auto* b = static_cast<b2Body*>(bridge_.body);
  b->SetGravityScale(g);
  b->SetAwake(true);  // a resting body would otherwise ignore its new weight
}

void RigidBody2D::freezeAll() {
  freezeX = freezeY = freezeRotation = true;
  setVelocity({0, 0});
  bridge_.lastVelocity = {0, 0};
  if (auto* b = static_cast<b2Body*>(bridge_.body)) {
    b->SetAngularVelocity(0);
    b->SetFixedRotation(true);
  }
}

void RigidBody2D::movePosition(Vec2 p) {
  bridge_.move = p;
  bridge_.hasMove = true;
}

bool RigidBody2D::bodyAwake() const { return bridge_.body && static_cast<b2Body*>(bridge_.body)->IsAwake(); }

void RigidBody2D::onEnable() { structureChanged(); }
void RigidBody2D::onDisable() { structureChanged(); }
void RigidBody2D::onDestroy() { structureChanged(); }

void BoxCollider2D::fields(FieldVisitor& v) {
  v.visit("size", size);
  v.visit("offset", offset);
  v.visit("isTrigger", isTrigger);
  v.visit("stroke", stroke);
}

void BoxCollider2D::onEnable() { structureChanged(); }
void BoxCollider2D::onDisable() { structureChanged(); }
void BoxCollider2D::onDestroy() { structureChanged(); }

}  // namespace pz
