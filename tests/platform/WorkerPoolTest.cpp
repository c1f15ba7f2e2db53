// The process's worker pool: every asked-for worker takes the job once, the
// call waits for all of them, and calls that cannot fan out still run.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "platform/services/WorkerPool.h"

namespace bh {
namespace {

TEST(WorkerPool, EachWorkerRunsTheJobOnceAndTheCallWaitsForAll) {
  WorkerPool pool(4);
  ASSERT_EQ(pool.size(), 4);
  for (int workers : {1, 2, 4, 9}) {
    std::atomic<int> runs{0}, finished{0};
    pool.Run(workers, [&] {
      ++runs;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++finished;
    });
    EXPECT_EQ(runs.load(), std::min(workers, 4)) << workers;
    EXPECT_EQ(finished.load(), runs.load()) << "returned before every worker was done";
  }
  // Many calls in a row reuse the same threads.
  std::mutex m;
  std::set<std::thread::id> ids;
  for (int i = 0; i < 50; ++i)
    pool.Run(4, [&] {
      std::lock_guard<std::mutex> lock(m);
      ids.insert(std::this_thread::get_id());
    });
  EXPECT_EQ(ids.size(), 4u);
}

TEST(WorkerPool, NestedAndConcurrentCallsRunOnTheirCaller) {
  WorkerPool pool(3);
  std::atomic<int> inner{0};
  pool.Run(3, [&] { pool.Run(3, [&] { ++inner; }); });
  EXPECT_EQ(inner.load(), 3) << "a call from a worker runs once, on that worker";
  std::atomic<int> a{0}, b{0};
  std::thread other([&] {
    for (int i = 0; i < 200; ++i) pool.Run(3, [&] { ++b; });
  });
  for (int i = 0; i < 200; ++i) pool.Run(3, [&] { ++a; });
  other.join();
  EXPECT_GE(a.load(), 200);
  EXPECT_GE(b.load(), 200);
}

}  // namespace
}  // namespace bh
