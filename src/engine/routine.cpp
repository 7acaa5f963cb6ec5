/*
 * Runs coroutines as tasks that the scheduler polls once a frame. start() takes over the coroutine
 * frame and runs it to its first wait; the awaiters then record in the task what it waits for and
 * which coroutine to resume. resumeDue() checks those waits and resumes what is due, and finish()
 * logs a stored exception and destroys the frame. Tasks are held by pointer, so promises and
 * references to them stay valid when a resumed routine starts others and the list grows.
 */
#include "engine/routine.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

namespace {
// Game and real time are sums of frame lengths; allow for their rounding.
constexpr double kTimeEpsilon = 1e-7;

std::string describe(const Component* owner) {
  if (!owner || !owner->hasGameObject()) return "a routine";
  return "a routine of '" + owner->gameObject().name() + "'";
}
}  // namespace

// --- Routine -----------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    // The coroutine frame held so far is destroyed first, or it would leak.
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// Turns a duration into a point in time: half a second of game time asked for at 12.0 is stored as
// 12.5. The handle may be a nested child's, which makes the child the one to resume. The frame
// number keeps resumeDue() from resuming the routine in the frame it suspended in.
void Routine::WaitAwaiter::await_suspend(Handle handle) {
  detail::RoutineTask* task = handle.promise().task;
  const Clock& clock = task->scheduler->clock();
  wait.frame = clock.frameCount();
  if (wait.kind == detail::RoutineWait::Kind::GameTime) wait.until += clock.time();
  if (wait.kind == detail::RoutineWait::Kind::RealTime) wait.until += clock.unscaledTime();
  task->wait = std::move(wait);
  task->current = handle;
}

Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  return {{detail::RoutineWait::Kind::NextFrame, 0, {}, 0}};
}
Routine::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds wait) {
  return {{detail::RoutineWait::Kind::GameTime, wait.seconds, {}, 0}};
}
Routine::WaitAwaiter Routine::promise_type::await_transform(WaitRealtime wait) {
  return {{detail::RoutineWait::Kind::RealTime, wait.seconds, {}, 0}};
}
Routine::WaitAwaiter Routine::promise_type::await_transform(WaitUntil wait) {
  return {{detail::RoutineWait::Kind::Condition, 0, std::move(wait.condition), 0}};
}

// A finished child hands control straight back to the routine awaiting it. A finished root has
// none, so the task is marked finished and control returns to whoever called resume(). The
// coroutine stays suspended at its end, which keeps its exception readable until the frame is
// destroyed.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle handle) noexcept {
  promise_type& promise = handle.promise();
  if (promise.continuation) {
    promise.task->current = promise.continuation;
    return promise.continuation;
  }
  promise.task->finished = true;
  return std::noop_coroutine();
}

// The child shares its parent's task, so its own waits reach the same scheduler. Returning its
// handle starts it without a nested resume() call.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  child.promise().task = parent.promise().task;
  child.promise().continuation = parent;
  parent.promise().task->current = child;
  return child;
}

void Routine::ChildAwaiter::await_resume() {
  // An exception that escaped the child surfaces at the parent's co_await, where the parent can
  // catch it; uncaught, it climbs on to the root.
  if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

// --- RoutineScheduler ----------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
  for (auto& task : tasks_) {
    // Destroying the root is enough for children awaited as temporaries: their Routine objects
    // live in the parent's frame and go with it.
    if (task->root) task->root.destroy();
  }
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
  Routine::Handle root = routine.release();
  if (!root) return {};
  auto task = std::make_unique<detail::RoutineTask>();
  task->id = nextId_++;
  task->owner = &owner;
  task->scheduler = this;
  task->root = root;
  task->current = root;
  root.promise().task = task.get();
  detail::RoutineTask& started = *task;
  tasks_.push_back(std::move(task));
  ++owner.routineCount_;

  // While running is set, stop() and stopAll() only mark the task, because a coroutine must not be
  // destroyed while it executes. The check after resume() then does the cleanup.
  started.running = true;
  started.current.resume();
  started.running = false;
  if (started.finished || started.stopped) {
    finish(started);
    return {};
  }
  return RoutineHandle{started.id};
}

