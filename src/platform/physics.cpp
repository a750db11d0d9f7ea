/*
 * Runs one physics frame across the body set, the b2World and the contact recorder, and gives
 * RigidBody2D and BoxCollider2D their behaviour. Enabling, disabling or destroying a component
 * only bumps a shared epoch, which syncIn compares at the next step. Velocities and moves go
 * through the component's `bridge_`, so they can be requested before a body exists.
 */
#include "platform/physics.h"

#include <box2d/box2d.h>

#include <vector>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/internal/physics_world.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz {

namespace physics {
namespace {
// Bumped whenever a body or collider is enabled, disabled or destroyed; each
// physics world rescans its tree only when this changed.
uint64_t gStructureEpoch = 1;
}  // namespace
uint64_t structureEpoch() { return gStructureEpoch; }
}  // namespace physics

namespace {
void structureChanged() { ++physics::gStructureEpoch; }
}  // namespace

using namespace physics;

// One frame: the bodies follow the nodes, the world steps, the nodes follow
// the bodies, then what touched hears of it.
struct Physics::Impl {
  explicit Impl(World& w) : w(w), world(b2Vec2(0, kGravity)), bodies(w, world), contacts(w, bodies) {
    world.SetContactListener(&contacts);
  }

  void step(float dt) {
    bodies.syncIn(w.events().dragging());
    if (dt > 0) bodies.stepWorld(dt);
    bodies.syncOut();
    // Colliders made in syncIn must stay fresh through stepWorld, where BeginContact asks about
    // them.
    bodies.clearFresh();
    // Before dispatch, because strokes append to the pairs that dispatch delivers.
    contacts.strokes();
    contacts.dispatch();
  }

  World& w;
  // Members are built in declaration order: `bodies` needs `world`, and `contacts` needs `bodies`.
  b2World world;
  BodySet bodies;
  ContactRecorder contacts;
};

Physics::Physics(World& w) : impl_(std::make_unique<Impl>(w)) {}
Physics::~Physics() = default;

void Physics::step(float dt) { impl_->step(dt); }
void Physics::dropNode(const Node& n) { impl_->bodies.drop(n); }
size_t Physics::bodyCount() const { return static_cast<size_t>(impl_->world.GetBodyCount()); }

// Builds shapes from the nodes' current transforms instead of asking the bodies, so the answer
// doesn't wait for a step. A node without an enabled collider gives no shapes and overlaps
// nothing.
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
  // Angle 0, since the matrix has already put rotation and scale into the vertices.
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

// Once a disabled body is destroyed, its last velocity is still reported: one that left at (3, 0)
// reads (3, 0), and create starts the next body with it unless setVelocity was called meanwhile.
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

// Nothing moves yet: the next syncIn makes this the target of a sub-stepped sweep, overriding the
// node's own move, and syncOut brings the node along. A second call before then replaces the
// first.
void RigidBody2D::movePosition(Vec2 p) {
  bridge_.move = p;
  bridge_.hasMove = true;
}

bool RigidBody2D::bodyAwake() const { return bridge_.body && static_cast<b2Body*>(bridge_.body)->IsAwake(); }

void RigidBody2D::onEnable() { structureChanged(); }
void RigidBody2D::onDisable() { structureChanged(); }
void RigidBody2D::onDestroy() { structureChanged(); }

// Edits to these fields need no epoch bump, as syncIn compares size, offset and trigger with the
// fixture's copies.
void BoxCollider2D::fields(FieldVisitor& v) {
  v.visit("size", size);
  v.visit("offset", offset);
  v.visit("isTrigger", isTrigger);
  v.visit("stroke", stroke);
}

// Matters without a RigidBody2D too: a bare enabled collider gets a static body.
void BoxCollider2D::onEnable() { structureChanged(); }
void BoxCollider2D::onDisable() { structureChanged(); }
void BoxCollider2D::onDestroy() { structureChanged(); }

}  // namespace pz
