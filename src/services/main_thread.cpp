/*
 * Queues closures from other threads for one draining thread, and owns the threads that run
 * blocking jobs. A mutex guards the container in both classes. drain() and stopAll() work on a
 * swapped-out batch with the mutex released, so a running task can post again and a job can still
 * call start() while it is being joined.
 */
#include "services/main_thread.h"

#include <algorithm>

namespace services {

void MainThreadInbox::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

int MainThreadInbox::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return 0;
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
  return static_cast<int>(batch.size());
}

void MainThreadInbox::discard() {
  // Declared before the lock, so destroyed after it: the closures' destructors run with the mutex
  // already released.
  std::vector<std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(tasks_);
}

bool BackgroundJobs::start(std::function<void(std::stop_token)> job) {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  joinFinished();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  jobs_.push_back({std::jthread([job = std::move(job), finished](std::stop_token stop) {
                     job(stop);
                     // Release pairs with the acquire loads and follows job(), so whatever the job
                     // posted is queued before running() drops.
                     finished->store(true, std::memory_order_release);
                   }),
                   finished});
  return true;
}

void BackgroundJobs::stopAll() {
  std::vector<Job> jobs;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    jobs.swap(jobs_);
  }
  for (auto& job : jobs) job.thread.request_stop();
  for (auto& job : jobs) {
    if (job.thread.joinable()) job.thread.join();
  }
}

int BackgroundJobs::running() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& job) {
    return !job.finished->load(std::memory_order_acquire);
  }));
}

void BackgroundJobs::joinFinished() {
  std::erase_if(jobs_, [](Job& job) {
    if (!job.finished->load(std::memory_order_acquire)) return false;
    if (job.thread.joinable()) job.thread.join();
    return true;
  });
}

}  // namespace services
