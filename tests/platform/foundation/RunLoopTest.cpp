#include "foundation/RunLoop.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().resetForTesting(); }
  RunLoop& loop = RunLoop::main();
};

TEST_F(RunLoopTest, PostedWorkRunsOnlyWhenTheLoopTurns) {
  std::vector<int> order;
  loop.post([&] {
    order.push_back(1);
    loop.post([&] { order.push_back(3); });
  });
  loop.post([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  loop.runOnce();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  loop.runUntilIdle();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Work that comes for as long as something runs (a video's next picture)
// runs in order with the rest, but is not work about to end.
TEST_F(RunLoopTest, OngoingWorkRunsInOrderButIsNotPendingWork) {
  std::vector<int> order;
  loop.postOngoing([&] { order.push_back(1); });
  EXPECT_FALSE(loop.hasPostedWork()) << "ongoing work alone";
  loop.post([&] { order.push_back(2); });
  EXPECT_TRUE(loop.hasPostedWork()) << "beside other work";
  loop.postOngoing([&] { order.push_back(3); });
  loop.runOnce();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(loop.hasPostedWork());
  loop.postOngoing([&] { order.push_back(4); });
  EXPECT_FALSE(loop.hasPostedWork()) << "the count starts again with the next turn's work";
  loop.post([&] { order.push_back(5); });
  EXPECT_TRUE(loop.hasPostedWork());
  loop.runOnce();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(RunLoopTest, AdvanceFiresTimersAtTheirOwnTimes) {
  std::vector<double> fired;
  auto repeating = NSTimer::scheduledTimer(1.0, true, [&](NSTimer&) { fired.push_back(loop.now()); });
  loop.performAfter(2.5, [&] { fired.push_back(-loop.now()); });
  loop.advance(3.0);
  EXPECT_EQ(fired, (std::vector<double>{1.0, 2.0, -2.5, 3.0}));
  repeating->invalidate();
  loop.advance(5.0);
  EXPECT_EQ(fired.size(), 4u);
  EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, DefaultModeTimersWaitWhileTracking) {
  int defaultFired = 0, commonFired = 0;
  loop.performAfter(1.0, [&] { ++defaultFired; });
  loop.dispatchAfter(1.0, [&] { ++commonFired; });
  loop.setMode(RunLoopMode::Tracking);
  loop.advance(2.0);
  EXPECT_EQ(defaultFired, 0);
  EXPECT_EQ(commonFired, 1);
  loop.setMode(RunLoopMode::Default);
  loop.runUntilIdle();
  EXPECT_EQ(defaultFired, 1);
}

TEST_F(RunLoopTest, DelayedCallsCancelByOwnerAndTimersInvalidateThemselves) {
  int a = 0, b = 0;
  int ownerA = 0, ownerB = 0;
  loop.performAfter(
      1.0, [&] { ++a; }, &ownerA);
  loop.performAfter(
      1.0, [&] { ++b; }, &ownerB);
  loop.cancelPerformRequests(&ownerA);
  std::shared_ptr<NSTimer> selfStopping;
  int ticks = 0;
  selfStopping = NSTimer::scheduledTimer(0.5, true, [&](NSTimer& t) {
    if (++ticks == 3) t.invalidate();
  });
  loop.advance(10.0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(selfStopping->isValid());
}

TEST_F(RunLoopTest, RunUntilIdleFailsLoudlyWhenWorkNeverEnds) {
  std::function<void()> again = [&] { loop.post(again); };
  loop.post(again);
  EXPECT_THROW(loop.runUntilIdle(50), std::runtime_error);
  loop.resetForTesting();
}

TEST_F(RunLoopTest, WorkPostedFromAnotherThreadWakesRunUntil) {
  bool done = false;
  std::thread worker([&] { loop.post([&] { done = true; }); });
  EXPECT_TRUE(loop.runUntil([&] { return done; }, kWatchdogSeconds));
  worker.join();
  EXPECT_FALSE(loop.runUntil([] { return false; }, 0.01));
}

TEST_F(RunLoopTest, RunUntilSeesStateAnotherThreadChangesWithoutPosting) {
  // A server's request count or a file written by another process wakes
  // nothing: the wait looks at the predicate again on its own, not only at
  // its deadline. Here the state changes by the third look, and nothing is
  // ever posted: a wait that looked only when woken would look once, then
  // once more at its deadline, and fail.
  int looks = 0;
  EXPECT_TRUE(loop.runUntil([&] { return ++looks >= 3; }, kWatchdogSeconds));
  EXPECT_EQ(looks, 3);
  // The same for a change made by another thread.
  std::atomic<bool> flag{false};
  std::thread worker([&] { flag = true; });
  EXPECT_TRUE(loop.runUntil([&] { return flag.load(); }, kWatchdogSeconds));
  worker.join();
}

TEST_F(RunLoopTest, EndOfTurnObserversRunAfterEachTurnUntilCancelled) {
  int turns = 0;
  {
    auto token = loop.addEndOfTurnObserver([&] { ++turns; });
    loop.post([] {});
    loop.runUntilIdle();
    EXPECT_GE(turns, 1);
  }
  const int seen = turns;
  loop.post([] {});
  loop.runUntilIdle();
  EXPECT_EQ(turns, seen);
}

// An event source of its own: a pipe whose bytes are its events.
class PipeEventSource : public RunLoopEventSource {
 public:
  PipeEventSource() {
    pipe2(events, O_CLOEXEC | O_NONBLOCK);
    pipe2(wakes, O_CLOEXEC | O_NONBLOCK);
  }
  ~PipeEventSource() override {
    for (int fd : {events[0], events[1], wakes[0], wakes[1]}) close(fd);
  }
  void dispatchReady() override {
    char byte;
    while (read(events[0], &byte, 1) == 1) dispatched.push_back(byte);
  }
  void waitUntil(std::chrono::steady_clock::time_point deadline) override {
    ++waits;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fds[2] = {{events[0], POLLIN, 0}, {wakes[0], POLLIN, 0}};
    poll(fds, 2, static_cast<int>(std::max<long long>(left.count(), 0)));
    char byte;
    while (read(wakes[0], &byte, 1) == 1) {
    }
  }
  void wake() override {
    ++wakeCalls;
    const char byte = 'w';
    (void)!write(wakes[1], &byte, 1);
  }
  void send(char event) { (void)!write(events[1], &event, 1); }

  int events[2];
  int wakes[2];
  std::string dispatched;
  std::atomic<int> waits = 0;
  std::atomic<int> wakeCalls = 0;
};

// The run loop dispatches the source's events every turn, waits in the
// source, and a post from another thread ends that wait.
TEST_F(RunLoopTest, AnEventSourceIsDrivenEachTurnAndWokenByPosts) {
  auto source = std::make_shared<PipeEventSource>();
  loop.setEventSource(source);
  source->send('a');
  loop.runOnce();
  EXPECT_EQ(source->dispatched, "a");

  // Its events end a wait, and dispatch on the next turn.
  std::promise<void> go;
  std::thread sender([&, ready = go.get_future()] {
    ready.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    source->send('b');
  });
  EXPECT_FALSE(loop.runUntil([&] { return source->dispatched == "ab"; }, 0.02)) << "nothing came yet";
  go.set_value();
  EXPECT_TRUE(loop.runUntil([&] { return source->dispatched == "ab"; }, kWatchdogSeconds));
  sender.join();

  // A post from another thread wakes the source, which ends its wait.
  bool ran = false;
  const int wakesBefore = source->wakeCalls.load();
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loop.post([&] { ran = true; });
  });
  EXPECT_TRUE(loop.runUntil([&] { return ran; }, kWatchdogSeconds));
  poster.join();
  EXPECT_GT(source->wakeCalls.load(), wakesBefore);
  EXPECT_GT(source->waits.load(), 0);

  // It stays across a reset; nullptr ends it.
  loop.resetForTesting();
  EXPECT_EQ(loop.eventSource(), source);
  loop.setEventSource(nullptr);
  source->send('c');
  loop.runOnce();
  EXPECT_EQ(source->dispatched, "ab");
}

// Descriptors of its own: a pipe whose bytes it reads when ready, and a
// deadline it asks to be dispatched by.
class PipePollSource : public RunLoopPollSource {
 public:
  PipePollSource() { pipe2(fds, O_CLOEXEC | O_NONBLOCK); }
  ~PipePollSource() override {
    for (int fd : fds) close(fd);
  }
  void prepare(std::vector<pollfd>& set, std::chrono::steady_clock::time_point& deadline) override {
    set.push_back({fds[0], POLLIN, 0});
    if (due) deadline = std::min(deadline, *due);
  }
  void dispatch(const pollfd* set, std::size_t count) override {
    ++dispatches;
    ASSERT_EQ(count, 1u);
    if (set[0].revents & POLLIN) {
      char byte;
      while (read(fds[0], &byte, 1) == 1) received.push_back(byte);
    }
    if (due && std::chrono::steady_clock::now() >= *due) {
      due.reset();
      ++deadlinesMet;
    }
  }
  void send(char byte) { (void)!write(fds[1], &byte, 1); }

  int fds[2];
  std::string received;
  int dispatches = 0;
  int deadlinesMet = 0;
  std::optional<std::chrono::steady_clock::time_point> due;
};

// A poll source's descriptors and deadline end the loop's waits, with or
// without an event source: bytes written by another thread are read on the
// next turn, long before the wait's own end; posts still wake the wait; a
// removed source is no longer dispatched.
TEST_F(RunLoopTest, APollSourcesDescriptorsAndDeadlineEndWaits) {
  PipePollSource pipe;
  loop.addPollSource(&pipe);
  for (const bool withEventSource : {false, true}) {
    SCOPED_TRACE(withEventSource ? "with an event source" : "alone");
    auto events = std::make_shared<PipeEventSource>();
    if (withEventSource) loop.setEventSource(events);
    std::thread sender([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pipe.send('x');
    });
    EXPECT_TRUE(loop.runUntil([&] { return pipe.received.size() == 1; }, kWatchdogSeconds));
    sender.join();
    pipe.received.clear();

    pipe.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    EXPECT_TRUE(loop.runUntil([&] { return pipe.deadlinesMet == 1; }, kWatchdogSeconds));
    pipe.deadlinesMet = 0;

    bool ran = false;
    std::thread poster([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      loop.post([&] { ran = true; });
    });
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, kWatchdogSeconds));
    poster.join();
    loop.setEventSource(nullptr);
  }
  // Each turn dispatches it, whether or not a wait came before.
  const int before = pipe.dispatches;
  loop.runOnce();
  loop.runOnce();
  EXPECT_EQ(pipe.dispatches, before + 2);
  loop.removePollSource(&pipe);
  pipe.send('y');
  loop.runOnce();
  EXPECT_EQ(pipe.dispatches, before + 2);
  EXPECT_TRUE(pipe.received.empty());
}

}  // namespace

namespace {

// A clock observer hears each time the virtual clock stops on the way (a
// timer's time, then the end), before the timers due then run; nothing when
// time does not move; nothing once its subscription ends.
TEST_F(RunLoopTest, VirtualClockObserversHearEachMoveBeforeTheTimersDueThen) {
  std::vector<std::string> journal;
  loop.performAfter(1.5, [&] { journal.push_back("timer " + std::to_string(loop.now()).substr(0, 3)); });
  auto observer =
      loop.addVirtualClockObserver([&](double now) { journal.push_back("clock " + std::to_string(now).substr(0, 3)); });
  loop.advance(2.0);
  loop.advance(0);
  EXPECT_EQ(journal, (std::vector<std::string>{"clock 1.5", "timer 1.5", "clock 2.0"}));
  observer.cancel();
  loop.advance(1.0);
  EXPECT_EQ(journal.size(), 3u);
}

}  // namespace

namespace {

// A line that a repeating timer moves with a short step each tick, as the
// scanner's line does: the steps recur with their timer and are not work
// about to end; a delayed call made elsewhere, or by a one-shot timer, is.
TEST_F(RunLoopTest, WhatARepeatingTimerSchedulesRecursWithItAndIsNotPendingWork) {
  int steps = 0, ends = 0;
  std::shared_ptr<NSTimer> step;
  auto line = NSTimer::scheduledTimer(0.0625, true, [&](NSTimer&) {
    ++steps;
    // The step's end starts another delayed call in turn.
    step = loop.dispatchAfter(0.05, [&] {
      ++ends;
      loop.dispatchAfter(0.001, [] {});
    });
  });
  EXPECT_LT(loop.nextOneShotFireDate(), 0) << "a repeating timer alone is nothing pending";
  loop.advance(0.07);
  EXPECT_EQ(steps, 1);
  ASSERT_TRUE(step && step->isValid());
  EXPECT_TRUE(step->recurs());
  EXPECT_LT(loop.nextOneShotFireDate(), 0) << "the step in flight recurs with its timer";
  loop.advance(0.05);
  EXPECT_EQ(ends, 1);
  EXPECT_LT(loop.nextOneShotFireDate(), 0) << "and so does what the step's end schedules";

  // A delayed call made outside the timers counts, and so does what a one-shot timer schedules.
  auto outside = loop.dispatchAfter(0.2, [&] { loop.dispatchAfter(0.1, [] {}); });
  EXPECT_FALSE(outside->recurs());
  EXPECT_DOUBLE_EQ(loop.nextOneShotFireDate(), outside->fireDate());
  loop.advance(0.2);
  EXPECT_GE(loop.nextOneShotFireDate(), 0);
  line->invalidate();
  loop.advance(1);
  EXPECT_LT(loop.nextOneShotFireDate(), 0);
}

}  // namespace
