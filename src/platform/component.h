// Component: a piece of behaviour or data attached to one node.
//
// Lifecycle, in the order the world calls it: fields are filled by the
// template; awake() once when the node is first active in the hierarchy;
// onEnable() whenever it becomes active and enabled; start() once before the
// first update(); update() every frame while active and enabled; onDisable();
// onDestroy() when its node is destroyed. After onDestroy no hook runs again,
// and the component's routines and delayed calls are gone with it.
// A subclass derives from ComponentOf<Self> and registers itself with
// pz::Register<Self> in its .cpp.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"
#include "platform/routine.h"

namespace pz {

class Node;
class World;
class Component;

/// A routine that a component started, held to stop it alone. The component
/// owns the routine; the handle only names it, so it is safe to keep after
/// the routine has ended, been stopped, or its component is gone: alive() is
/// then false and stop() does nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  /// Started and not yet finished or stopped, and its component lives.
  bool alive() const;
  /// Ends the routine where it waits. From inside itself, it runs on to its
  /// next wait and ends there.
  void stop();

 private:
  friend class Component;
  RoutineHandle(Component& owner, uint64_t task);
  Component* owner_ = nullptr;
  uint64_t ownerId_ = 0;
  uint64_t task_ = 0;
};

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual const ClassInfo& info() const = 0;
  /// The template loader and the scenario runner see the fields through this.
  virtual void fields(FieldVisitor&) {}

  Node& node() const { return *node_; }
  World& world() const;
  uint64_t id() const { return id_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  /// Its start has run.
  bool started() const { return started_; }
  /// True while the component exists and has not been destroyed.
  static bool isLive(uint64_t id);

  // Lifecycle hooks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Pointer input, routed by the event system to the first handler up the tree.
  virtual bool handlesPress() const { return false; }
  virtual void onPointerDown() {}
  virtual void onPointerUp() {}
  virtual bool handlesClick() const { return false; }
  virtual void onClick() {}
  virtual bool handlesDrag() const { return false; }
  virtual void onBeginDrag() {}
  virtual void onDrag() {}
  virtual void onEndDrag() {}

  /// Contact begin with another body, dispatched after the physics step.
  virtual void onContactBegin(Node& other) {}

  /// Runs the routine up to its first wait now; later resumes come from the world.
  RoutineHandle startRoutine(Routine r);
  void stopAllRoutines();
  bool hasRoutines() const { return !tasks_.empty(); }
  /// Schedules operation `op` (a registered operation of this class) after
  /// `seconds`. A second scheduling adds a second call. An unknown name is a
  /// programming error and aborts with a message.
  void invoke(std::string_view op, double seconds);
  /// Calls a registered operation now; false when this class has none by that name.
  bool call(std::string_view op);

 private:
  friend class Node;
  friend class World;
  friend class RoutineHandle;
  struct Task {
    uint64_t id;
    Routine::Handle handle;
  };
  void resumeTask(uint64_t taskId);
  bool hasTask(uint64_t taskId) const;
  void stopTask(uint64_t taskId);

  Node* node_ = nullptr;
  uint64_t id_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool wasActive_ = false;  // last onEnable/onDisable state delivered
  bool destroyed_ = false;
  std::vector<Task> tasks_;
};

template <class T>
class ComponentOf : public Component {
 public:
  static ClassInfo& classInfo() {
    static ClassInfo ci;
    return ci;
  }
  const ClassInfo& info() const override { return classInfo(); }
};

/// A cached pointer to a component that knows whether it still lives: the
/// cache behind every `instance` accessor.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p), id_(p ? p->id() : 0) {}
  T* get() const { return p_ && Component::isLive(id_) ? p_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }

 private:
  T* p_ = nullptr;
  uint64_t id_ = 0;
};

}  // namespace pz
