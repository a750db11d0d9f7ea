/*
 * Delivers a component's enable changes and runs its timed routines. startRoutine stores a routine
 * as a task and runs it to its first wait; resumeTask then has the world schedule the next resume
 * by task id. Stopping goes through endRoutine, which consults the shared stack of executing
 * routines. A set of live ids tells handles when their component is gone.
 */
#include "platform/component.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "platform/node.h"
#include "platform/world.h"

namespace pz {

namespace {
std::atomic<uint64_t> nextComponentId{1};
uint64_t nextTaskId = 1;
// Built on first use, so a component constructed during static initialisation finds it ready. Ids
// count up from 1, so the 0 of an empty handle matches nothing.
std::unordered_set<uint64_t>& liveSet() {
  static std::unordered_set<uint64_t> s;
  return s;
}
// The routines being resumed right now, innermost last (a routine that starts
// another resumes it inside its own resume). Stopping one of them must not
// destroy a frame that is executing: it is marked, and destroyed when its
// resume returns.
struct Running {
  Routine::Handle handle;
  bool killed = false;
};
std::vector<Running> running;

// Destroys a routine's frame now, or marks it to be destroyed on its return.
void endRoutine(Routine::Handle h) {
  if (!h) return;
  for (auto& r : running)
    if (r.handle == h) {
      r.killed = true;
      return;
    }
  h.destroy();
}
}  // namespace

void Routine::promise_type::unhandled_exception() noexcept {
  std::fprintf(stderr, "pizzaiolo: exception escaped a timed routine\n");
  std::abort();
}

Component::Component() : id_(nextComponentId++) { liveSet().insert(id_); }

Component::~Component() {
  liveSet().erase(id_);
  for (auto& t : tasks_) endRoutine(t.handle);
}

World& Component::world() const { return *node_->world(); }

bool Component::isLive(uint64_t id) { return liveSet().count(id) != 0; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && node_ && node_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on || destroyed_) return;
  enabled_ = on;
  if (!node_ || !node_->world()) return;
  node_->world()->touch();
  if (!node_->activeInHierarchy()) return;
  if (on) {
    node_->world()->noteUnstarted();
    if (!awoken_) {
      awoken_ = true;
      awake();
    }
    // awake() may itself disable the component, so enabled_ is checked again; wasActive_ keeps
    // onEnable() from running twice.
    if (!wasActive_ && enabled_) {
      wasActive_ = true;
      onEnable();
    }
  } else if (wasActive_) {
    wasActive_ = false;
    onDisable();
  }
}

RoutineHandle::RoutineHandle(Component& owner, uint64_t task)
    : owner_(&owner), ownerId_(owner.id()), task_(task) {}

// The id is looked up before owner_ is followed, since the pointer may dangle.
bool RoutineHandle::alive() const { return owner_ && Component::isLive(ownerId_) && owner_->hasTask(task_); }

void RoutineHandle::stop() {
  if (owner_ && Component::isLive(ownerId_)) owner_->stopTask(task_);
}

RoutineHandle Component::startRoutine(Routine r) {
  Routine::Handle h = r.release();
  if (!h) return {};
  if (destroyed_ || !node_ || !node_->world() || !node_->activeInHierarchy()) {
    // Like any engine: a routine cannot start on an inactive object.
    h.destroy();
    return {};
  }
  uint64_t id = nextTaskId++;
  tasks_.push_back({id, h});
  resumeTask(id);
  return RoutineHandle(*this, id);
}

void Component::stopAllRoutines() {
  // Emptied first, because destroying a frame runs the destructors of its locals, and those may
  // reach tasks_ again.
  auto tasks = std::move(tasks_);
  tasks_.clear();
  for (auto& t : tasks) endRoutine(t.handle);
}

bool Component::hasTask(uint64_t taskId) const {
  for (auto& t : tasks_)
    if (t.id == taskId) return true;
  return false;
}

// Its pending resume stays with the world and finds no task to wake.
void Component::stopTask(uint64_t taskId) {
  for (auto it = tasks_.begin(); it != tasks_.end(); ++it)
    if (it->id == taskId) {
      Routine::Handle h = it->handle;
      tasks_.erase(it);
      endRoutine(h);
      return;
    }
}

void Component::resumeTask(uint64_t taskId) {
  Routine::Handle h;
  // The handle is copied out: a routine that starts another, as baking() starts burn(), grows
  // tasks_ during the resume and can move its entries.
  for (auto& t : tasks_)
    if (t.id == taskId) h = t.handle;
  if (!h) return;
  running.push_back({h});
  h.resume();
  bool killed = running.back().killed;
  running.pop_back();
  // A killed routine may have destroyed its own component, so no member is touched on this path.
  if (killed) {
    h.destroy();
    return;
  }
  auto it = tasks_.begin();
  for (; it != tasks_.end(); ++it)
    if (it->id == taskId) break;
  if (it == tasks_.end()) return;
  if (h.done()) {
    h.destroy();
    tasks_.erase(it);
    return;
  }
  auto& p = h.promise();
  // A frame count of 0 or more wins over seconds; with both at -1 the wait is 0 seconds. Both are
  // reset below so that the next wait does not inherit them.
  int64_t frames =
      p.waitFrames >= 0 ? p.waitFrames : world().secondsToFrames(p.waitSeconds < 0 ? 0 : p.waitSeconds);
  p.waitFrames = -1;
  p.waitSeconds = -1;
  world().scheduleResume(*this, taskId, frames);
}

void Component::invoke(std::string_view op, double seconds) {
  // Checked at scheduling, so a wrong name aborts in its caller and not when the delay runs out.
  if (!info().hasOp(op)) {
    std::fprintf(stderr, "pizzaiolo: %s has no operation \"%.*s\" to call later\n", info().name.c_str(),
                 static_cast<int>(op.size()), op.data());
    std::abort();
  }
  if (destroyed_ || !node_ || !node_->world()) return;
  world().scheduleCall(*this, std::string(op), seconds);
}

bool Component::call(std::string_view op) {
  auto it = info().ops.find(op);
  if (it == info().ops.end()) return false;
  it->second(*this);
  return true;
}

}  // namespace pz
