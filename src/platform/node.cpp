/*
 * Builds and edits a scene tree in which parents own their children, and derives world transforms
 * and UI rectangles by walking the parent links. The transform setters store local values and mark
 * the cached local matrix dirty, while world values are worked out again on each call. Changes to
 * the tree, active flag or components are passed to the world if the node has one, so a detached
 * subtree can be built first and attached whole through addChild.
 */
#include "platform/node.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/world.h"

namespace pz {

namespace {
// Only counts up from 1, so physics can key its bodies by id rather than by node address.
std::atomic<uint64_t> nextNodeId{1};
}

Node::Node(std::string name) : id_(nextNodeId++), name_(std::move(name)) {}

Node::~Node() = default;

Node* Node::child(size_t i) const {
  if (i >= children_.size()) {
    std::fprintf(stderr, "pizzaiolo: child index %zu out of range on node \"%s\" (%zu children)\n", i,
                 path().c_str(), children_.size());
    std::abort();
  }
  return children_[i].get();
}

Node* Node::findChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::addChild(std::unique_ptr<Node> n) {
  Node* raw = n.get();
  bool wasActive = raw->activeInHierarchy();
  raw->parent_ = this;
  children_.push_back(std::move(n));
  if (world_ && raw->world_ != world_) raw->attachTo(world_);
  bool nowActive = raw->activeInHierarchy();
  if (world_ && nowActive && (!wasActive || raw->world_ == world_)) world_->nodeActivationChanged(*raw, true);
  touch();
  return raw;
}

// Keeps position only: local rotation and scale stay as they are, so the node may look turned or
// resized under its new parent. Does nothing for a root, a null or the current parent.
void Node::setParentKeepWorld(Node* newParent) {
  if (!parent_ || !newParent || newParent == parent_) return;
  Vec3 w = worldPosition();
  auto& sibs = parent_->children_;
  std::unique_ptr<Node> self;
  for (auto it = sibs.begin(); it != sibs.end(); ++it)
    if (it->get() == this) {
      // Takes ownership before the erase, which would otherwise destroy this node.
      self = std::move(*it);
      sibs.erase(it);
      break;
    }
  parent_ = newParent;
  newParent->children_.push_back(std::move(self));
  setWorldPosition(w);
  // Needed even after setWorldPosition, which returns early when the local position comes out
  // unchanged.
  touch();
}

std::string Node::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return !dead_;
}

void Node::setActive(bool on) {
  if (active_ == on || dead_) return;
  bool was = activeInHierarchy();
  active_ = on;
  bool now = activeInHierarchy();
  touch();
  // Under an inactive parent only the flag changes, so no activation change is reported.
  if (world_ && was != now) world_->nodeActivationChanged(*this, now);
}

void Node::setLocalPosition(Vec3 p) {
  if (p == pos_) return;
  pos_ = p;
  localDirty_ = true;
  touch();
}

void Node::setLocalEuler(Vec3 e) {
  if (e == euler_) return;
  euler_ = e;
  localDirty_ = true;
  touch();
}

void Node::setLocalScale(Vec3 s) {
  if (s == scale_) return;
  scale_ = s;
  localDirty_ = true;
  touch();
}

Affine Node::worldMatrix() const {
  Affine m = localMatrix();
  for (const Node* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
  return m;
}

Vec3 Node::worldPosition() const {
  Affine m = worldMatrix();
  float z = 0;
  // Depth is a plain sum, untouched by scale or rotation: z 2 on the parent and 3 here give 5.
  for (const Node* n = this; n; n = n->parent_) z += n->pos_.z;
  return {m.tx, m.ty, z};
}

void Node::setWorldPosition(Vec3 w) {
  if (!parent_) {
    setLocalPosition(w);
    return;
  }
  Affine inv = parent_->worldMatrix().inverse();
  Vec2 p = inv.apply({w.x, w.y});
  float pz = parent_->worldPosition().z;
  setLocalPosition({p.x, p.y, w.z - pz});
}

Vec2 Node::rectSize() const {
  Vec2 ps = parent_ ? parent_->rectSize() : Vec2{0, 0};
  // With parent width 200, anchors 0 to 1 and sizeDelta -20, the width is 180; equal anchors leave
  // just sizeDelta.
  return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x, ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

static Vec2 anchorReference(const Node& n) {
  const Node* p = n.parent();
  if (!p) return {0, 0};
  Vec2 ps = p->rectSize();
  Vec2 pmin = p->rectMin();
  float ax = n.anchorMin.x + (n.anchorMax.x - n.anchorMin.x) * n.pivot.x;
  float ay = n.anchorMin.y + (n.anchorMax.y - n.anchorMin.y) * n.pivot.y;
  // With parent width 200 and pivot 0.5, pmin.x is -100; anchors 0 to 0.5 and pivot 0.5 give ax
  // 0.25, so x is -50.
  return {pmin.x + ps.x * ax, pmin.y + ps.y * ay};
}

Vec2 Node::anchoredPosition() const {
  Vec2 r = anchorReference(*this);
  return {pos_.x - r.x, pos_.y - r.y};
}

void Node::setAnchoredPosition(Vec2 a) {
  Vec2 r = anchorReference(*this);
  setLocalPosition({a.x + r.x, a.y + r.y, pos_.z});
}

void Node::worldCorners(Vec2 out[4]) const {
  Affine m = worldMatrix();
  Vec2 mn = rectMin(), s = rectSize();
  out[0] = m.apply(mn);
  out[1] = m.apply({mn.x + s.x, mn.y});
  out[2] = m.apply({mn.x + s.x, mn.y + s.y});
  out[3] = m.apply({mn.x, mn.y + s.y});
}

Component* Node::getByClass(std::string_view cls) const {
  for (auto& c : components_)
    if (c->info().name == cls) return c.get();
  return nullptr;
}

Component* Node::addComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->node_ = this;
  components_.push_back(std::move(c));
  if (world_) world_->componentAdded(*raw);
  return raw;
}

void Node::attachTo(World* w) {
  world_ = w;
  for (auto& c : children_) c->attachTo(w);
}

void Node::markDead() {
  if (dead_) return;
  // Children finish their teardown before this node's own components start.
  for (auto& c : children_) c->markDead();
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    if (c->wasActive_) {
      c->wasActive_ = false;
      c->onDisable();
    }
    c->onDestroy();
    c->destroyed_ = true;
    c->stopAllRoutines();
  }
  // Set last, so alive() still holds for this node during its components' callbacks.
  dead_ = true;
  if (world_) world_->nodeDied(*this);
}

void Node::touch() const {
  if (world_) world_->touch();
}

}  // namespace pz
