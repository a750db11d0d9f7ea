// Node: one element of the scene tree.
//
// A node owns its children (in order: child order is part of a template's
// contract) and its components. Its transform is local position, Euler
// rotation in degrees and scale; its UI rectangle (anchors, pivot, size) gives
// the anchored position and the area that hit testing and drawing use.
// Destroying a node (World::destroy) takes it out of the tree at once; memory
// goes at the end of the frame.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace pz {

class World;

class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  uint64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  World* world() const { return world_; }
  bool alive() const { return !dead_; }
  bool resident() const { return resident_; }
  void setResident(bool r) { resident_ = r; }

  // Hierarchy.
  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  /// Child at index i; aborts with a message naming this node when out of range.
  Node* child(size_t i) const;
  Node* findChild(std::string_view name) const;
  Node* addChild(std::unique_ptr<Node> n);
  /// Moves this node under `newParent` keeping its world position.
  void setParentKeepWorld(Node* newParent);
  /// Path from the root, "root/child/grandchild".
  std::string path() const;

  // Active flags.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  // Transform.
  Vec3 localPosition() const { return pos_; }
  void setLocalPosition(Vec3 p);
  Vec3 localEuler() const { return euler_; }
  void setLocalEuler(Vec3 e);
  Vec3 localScale() const { return scale_; }
  void setLocalScale(Vec3 s);
  Affine localMatrix() const {
    if (localDirty_) {
      localCache_ = localAffine(pos_, euler_, scale_);
      localDirty_ = false;
    }
    return localCache_;
  }
  Affine worldMatrix() const;
  Vec3 worldPosition() const;
  void setWorldPosition(Vec3 w);

  // UI rectangle, in the parent's units (canvas units under a canvas).
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, sizeDelta{0, 0};
  Vec2 rectSize() const;
  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 a);
  /// Corners of the rectangle in world units (for hit tests and drawing).
  void worldCorners(Vec2 out[4]) const;
  /// Local rectangle: min corner relative to the pivot, and size.
  Vec2 rectMin() const {
    Vec2 s = rectSize();
    return {-pivot.x * s.x, -pivot.y * s.y};
  }

  /// Visual offsets an animator applies on top of the transform when drawing.
  Vec3 animOffset{0, 0, 0}, animEuler{0, 0, 0}, animScale{1, 1, 1};
  float animAlpha = 1.f;

  // Components.
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (&c->info() == &T::classInfo()) return static_cast<T*>(c.get());
    return nullptr;
  }
  Component* getByClass(std::string_view cls) const;
  Component* addComponent(std::unique_ptr<Component> c);
  template <class T>
  T* add() {
    return static_cast<T*>(addComponent(std::make_unique<T>()));
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Depth-first visit of this subtree (this node first), in child order.
  template <class F>
  void visit(F&& f) {
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->visit(f);
  }

 private:
  friend class World;
  void attachTo(World* w);
  void markDead();
  void touch() const;

  uint64_t id_;
  std::string name_, tag_;
  World* world_ = nullptr;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool dead_ = false;
  bool resident_ = false;
  Vec3 pos_{0, 0, 0}, euler_{0, 0, 0}, scale_{1, 1, 1};
  // The trigonometry of a local transform is paid once per change, not per use.
  mutable Affine localCache_;
  mutable bool localDirty_ = true;
};

}  // namespace pz
