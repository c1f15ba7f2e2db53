/*
 * Hands one job at a time to threads that sleep between calls. Run publishes a pointer to the job
 * under mutex_ and raises generation_. Each Loop whose index is within wanted_ then runs the job
 * once and counts running_ down, while Run does its own share and waits for zero.
 */
#include "platform/services/WorkerPool.h"

#include <algorithm>

namespace bh {

namespace {
thread_local bool tInsideWorker = false;
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(int(std::max(1u, std::thread::hardware_concurrency())));
  return pool;
}

WorkerPool::WorkerPool(int threads) {
  // Starts at 1 because the caller is a worker too: WorkerPool(4) starts three threads and size()
  // gives 4.
  for (int i = 1; i < threads; ++i) threads_.emplace_back([this, i] { Loop(i); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::Loop(int index) {
  tInsideWorker = true;
  unsigned seen = 0;
  for (;;) {
    const std::function<void()>* job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || (generation_ != seen && index <= wanted_); });
      if (stop_) return;
      seen = generation_;
      job = job_;
    }
    (*job)();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (--running_ == 0) done_.notify_one();
    }
  }
}

void WorkerPool::Run(int workers, const std::function<void()>& work) {
  workers = std::min(workers, size());
  if (workers <= 1 || tInsideWorker) {
    work();
    return;
  }
  std::unique_lock<std::mutex> busy(runMutex_, std::try_to_lock);
  if (!busy.owns_lock()) {
    work();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &work;
    wanted_ = workers - 1;
    running_ = workers - 1;
    ++generation_;
  }
  wake_.notify_all();
  work();
  std::unique_lock<std::mutex> lock(mutex_);
  // job_ points at the caller's function, so returning earlier could leave a worker calling a
  // destroyed object.
  done_.wait(lock, [&] { return running_ == 0; });
  job_ = nullptr;
  wanted_ = 0;
}

}  // namespace bh
