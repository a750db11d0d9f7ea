// Contacts: begins noted in the locked step, the strokes of a rubbing tool,
// and their delivery to the components once the step is over.
#include <box2d/box2d.h>

#include <cmath>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/internal/physics_world.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz::physics {

float ContactRecorder::strokeOf(const b2Fixture* f) const {
  BoxCollider2D* col = bodies.colliderOf(f);
  return col ? col->stroke : 0.f;
}

void ContactRecorder::BeginContact(b2Contact* c) {
  // The world is locked here: only note who touched whom.
  b2Fixture *fa = c->GetFixtureA(), *fb = c->GetFixtureB();
  b2Fixture* tool = strokeOf(fa) > 0 ? fa : strokeOf(fb) > 0 ? fb : nullptr;
  if (tool && (bodies.fresh(fa) || bodies.fresh(fb))) {
    // A rubbing tool shown over the food, or the next piece's collider
    // switched on under it: nothing was stroked, so nothing begins, but
    // the tool is on the food and its next stroke counts.
    Rub r{tool, tool == fa ? fb : fa};
    r.turns = 1;
    // The next piece switched on as the last one was cut, under a tool still
    // on the food: the stroke goes on from where it was, so that a move onto
    // the food does not count as a stroke because a cut changed the collider.
    for (const Ended& e : ended)
      if (e.tool == tool) {
        b2Vec2 o = r.other->GetBody()->GetPosition();
        r.start = e.start - o;
        r.far = e.far - o;
        r.placed = e.placed;
        r.turns = e.turns;
      }
    rubs.push_back(r);
    return;
  }
  pairs.emplace_back(fa->GetUserData().pointer, fb->GetUserData().pointer);
  if (tool) rubs.push_back({tool, tool == fa ? fb : fa});
}

void ContactRecorder::EndContact(b2Contact* c) {
  b2Fixture *fa = c->GetFixtureA(), *fb = c->GetFixtureB();
  std::erase_if(rubs, [&](const Rub& r) {
    if (!((r.tool == fa && r.other == fb) || (r.tool == fb && r.other == fa))) return false;
    b2Vec2 o = r.other->GetBody()->GetPosition();
    ended.push_back({r.tool, r.start + o, r.far + o, r.placed, r.turns});
    return true;
  });
}

void ContactRecorder::strokes() {
  // A stroke carries over only to a piece that began in the same step.
  struct Clear {
    std::vector<Ended>& e;
    ~Clear() { e.clear(); }
  } clear{ended};
  for (Rub& r : rubs) {
    BoxCollider2D* tool = bodies.colliderOf(r.tool);
    if (!tool || !bodies.colliderOf(r.other)) continue;
    const BodySet::Rec* rec = bodies.find(r.tool->GetUserData().pointer);
    if (!rec) continue;
    bool held = bodies.dragged(*rec->node);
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
    const Linear& m = rec->shapeMatrix;
    float length = tool->stroke * std::sqrt(std::abs(m.a * m.d - m.b * m.c));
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

// The contact began while both nodes were active: every component of this
// node hears of it, even if an earlier one hides a node meanwhile (a spoon
// that puts itself away on its last stroke); a node destroyed meanwhile
// hears nothing more.
void ContactRecorder::deliver(Node& self, Node& other) {
  for (size_t i = 0; i < self.components().size(); ++i) {
    if (!self.alive() || !other.alive()) return;
    Component* c = self.components()[i].get();
    if (c->enabled()) c->onContactBegin(other);
  }
}

void ContactRecorder::dispatch() {
  std::vector<std::pair<uint64_t, uint64_t>> now;
  now.swap(pairs);
  for (auto [ida, idb] : now) {
    Node* a = bodies.liveNode(ida);
    Node* b = a ? bodies.liveNode(idb) : nullptr;
    if (!a || !b) continue;
    deliver(*a, *b);
    deliver(*b, *a);
  }
}

}  // namespace pz::physics
