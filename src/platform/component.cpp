#include "platform/component.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "platform/node.h"
#include "platform/world.h"

namespace pz {

namespace {
std::atomic<uint64_t> nextComponentId{1};
uint64_t nextTaskId = 1;
std::unordered_set<uint64_t>& liveSet() {
  static std::unordered_set<uint64_t> s;
  return s;
}
// The task being resumed right now: stopping it from inside itself must not
// destroy the frame that is executing.
Routine::Handle runningHandle;
bool runningKilled = false;
}  // namespace

void Routine::promise_type::unhandled_exception() noexcept {
  std::fprintf(stderr, "pizzaiolo: exception escaped a timed routine\n");
  std::abort();
}

Component::Component() : id_(nextComponentId++) { liveSet().insert(id_); }

Component::~Component() {
  liveSet().erase(id_);
  for (auto& t : tasks_)
    if (t.handle && t.handle != runningHandle) t.handle.destroy();
}

World& Component::world() const { return *node_->world(); }

bool Component::isLive(uint64_t id) {
  return liveSet().count(id) != 0;
}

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
    if (!awoken_) {
      awoken_ = true;
      awake();
    }
    if (!wasActive_ && enabled_) {
      wasActive_ = true;
      onEnable();
    }
  } else if (wasActive_) {
    wasActive_ = false;
    onDisable();
  }
}

void Component::startRoutine(Routine r) {
  Routine::Handle h = r.release();
  if (!h) return;
  if (destroyed_ || !node_ || !node_->world() || !node_->activeInHierarchy()) {
    // Like any engine: a routine cannot start on an inactive object.
    h.destroy();
    return;
  }
  uint64_t id = nextTaskId++;
  tasks_.push_back({id, h});
  resumeTask(id);
}

void Component::stopAllRoutines() {
  for (auto& t : tasks_) {
    if (t.handle == runningHandle && runningHandle) {
      runningKilled = true;
      continue;
    }
    if (t.handle) t.handle.destroy();
  }
  tasks_.clear();
}

void Component::resumeTask(uint64_t taskId) {
  Routine::Handle h;
  for (auto& t : tasks_)
    if (t.id == taskId) h = t.handle;
  if (!h) return;
  Routine::Handle outer = runningHandle;
  bool outerKilled = runningKilled;
  runningHandle = h;
  runningKilled = false;
  h.resume();
  bool killed = runningKilled;
  runningHandle = outer;
  runningKilled = outerKilled;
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
  int64_t frames = p.waitFrames >= 0 ? p.waitFrames : world().secondsToFrames(p.waitSeconds < 0 ? 0 : p.waitSeconds);
  p.waitFrames = -1;
  p.waitSeconds = -1;
  world().scheduleResume(*this, taskId, frames);
}

void Component::invoke(std::string_view op, double seconds) {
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
