#pragma once
// Hand-over between the services' worker threads and the game's main thread.
//
// Workers only do blocking I/O (sockets, files). They never touch game state:
// they post a closure to a MainThreadInbox, and the inbox is drained once a
// frame on the main thread (ServicesHost::update), where the closure stores
// the result in a Pending and fires the service's notifications. A routine
// waits for a Pending with `co_await services::untilDone(pending)`.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "engine/routine.h"

namespace services {

// Closures posted from any thread, run on the main thread when drained.
class MainThreadInbox {
 public:
  void post(std::function<void()> task);
  // Runs what was posted before the call, in order (main thread only). Work
  // posted while draining waits for the next drain. Returns how many ran.
  int drain();
  // Drops what is waiting without running it (at shutdown).
  void discard();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

// The result of an operation that completes later. Read and completed on the
// main thread only, so it needs no lock.
template <class T>
class Pending {
 public:
  bool done() const { return value_.has_value(); }
  // Only once done().
  const T& result() const { return *value_; }
  void complete(T value) { value_ = std::move(value); }

 private:
  std::optional<T> value_;
};

template <class T>
using PendingPtr = std::shared_ptr<Pending<T>>;

template <class T>
PendingPtr<T> makePending() {
  return std::make_shared<Pending<T>>();
}

// Completes `pending` with `value` in the next drain of `inbox`, so that a
// result is never seen in the frame that asked for it.
template <class T>
void completeLater(MainThreadInbox& inbox, PendingPtr<T> pending, T value) {
  inbox.post([pending = std::move(pending), value = std::move(value)]() mutable {
    pending->complete(std::move(value));
  });
}

// For routines: resumes once `pending` is done (checked once a frame).
template <class T>
engine::WaitUntil untilDone(PendingPtr<T> pending) {
  return engine::WaitUntil{[pending = std::move(pending)] { return pending->done(); }};
}

// Threads that run the services' blocking jobs. Each job gets a stop token
// that is set when the jobs are stopped; stopAll() waits for all of them.
class BackgroundJobs {
 public:
  BackgroundJobs() = default;
  ~BackgroundJobs() { stopAll(); }
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  // Refused (returns false, job not run) once stopAll() has been called.
  bool start(std::function<void(std::stop_token)> job);
  void stopAll();
  // Jobs started and not yet finished.
  int running() const;

 private:
  struct Job {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void joinFinished();

  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
  bool stopped_ = false;
};

}  // namespace services
