/*
 * Owns the live node trees and drives everything in them frame by frame. Calls into components go
 * through lists of pointer and id pairs gathered beforehand, and an entry whose id is no longer
 * live is skipped, because a hook may destroy or hide nodes. Destruction therefore has two steps:
 * destroy() takes a node out of its tree at once, and tick() frees the memory after physics. Timed
 * work waits in timers_, ordered by due frame and then by scheduling order.
 */
#include "platform/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/components.h"

namespace pz {

namespace {
// Each World saves the old value in previous_ and puts it back when it ends, so nested worlds must
// end in reverse order of creation.
World* currentWorld = nullptr;

// A screen root takes the canvas's width; every node below keeps its anchored
// position, so a button anchored to the right edge stays at the real edge.
void fitToCanvas(Node& root, float width) {
  // Only a Canvas root of exactly the canvas height is resized; any other root keeps its own size.
  if (!root.get<Canvas>() || root.sizeDelta.y != kCanvasHeight || root.sizeDelta.x == width) return;
  // All positions are read before the width changes and written back afterwards.
  std::vector<std::pair<Node*, Vec2>> kept;
  root.visit([&](Node& n) {
    if (&n != &root) kept.emplace_back(&n, n.anchoredPosition());
  });
  root.sizeDelta.x = width;
  for (auto& [n, a] : kept) n->setAnchoredPosition(a);
}
}  // namespace

// A zero, negative or NaN rate becomes 60, so dt() and time() never divide by zero.
World::World(Services& services, double fps) : services_(services), fps_(fps > 0 ? fps : 60.0) {
  previous_ = currentWorld;
  currentWorld = this;
  tweens_ = std::make_unique<Tweens>(*this);
  physics_ = std::make_unique<Physics>(*this);
  events_ = std::make_unique<EventSystem>(*this);
}

World::~World() {
  // Nodes go before the event, physics and tween objects, because nodeDied() calls into all three.
  for (auto& r : roots_) r->markDead();
  timers_.clear();
  roots_.clear();
  graveyard_.clear();
  events_.reset();
  physics_.reset();
  tweens_.reset();
  if (currentWorld == this) currentWorld = previous_;
}

World& World::current() {
  if (!currentWorld) {
    std::fprintf(stderr, "pizzaiolo: no world is running\n");
    std::abort();
  }
  return *currentWorld;
}

bool World::hasCurrent() { return currentWorld != nullptr; }

// Takes ownership; `n` must not be null. With `activate` false the node keeps its own active flag,
// so a root that is already active still gets its hooks.
Node* World::addRoot(std::unique_ptr<Node> n, bool activate) {
  Node* raw = n.get();
  raw->attachTo(this);
  raw->parent_ = nullptr;
  if (activate) raw->active_ = true;
  // A screen's canvas is laid out in canvas units; the camera sees world units.
  if (raw->get<Canvas>()) {
    raw->scale_ = {1 / kCanvasPerWorld, 1 / kCanvasPerWorld, 1};
    raw->localDirty_ = true;
    fitToCanvas(*raw, canvasWidth_);
  }
  roots_.push_back(std::move(n));
  touch();
  // Runs last, so awake() and onEnable() already find the root in the tree and at its final size.
  if (raw->activeInHierarchy()) nodeActivationChanged(*raw, true);
  return raw;
}

void World::setCanvasWidth(float width) {
  // Clamping comes before the comparison, so asking for more than a limit already reached causes
  // no redraw.
  width = std::clamp(width, kCanvasWidth, kMaxCanvasWidth);
  if (width == canvasWidth_) return;
  canvasWidth_ = width;
  for (auto& r : roots_) fitToCanvas(*r, width);
  touch();
}

// Null or an already dead node is ignored, so destroying twice in one frame is harmless.
void World::destroy(Node* n) {
  if (!n || n->dead_) return;
  n->markDead();
  std::vector<std::unique_ptr<Node>>& owner = n->parent_ ? n->parent_->children_ : roots_;
  for (auto it = owner.begin(); it != owner.end(); ++it)
    if (it->get() == n) {
      graveyard_.push_back(std::move(*it));
      owner.erase(it);
      break;
    }
  touch();
}

void World::destroyNonResident() {
  // Gathered first, since destroy() erases from roots_ and would break the loop over it.
  std::vector<Node*> doomed;
  for (auto& r : roots_)
    if (!r->resident()) doomed.push_back(r.get());
  for (Node* n : doomed) destroy(n);
}

// The id is kept with the pointer because a later node may be allocated at the same address.
void World::noteStoredSceneRoot(Node* root) {
  if (root) storedSceneRoots_.emplace_back(root, root->id());
}

bool World::storedSceneShown() const {
  for (auto [n, id] : storedSceneRoots_)
    for (auto& r : roots_)
      if (r.get() == n && r->id() == id && r->alive() && !r->resident()) return true;
  return false;
}

void World::destroyStoredSceneRoots() {
  std::vector<Node*> doomed;
  // The list is emptied up front, so a noted root that is resident survives and is also forgotten.
  for (auto [n, id] : std::exchange(storedSceneRoots_, {}))
    for (auto& r : roots_)
      if (r.get() == n && r->id() == id && !r->resident()) doomed.push_back(n);
  for (Node* n : doomed) destroy(n);
}

// Rounds to the nearest frame: at 60 fps 0.8 s gives 48, 0.01 s gives 1 and 0.008 s gives 0.
int64_t World::secondsToFrames(double s) const { return static_cast<int64_t>(std::llround(s * fps_)); }

void World::nodeActivationChanged(Node& n, bool nowActive) {
  // Collect first: hooks may change the tree under us.
  std::vector<std::pair<Component*, uint64_t>> list;
  // Parents come before children, and a child switched off itself is skipped with its whole
  // subtree.
  auto collect = [&](auto&& self, Node& node) -> void {
    for (auto& c : node.components_) list.emplace_back(c.get(), c->id());
    for (auto& ch : node.children_)
      if (ch->active_) self(self, *ch);
  };
  collect(collect, n);
  if (nowActive) unstarted_ = true;
  for (auto& [c, id] : list) {
    if (!Component::isLive(id) || c->destroyed_) continue;
    // Read again for each component, since an earlier hook may have switched the node back; such a
    // component is skipped.
    bool active = c->node_->activeInHierarchy();
    if (nowActive && active) {
      if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
      }
      if (c->enabled_ && !c->wasActive_ && !c->destroyed_ && c->node_->activeInHierarchy()) {
        // Set before the hook runs, so a nested activation change cannot call onEnable() twice.
        c->wasActive_ = true;
        c->onEnable();
      }
    } else if (!nowActive && !active) {
      if (c->wasActive_) {
        c->wasActive_ = false;
        c->onDisable();
      }
      // Deactivating an object ends its routines; delayed calls stay.
      c->stopAllRoutines();
    }
  }
}