// A null root means the task was already cleaned up, so a second call does nothing. The emptied
// task stays in the list until removeFinished() sweeps it.
void RoutineScheduler::finish(detail::RoutineTask& task) {
  if (!task.root) return;
  if (task.finished && task.root.promise().exception) {
    try {
      std::rethrow_exception(task.root.promise().exception);
    } catch (const std::exception& e) {
      log::error(describe(task.owner) + " ended with an error: " + e.what());
    } catch (...) {
      log::error(describe(task.owner) + " ended with an unknown error");
    }
  }
  task.stopped = true;
  if (task.owner) --task.owner->routineCount_;
  // Destroying the frame runs the routine's destructors; take it out first so
  // nothing they do can reach it again.
  Routine::Handle root = std::exchange(task.root, {});
  task.current = {};
  root.destroy();
}

void RoutineScheduler::stop(RoutineHandle handle) {
  if (!handle) return;
  for (auto& task : tasks_) {
    if (task->id != handle.id) continue;
    task->stopped = true;
    if (!task->running) finish(*task);
    return;
  }
}

void RoutineScheduler::stopAll(const Component& owner) {
  if (owner.routineCount_ == 0) return;
  // Goes by index because destructors run by finish() may start routines, and the growing list
  // would invalidate iterators.
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    detail::RoutineTask& task = *tasks_[i];
    if (task.owner != &owner || !task.root) continue;
    task.stopped = true;
    if (!task.running) finish(task);
  }
}

void RoutineScheduler::resumeDue() {
  const std::int64_t frame = clock_.frameCount();
  ++resumeDepth_;
  // The count is taken before the loop, so routines started during this pass are not visited in
  // it.
  const std::size_t count = tasks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    detail::RoutineTask& task = *tasks_[i];
    if (task.stopped || task.finished || !task.root || task.wait.frame >= frame) continue;
    bool due = false;
    switch (task.wait.kind) {
      case detail::RoutineWait::Kind::NextFrame:
        due = true;
        break;
      case detail::RoutineWait::Kind::GameTime:
        // With a target of 12.5, a summed clock of 12.49999999 already counts as due instead of
        // costing one more frame.
        due = clock_.time() + kTimeEpsilon >= task.wait.until;
        break;
      case detail::RoutineWait::Kind::RealTime:
        due = clock_.unscaledTime() + kTimeEpsilon >= task.wait.until;
        break;
      case detail::RoutineWait::Kind::Condition:
        // An empty condition counts as met; calling it would throw.
        due = !task.wait.condition || task.wait.condition();
        break;
    }
    // Checked again because the condition is game code and may have stopped this very routine.
    if (!due || task.stopped) continue;
    // Cleared before resuming, since the routine writes its next wait during resume(); clearing
    // afterwards would lose it.
    task.wait = {};
    task.running = true;
    task.current.resume();
    task.running = false;
    if (task.finished || task.stopped) finish(task);
  }
  --resumeDepth_;
  // Erasing shifts the indices that a resumeDue() loop relies on, so only the outermost call
  // sweeps.
  if (resumeDepth_ == 0) removeFinished();
}

void RoutineScheduler::removeFinished() {
  std::erase_if(tasks_, [](const auto& task) { return !task->root && !task->running; });
}

int RoutineScheduler::count() const {
  return static_cast<int>(std::count_if(tasks_.begin(), tasks_.end(),
                                        [](const auto& task) { return task->root != nullptr; }));
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
  for (const auto& task : tasks_) {
    if (task->id == handle.id) return task->root != nullptr;
  }
  return false;
}

}  // namespace engine
