/*
 * Checks that WorkerPool::apply runs each index below count exactly once and shares the work among
 * the helper threads and the calling thread. It also checks that successive calls reuse the same
 * helpers instead of starting new threads.
 */
#include "foundation/WorkerPool.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(WorkerPoolTest, RunsEveryIndexOnceSpreadOverTheHelpersAndTheCaller) {
  struct Case {
    std::size_t helpers, count, threads;
  } cases[] = {
      {3, 100, 4}, {3, 2, 2}, {3, 1, 1}, {3, 0, 0}, {0, 10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.helpers << " helpers, " << c.count << " indices");
    WorkerPool pool(c.helpers);
    // Helpers increment counters concurrently, so the counters are atomic. The thread-id set is
    // guarded by the mutex.
    std::vector<std::atomic<int>> runs(c.count);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    pool.apply(c.count, [&](std::size_t i) {
      ++runs[i];
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    });
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i;
    // Each part has a thread of its own, the first the caller's.
    EXPECT_EQ(threads.size(), c.threads);
    if (c.count > 0) {
      EXPECT_TRUE(threads.contains(std::this_thread::get_id()));
    }
  }
}

TEST(WorkerPoolTest, LoopsOneAfterAnotherReuseTheSameHelpers) {
  WorkerPool pool(2);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  for (int round = 0; round < 5; ++round) {
    pool.apply(9, [&](std::size_t) {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    });
  }
  // Two helpers plus the caller over five rounds must add up to just 3 distinct thread ids.
  EXPECT_EQ(threads.size(), 3u);
}

}  // namespace
