// One pool of worker threads for the whole process, started on first use and
// kept until exit, so pure computations (terrain passes) can fan out without
// paying for new threads on every call.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bh {

class WorkerPool {
 public:
  // The process's pool: one thread per processor, the caller counted as one.
  static WorkerPool& Shared();

  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Threads that can work on one call, the calling thread included.
  int size() const { return int(threads_.size()) + 1; }

  // Runs `work` on `workers` threads at once (the caller is one of them) and
  // returns when every one has returned. `work` shares its job out itself
  // (e.g. through an atomic counter). A call made while another is running,
  // or from inside a worker, runs `work` on the calling thread alone.
  void Run(int workers, const std::function<void()>& work);

 private:
  void Loop(int index);

  std::vector<std::thread> threads_;
  std::mutex runMutex_;  // one call at a time
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void()>* job_ = nullptr;
  unsigned generation_ = 0;
  int wanted_ = 0;   // workers (not counting the caller) that take the job
  int running_ = 0;  // of those, still working
  bool stop_ = false;
};

}  // namespace bh