void World::nodeDied(Node& n) {
  tweens_->dropNode(n);
  physics_->dropNode(n);
  events_->dropNode(n);
}

// On an active node awake() and onEnable() run inside this call; on an inactive one they wait for
// nodeActivationChanged().
void World::componentAdded(Component& c) {
  if (c.node_ && c.node_->activeInHierarchy()) {
    unstarted_ = true;
    if (!c.awoken_) {
      c.awoken_ = true;
      c.awake();
    }
    if (c.enabled_ && !c.wasActive_) {
      c.wasActive_ = true;
      c.onEnable();
    }
  }
}

void World::scheduleCall(Component& c, std::string op, double seconds) {
  // At least one frame ahead: a delay of 0 set during frame 100 is due at 101, so a call that
  // reschedules itself cannot keep runTimers() looping.
  int64_t frames = std::max<int64_t>(1, secondsToFrames(seconds));
  timers_.emplace(std::make_pair(frame_ + frames, seq_++), Timer{c.id(), &c, 0, std::move(op)});
}

void World::scheduleResume(Component& c, uint64_t taskId, int64_t frames) {
  frames = std::max<int64_t>(1, frames);
  timers_.emplace(std::make_pair(frame_ + frames, seq_++), Timer{c.id(), &c, taskId, {}});
}

