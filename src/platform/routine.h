// Timed routines: C++20 coroutines owned by the component that started them.
//
//   pz::Routine MainPanel::Conversation() {
//     co_await pz::wait(4.0);
//     ...
//   }
//   startRoutine(Conversation());
//
// A Routine suspends at its start and at its end; only the component's
// runner resumes it, and destroying the component destroys the frame, so a
// routine never runs after its owner is gone. Routines are member functions
// taking their parameters by value; never a lambda with captures.
#pragma once
#include <cstdint>
#include <utility>
#include "platform/compat.h"  // <coroutine>, or its stand-in where the library lacks it

namespace pz {

class Component;

class Routine {
 public:
  struct promise_type {
    int64_t waitFrames = -1;  // set by an awaiter: frames to wait; -1 none
    double waitSeconds = -1;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(h_, {}); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

/// co_await wait(s): resume after s seconds, rounded to whole frames at the
/// simulation rate when the wait begins; wait(0) resumes on the next frame.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
  void await_resume() const noexcept {}
};
inline WaitSeconds wait(double seconds) { return {seconds}; }

/// co_await nextFrame(): resume on the next frame.
struct WaitFrames {
  int64_t frames;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitFrames = frames; }
  void await_resume() const noexcept {}
};
inline WaitFrames nextFrame() { return {1}; }

}  // namespace pz
