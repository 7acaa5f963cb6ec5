#pragma once
// Timed routines: C++20 coroutines that belong to a component and wait in
// frames, game time, real time or on a condition.
//
//   engine::Routine Blink() {
//     while (true) {
//       light.setActive(!light.activeSelf());
//       co_await engine::WaitSeconds{0.5};   // game time: stops while the time scale is 0
//     }
//   }
//   startRoutine(Blink());
//
// A routine runs at once up to its first wait when started, then is resumed by
// the frame loop after the per-frame pass, never in the frame it suspended in.
// It stops when its component's object is deactivated or destroyed, or with
// stopRoutine/stopAllRoutines; disabling the component alone does not stop it.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Clock;
class Component;
class RoutineScheduler;

// Waits until the next frame.
struct NextFrame {};
// Waits `seconds` of game time (scaled by the time scale).
struct WaitSeconds {
  double seconds = 0;
};
// Waits `seconds` of real time (runs on while the game is paused).
struct WaitRealtime {
  double seconds = 0;
};
// Waits until `condition` is true; it is checked once a frame.
struct WaitUntil {
  std::function<bool()> condition;
};

// Identifies a running routine so that it can be stopped; 0 is none.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// A routine handle kept as a component's field: a copy (an instance of an
// object template) starts without a routine instead of sharing its original's.
struct OwnRoutine {
  RoutineHandle handle;
  OwnRoutine() = default;
  OwnRoutine(const OwnRoutine&) {}
  OwnRoutine& operator=(const OwnRoutine&) = delete;
};

namespace detail {

struct RoutineWait {
  enum class Kind { NextFrame, GameTime, RealTime, Condition };
  Kind kind = Kind::NextFrame;
  double until = 0;
  std::function<bool()> condition;
  std::int64_t frame = 0;  // frame in which the routine suspended
};

struct RoutineTask;

}  // namespace detail

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct WaitAwaiter {
    detail::RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle handle);
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle handle) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(WaitSeconds wait);
    WaitAwaiter await_transform(WaitRealtime wait);
    WaitAwaiter await_transform(WaitUntil wait);
    Routine&& await_transform(Routine&& child) { return std::move(child); }
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // `co_await child()` runs the child at once and resumes the caller when it ends.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();
  };
  ChildAwaiter operator co_await() && { return {handle_}; }

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle release() { return std::exchange(handle_, {}); }
  Handle handle_;
};

namespace detail {
struct RoutineTask {
  std::uint64_t id = 0;
  Component* owner = nullptr;
  RoutineScheduler* scheduler = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> current;  // innermost routine, resumed next
  RoutineWait wait;
  bool running = false;
  bool stopped = false;
  bool finished = false;
};
}  // namespace detail

// Owns and resumes every routine of one engine.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs `routine` up to its first wait. Returns a handle, or none when the
  // routine finished at once.
  RoutineHandle start(Component& owner, Routine routine);
  void stop(RoutineHandle handle);
  void stopAll(const Component& owner);

  // Resumes every routine whose wait is over; called once a frame.
  void resumeDue();

  int count() const;
  bool isRunning(RoutineHandle handle) const;
  const Clock& clock() const { return clock_; }

 private:
  void finish(detail::RoutineTask& task);
  void removeFinished();

  const Clock& clock_;
  std::vector<std::unique_ptr<detail::RoutineTask>> tasks_;
  std::uint64_t nextId_ = 1;
  int resumeDepth_ = 0;
};

}  // namespace engine
