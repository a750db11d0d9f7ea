// The set of bodies: one a physics node, made, reshaped, moved and
// destroyed to follow the tree, and the sub-stepped world step between.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/internal/physics_world.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz::physics {

void BodySet::rescan() {
  seenEpoch = structureEpoch();
  for (Rec* r : order) r->wanted = false;
  std::vector<Rec*> next;
  next.reserve(order.size());
  for (size_t i = 0; i < w.roots().size(); ++i) scan(*w.roots()[i], next);
  for (Rec* r : order)
    if (!r->wanted) destroy(*r, true);
  order = std::move(next);
}

void BodySet::scan(Node& n, std::vector<Rec*>& next) {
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

BodySet::Rec& BodySet::create(Node& n, RigidBody2D* rb) {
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
void BodySet::keepMass(b2Body* b) {
  if (b->GetType() != b2_dynamicBody || b->GetMass() > 0) return;
  b2MassData md;
  md.mass = 1;
  md.center = b2Vec2_zero;
  md.I = 0;
  b->SetMassData(&md);
}

// Fixtures exist for exactly the enabled colliders of the node.
void BodySet::syncColliders(Rec& r) {
  for (size_t i = 0; i < r.fixes.size();) {
    Fix& f = r.fixes[i];
    if (f.col->enabled()) {
      ++i;
      continue;
    }
    colliders_.erase(f.fixture);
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
    colliders_[f] = col;
    fresh_.insert(f);
    PhysicsBridge::of(*col).fixture = f;
    r.fixes.push_back({col, f, col->size, col->offset, col->isTrigger});
    wake(r);
  }
  keepMass(r.body);
}

void BodySet::destroy(Rec& r, bool keepState) {
  if (r.rb) {
    auto& state = PhysicsBridge::of(*r.rb);
    if (keepState) state.lastVelocity = fromB2(r.body->GetLinearVelocity());
    state.body = nullptr;
  }
  for (Fix& f : r.fixes) {
    colliders_.erase(f.fixture);
    PhysicsBridge::of(*f.col).fixture = nullptr;
  }
  world.DestroyBody(r.body);
  recs.erase(r.nodeId);
}

// Contacts are only updated when one of the bodies is awake and not
// static, so whatever moves or appears wakes what it may now touch.
void BodySet::wake(Rec& r) {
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

// `treeMoved`: some transform changed since the last step. Otherwise
// every node is where its body was left, and no matrix is worked out.
void BodySet::syncIn(Rec& r, bool treeMoved) {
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
int BodySet::subSteps() {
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

void BodySet::stepWorld(float dt) {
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

void BodySet::holdFrozen(Rec& r) {
  b2Body* b = r.body;
  b2Vec2 v = b->GetLinearVelocity(), p = b->GetPosition(), q = p;
  if (r.rb->freezeX) v.x = 0, q.x = r.frozenAt.x;
  if (r.rb->freezeY) v.y = 0, q.y = r.frozenAt.y;
  b->SetLinearVelocity(v);
  if (q != p) b->SetTransform(q, b->GetAngle());
}

// Bodies the simulation (or a move to a position) displaced carry their
// nodes along; `leftAt` is where syncIn found the node.
void BodySet::syncOut(Rec& r) {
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

void BodySet::drop(const Node& n) {
  auto it = recs.find(n.id());
  if (it != recs.end()) {
    Rec* r = it->second.get();
    order.erase(std::remove(order.begin(), order.end(), r), order.end());
    destroy(*r, false);
  }
  for (size_t i = 0; i < n.childCount(); ++i) drop(*n.children()[i]);
}

void BodySet::syncIn(const Node* held) {
  bool treeMoved = w.revision() != seenRevision;
  if (seenEpoch != structureEpoch()) rescan();
  dragNode = held;
  for (Rec* r : order) syncIn(*r, treeMoved);
}

void BodySet::syncOut() {
  // Nodes written back here count as moved at the next step, so that
  // whatever hangs below them follows.
  seenRevision = w.revision();
  for (Rec* r : order) syncOut(*r);
}

const BodySet::Rec* BodySet::find(uint64_t id) const {
  auto it = recs.find(id);
  return it == recs.end() ? nullptr : it->second.get();
}

Node* BodySet::liveNode(uint64_t id) const {
  auto it = recs.find(id);
  if (it == recs.end()) return nullptr;
  Node* n = it->second->node;
  return n->alive() && n->activeInHierarchy() ? n : nullptr;
}

BoxCollider2D* BodySet::colliderOf(const b2Fixture* f) const {
  auto it = colliders_.find(f);
  return it == colliders_.end() ? nullptr : it->second;
}

bool BodySet::dragged(const Node& n) const {
  if (!dragNode) return false;
  for (const Node* p = &n; p; p = p->parent())
    if (p == dragNode) return true;
  return false;
}

}  // namespace pz::physics