void World::collectActive() {
  scratch_.clear();
  auto collect = [&](auto&& self, Node& node) -> void {
    if (!node.active_) return;
    for (auto& c : node.components_)
      if (c->enabled_) scratch_.emplace_back(c.get(), c->id());
    for (auto& ch : node.children_) self(self, *ch);
  };
  for (auto& r : roots_) collect(collect, *r);
}

void World::startCollected() {
  for (size_t i = 0; i < scratch_.size(); ++i) {
    auto [c, id] = scratch_[i];
    if (c->started_ || !Component::isLive(id) || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->start();
  }
}

void World::startNew() {
  // The flag is cleared before the work, so a component shown by some start() sets it again for
  // the next call.
  if (!std::exchange(unstarted_, false)) return;
  collectActive();
  startCollected();
}

void World::runUpdates() {
  // What start() or update() shows now starts at the next input or frame.
  unstarted_ = false;
  collectActive();
  // Every new component starts before any component updates this frame.
  startCollected();
  for (size_t i = 0; i < scratch_.size(); ++i) {
    auto [c, id] = scratch_[i];
    // A component that was inactive in the start pass is not updated this frame, even if another
    // update() has since activated it.
    if (!c->started_ || !Component::isLive(id) || !c->isActiveAndEnabled()) continue;
    c->update();
  }
}

void World::runTimers() {
  while (!timers_.empty() && timers_.begin()->first.first <= frame_) {
    // Taken out of the map before it runs, so the callback may schedule more. Only liveness is
    // checked, so calls on inactive components still fire.
    auto node = timers_.extract(timers_.begin());
    Timer& t = node.mapped();
    if (!Component::isLive(t.componentId) || t.component->destroyed_) continue;
    if (t.taskId) t.component->resumeTask(t.taskId);
    else t.component->call(t.op);
  }
}

void World::tick() {
  ++frame_;
  events_->process();
  runUpdates();
  runTimers();
  tweens_->step(dt());
  physics_->step(dt());
  graveyard_.clear();
  if (!deferred_.empty()) {
    // Moved out first: work deferred by these functions waits for the next tick.
    auto work = std::move(deferred_);
    deferred_.clear();
    for (auto& fn : work) fn();
  }
}

namespace {
// Depth-first, parent before children, with `k` counted from 0: k = 1 gives the second match, and
// too few matches give null. With `activeOnly`, an inactive node hides its whole subtree.
template <class Pred>
Node* findNth(const std::vector<std::unique_ptr<Node>>& roots, bool activeOnly, int k, Pred pred) {
  Node* found = nullptr;
  int seen = 0;
  auto walk = [&](auto&& self, Node& n) -> bool {
    if (activeOnly && !n.activeSelf()) return false;
    if (pred(n)) {
      if (seen == k) {
        found = &n;
        return true;
      }
      ++seen;
    }
    for (auto& c : n.children())
      if (self(self, *c)) return true;
    return false;
  };
  for (auto& r : roots)
    if (walk(walk, *r)) break;
  return found;
}
}  // namespace

Node* World::findByName(std::string_view name, bool activeOnly, int k) const {
  return findNth(roots_, activeOnly, k, [&](Node& n) { return n.name() == name; });
}

Node* World::findByTag(std::string_view tag, bool activeOnly, int k) const {
  return findNth(roots_, activeOnly, k, [&](Node& n) { return n.tag() == tag; });
}

Component* World::findFirst(const ClassInfo& cls) const {
  Component* found = nullptr;
  // The predicate stores the component as it matches. Inactive nodes are searched too, and the
  // ClassInfo must be the very same object.
  findNth(roots_, false, 0, [&](Node& n) {
    for (auto& c : n.components())
      if (&c->info() == &cls && !c->destroyed_) {
        found = c.get();
        return true;
      }
    return false;
  });
  return found;
}

}  // namespace pz
