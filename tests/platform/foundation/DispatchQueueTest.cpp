#include "foundation/DispatchQueue.h"
#include "support/Watchdog.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr auto kPatience = kWatchdog;

// What the blocks of a queue did, in order, and a wait for a number of them.
struct Record {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> ran;
  std::vector<std::thread::id> threads;

  void add(int n) {
    {
      std::lock_guard lock(mutex);
      ran.push_back(n);
      threads.push_back(std::this_thread::get_id());
    }
    changed.notify_all();
  }
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kPatience, [&] { return ran.size() >= count; });
  }
  std::vector<int> order() {
    std::lock_guard lock(mutex);
    return ran;
  }
};

// A delayed block added to a queue with nothing else to do runs once its
// time has come, on the queue's thread.
TEST(DispatchQueueTest, ADelayedBlockRunsOnTheWorkerOnceItsTimeHasCome) {
  Record record;
  DispatchQueue queue("test.delayed");
  queue.asyncAfter(0.01, [&] { record.add(1); });
  ASSERT_TRUE(record.waitFor(1));
  EXPECT_NE(record.threads.front(), std::this_thread::get_id());
  // The block counts as pending until it has returned, which may be just after it recorded.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (queue.pendingCount() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(queue.pendingCount(), 0u);
}

// A block whose time is far off waits while later blocks run, counts as
// pending, and runs when the queue is destroyed, after what was queued.
TEST(DispatchQueueTest, ADelayedBlockWaitsBehindLaterBlocksAndRunsWhenTheQueueGoes) {
  Record record;
  {
    DispatchQueue queue("test.delayed");
    std::size_t pendingSeen = 0;
    queue.asyncAfter(3600, [&] { record.add(1); });
    queue.async([&] {
      pendingSeen = queue.pendingCount();  // this block and the delayed one
      record.add(2);
    });
    ASSERT_TRUE(record.waitFor(1));
    EXPECT_EQ(record.order(), std::vector<int>{2});
    EXPECT_EQ(pendingSeen, 2u);
    queue.async([&] { record.add(3); });
  }
  EXPECT_EQ(record.order(), (std::vector<int>{2, 3, 1}));
}

// Delayed blocks added one after another with the same delay (none, from a
// block of the queue) run in the order they were added.
TEST(DispatchQueueTest, DelayedBlocksAddedOneAfterAnotherRunInThatOrder) {
  Record record;
  DispatchQueue queue("test.delayed");
  queue.async([&] {
    for (int n = 1; n <= 5; ++n) queue.asyncAfter(0, [&, n] { record.add(n); });
  });
  ASSERT_TRUE(record.waitFor(5));
  EXPECT_EQ(record.order(), (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
