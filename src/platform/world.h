// World: the live scene tree, the clock and the frame loop.
//
// One frame, in this order: input and UI events (each input first starts
// what was shown since the last update phase, so nothing takes input before
// its start); start() of new components and update() of every active one;
// due delayed calls and routine resumptions (ties in the order scheduled);
// tweens; physics step and contact dispatch; end-of-frame destruction.
// Drawing is the app's, after tick(). Time is frames at a fixed rate: seconds
// become whole frames once, when a wait or delayed call is scheduled.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/tween.h"

namespace pz {

class World {
 public:
  explicit World(Services& services, double fps = 60.0);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The most recently created live world: what `instance` accessors search.
  static World& current();
  static bool hasCurrent();

  Services& services() { return services_; }
  Tweens& tweens() { return *tweens_; }
  Physics& physics() { return *physics_; }
  EventSystem& events() { return *events_; }

  // Tree.
  /// Adds a root node and activates it (awake, onEnable) when `activate`.
  Node* addRoot(std::unique_ptr<Node> n, bool activate = true);
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  /// Takes the subtree out of the tree now; memory goes at the end of the frame.
  void destroy(Node* n);
  /// Destroys every root that is not resident (loading another stored scene).
  void destroyNonResident();
  /// Remembers a root that a stored-scene load made (the promotion page), so
  /// that a change of screen can take it away with the running screen.
  void noteStoredSceneRoot(Node* root);
  /// Destroys the live, non-resident roots that stored-scene loads made.
  void destroyStoredSceneRoots();
  /// A root that a stored-scene load made is still up (the promotion page).
  bool storedSceneShown() const;

  // Time.
  int64_t frame() const { return frame_; }
  double fps() const { return fps_; }
  float dt() const { return static_cast<float>(1.0 / fps_); }
  double time() const { return static_cast<double>(frame_) / fps_; }
  int64_t secondsToFrames(double s) const;

  /// Runs one frame (everything but drawing).
  void tick();
  /// Runs start() of every active, enabled component that has not started
  /// yet. The update phase does it, and the event system before each input,
  /// so that nothing receives input before its start has run.
  void startNew();

  // Lookup, depth-first over the roots in order.
  Node* findByName(std::string_view name, bool activeOnly = false, int k = 0) const;
  Node* findByTag(std::string_view tag, bool activeOnly = false, int k = 0) const;
  Component* findFirst(const ClassInfo& cls) const;
  template <class T>
  T* findFirst() const {
    return static_cast<T*>(findFirst(T::classInfo()));
  }
  template <class F>
  void forEachNode(F&& f) const {
    for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->visit(f);
  }

  // The canvas's shape. Every screen root (a Canvas) is as wide as the canvas;
  // a change keeps each node's anchored position, so what is anchored to an
  // edge follows that edge and what is centred stays.
  float canvasWidth() const { return canvasWidth_; }
  /// Clamped to 4:3 .. 21:9 (kCanvasWidth .. kMaxCanvasWidth).
  void setCanvasWidth(float width);

  // Changes that need a redraw.
  void touch() { ++revision_; }
  uint64_t revision() const { return revision_; }

  // Scheduling, used by Component.
  void scheduleCall(Component& c, std::string op, double seconds);
  void scheduleResume(Component& c, uint64_t taskId, int64_t frames);
  size_t pendingCount() const { return timers_.size(); }

  /// Hook for loading a stored scene by name (set by the app's loader).
  std::function<void(std::string_view)> loadStoredScene;
  /// Hook that builds a fresh copy of a template by name, not yet in the tree
  /// (set by the app's template loader); nullptr when there is none.
  std::function<std::unique_ptr<Node>(std::string_view templateName)> instantiate;
  /// Work to run between frames (after this frame's destruction).
  void defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }

  // Bookkeeping, used by Node.
  void nodeActivationChanged(Node& n, bool nowActive);
  void nodeDied(Node& n);
  void componentAdded(Component& c);
  /// A component may have become active and enabled without having started.
  void noteUnstarted() { unstarted_ = true; }

 private:
  struct Timer {
    uint64_t componentId;
    Component* component;
    uint64_t taskId;  // 0: a delayed call of `op`
    std::string op;
  };
  void collectActive();
  void startCollected();
  void runUpdates();
  void runTimers();

  Services& services_;
  double fps_;
  int64_t frame_ = 0;
  uint64_t revision_ = 1;
  float canvasWidth_ = kCanvasWidth;
  uint64_t seq_ = 0;
  bool unstarted_ = true;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<std::pair<Node*, uint64_t>> storedSceneRoots_;  // pointer and id: trusted only while both match
  std::vector<std::unique_ptr<Node>> graveyard_;
  std::multimap<std::pair<int64_t, uint64_t>, Timer> timers_;
  std::vector<std::pair<Component*, uint64_t>> scratch_;
  std::vector<std::function<void()>> deferred_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<EventSystem> events_;
  World* previous_ = nullptr;
};

}  // namespace pz
