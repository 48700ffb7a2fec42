#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

#include "foundation/NSObject.h"
#include "foundation/Subscription.h"

// Modes of the main run loop. Default-mode timers wait while the loop is in
// the tracking mode (a scroll view being dragged or decelerating); common-mode
// timers and posted work run in both.
enum class RunLoopMode { Default, Tracking, Common };

class RunLoop;

// The events of another library's loop (a toolkit's main context) that the
// main run loop drives: each turn dispatches what is ready in it, and while
// the run loop waits it blocks in the source. Main thread only, but wake.
class RunLoopEventSource {
 public:
  virtual ~RunLoopEventSource() = default;
  // Dispatches what is ready, without blocking.
  virtual void dispatchReady() = 0;
  // Blocks until the source has something ready, wake() is called or the
  // deadline passes. A wake() before the wait makes it return at once.
  virtual void waitUntil(std::chrono::steady_clock::time_point deadline) = 0;
  // The same, also ending when one of fds is ready (their revents are set).
  // Without a source of its own for them, it waits in slices of a few
  // milliseconds and polls the descriptors between them. (Written here so that
  // the class needs no source of its own: the web engine's module, which
  // implements a source without linking this library, gets it too.)
  virtual void waitWithDescriptors(std::chrono::steady_clock::time_point deadline, pollfd* fds, std::size_t count) {
    if (count == 0) {
      waitUntil(deadline);
      return;
    }
    waitUntil(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
    if (::poll(fds, count, 0) < 0) {
      for (std::size_t i = 0; i < count; ++i) fds[i].revents = 0;
    }
  }
  // Ends a wait early; safe from any thread.
  virtual void wake() = 0;
};

// Descriptors the main run loop watches while it waits, such as an I/O
// library's sockets, so that their events are handled on the main thread
// without a thread of their own. Main thread only.
class RunLoopPollSource {
 public:
  virtual ~RunLoopPollSource() = default;
  // Appends the descriptors to watch now, and brings deadline forward to
  // when dispatch must run even if none is ready (real time).
  virtual void prepare(std::vector<pollfd>& fds, std::chrono::steady_clock::time_point& deadline) = 0;
  // Acts on the events of the descriptors prepare appended (in that order;
  // revents 0 when not ready) and on its deadline if passed. Runs once per
  // turn of the loop, first in the turn; it should not turn the loop itself.
  virtual void dispatch(const pollfd* fds, std::size_t count) = 0;
};

// A timer on the main run loop. The run loop keeps it until it is invalidated
// (a one-shot timer invalidates itself after firing).
class NSTimer : public NSObject {
 public:
  using Block = std::function<void(NSTimer&)>;

  // Schedules a timer on the main run loop.
  static std::shared_ptr<NSTimer> scheduledTimer(double interval, bool repeats, Block block,
                                                 RunLoopMode mode = RunLoopMode::Default);

  void invalidate();
  bool isValid() const { return valid_; }
  // Whether it belongs to something that repeats for ever (an endless
  // animation): it repeats, or it was scheduled while such a timer fired
  // (the step of a moving line a repeating timer starts).
  bool recurs() const { return repeats_ || recurring_; }
  // Counts a one-shot timer as part of such a repetition (a display's
  // pacing of its frames), so that it is not taken for work about to end.
  void markRecurring() { recurring_ = true; }
  // Seconds on the run loop's clock when it fires next.
  double fireDate() const { return fireAt_; }
  // Runs the block now; a one-shot timer is invalidated by it.
  void fire();

  NSTimer(double interval, bool repeats, Block block, RunLoopMode mode, const void* owner);

 private:
  friend class RunLoop;
  double interval_;
  bool repeats_;
  Block block_;
  RunLoopMode mode_;
  const void* owner_;
  bool valid_ = true;
  bool recurring_ = false;
  double fireAt_ = 0;
  std::uint64_t seq_ = 0;
};

// The main run loop and main queue. Posted work and timers never run inline:
// they run when the loop turns. The clock is real in the application and
// virtual in tests, where only advance() moves it.
class RunLoop {
 public:
  using Task = std::function<void()>;

  // The process's main run loop; bound to the thread that first asks for it.
  static RunLoop& main();

  // --- Work (post is safe from any thread) ---
  void post(Task task);
  // The same for work that comes again and again for as long as something
  // runs (a playing video's next picture): it runs as any other, but is not
  // work about to end (hasPostedWork leaves it out), as an endless
  // animation's timer is not.
  void postOngoing(Task task);
  // A delayed call (like perform-after-delay); cancellable by owner.
  std::shared_ptr<NSTimer> performAfter(double seconds, Task task, const void* owner = nullptr,
                                        RunLoopMode mode = RunLoopMode::Default);
  // A delayed call on the main queue (runs in every mode).
  std::shared_ptr<NSTimer> dispatchAfter(double seconds, Task task);
  // Cancels every pending delayed call registered with this owner.
  void cancelPerformRequests(const void* owner);
  void addTimer(const std::shared_ptr<NSTimer>& timer);

  // Runs at the end of every turn (pending layouts run here).
  Subscription addEndOfTurnObserver(Task observer);

  // Drives another loop's events from now on (nullptr: none): every turn
  // dispatches them and waiting blocks in the source, woken by post. It stays
  // across resetForTesting.
  void setEventSource(std::shared_ptr<RunLoopEventSource> source);
  std::shared_ptr<RunLoopEventSource> eventSource() const;

  // Watches a poll source's descriptors from now on (until removed): each
  // turn dispatches it, and waiting also ends when one of its descriptors
  // is ready or its deadline comes. Main thread; it stays across
  // resetForTesting.
  void addPollSource(RunLoopPollSource* source);
  void removePollSource(RunLoopPollSource* source);

  // --- Modes ---
  RunLoopMode currentMode() const { return mode_; }
  void setMode(RunLoopMode mode);

  // --- Clock ---
  // Seconds since the loop's epoch on its clock.
  double now() const;
  bool isVirtualClock() const { return virtual_; }
  // Switches to the virtual clock (time stands until advance) and drops all
  // pending work and timers. Tests call this before each case.
  void resetForTesting();
  // Switches back to the real clock, as the application uses it.
  void useRealClock();

  // --- Turning ---
  // One turn: posted work, due timers of the current mode, end-of-turn observers.
  // Answers whether any work or timer ran.
  bool runOnce();
  // Turns until nothing is posted or due; throws std::runtime_error when still
  // busy after maxTurns turns.
  void runUntilIdle(int maxTurns = 10000);
  // Virtual clock: moves time forward by seconds, firing every timer due on the
  // way at its own time.
  void advance(double seconds);
  // Called on the main thread each time advance() moves the virtual clock,
  // with the new time, before the timers due then run (a media engine steps
  // its own clock along).
  Subscription addVirtualClockObserver(std::function<void(double now)> observer);
  // Turns, waiting for work posted from other threads, until the predicate
  // holds or the real-time deadline passes. Answers the predicate's last value.
  bool runUntil(const std::function<bool()>& predicate, double realSeconds = 10.0);
  // Runs until stop() (the application's loop).
  void run();
  void stop();

  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }
  // Pending timers (valid ones), for tests and diagnostics.
  std::size_t pendingTimerCount() const;
  // Whether work is posted and not yet run, ongoing work left out (any thread).
  bool hasPostedWork();
  // The clock time at which the next valid one-shot timer fires, or a
  // negative number when none waits. Timers that recur are left out (see
  // NSTimer::recurs): an endless animation is not work about to end. Main
  // thread.
  double nextOneShotFireDate() const;

 private:
  RunLoop();
  void post(Task task, bool ongoing);
  bool hasPendingPosts();
  bool runDueTimers();
  std::shared_ptr<NSTimer> nextTimer(double upTo) const;
  void schedule(const std::shared_ptr<NSTimer>& timer);
  void runObservers();
  bool runsInCurrentMode(const NSTimer& timer) const;
  // Waits until work is posted (or, with orStop, stop is asked), the event
  // source has events or wakeAt passes.
  void waitForWork(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point wakeAt, bool orStop);
  // Wakes the thread waiting in waitForWork, if any.
  void wakeWaiter();
  // Polls the poll sources' descriptors (up to wakeAt, and until a post
  // wakes it) and keeps their events for the next turn. Called with the
  // mutex held, which it releases while it waits; without a lock, it only
  // looks (at the start of a turn).
  void pollSources(std::unique_lock<std::mutex>* lock, std::chrono::steady_clock::time_point wakeAt, bool orStop);
  void dispatchPollSources();

  friend class NSTimer;

  std::thread::id mainThread_;
  mutable std::mutex mutex_;
  // The waiting thread sleeps on this word (a futex) while sleeping_ is
  // set; a post bumps it and wakes the thread. Unlike a condition variable,
  // this leaves the mutex uncontended after the wake-up, which saves a
  // system call on every hand-over from another thread.
  std::atomic<std::uint32_t> wakeWord_{0};
  // How the waiting thread sleeps: not at all, on the wake word, or in a
  // poll that includes wakeFd_ (when descriptors are watched).
  enum Sleep : int { Awake, OnWord, InPoll };
  std::atomic<int> sleeping_{Awake};
  int wakeFd_ = -1;  // an eventfd, made with the first poll source

  // Main thread only: the poll sources, the descriptors of the last poll
  // (all sources' in order, then wakeFd_) and whether their events await
  // dispatch.
  std::vector<RunLoopPollSource*> pollSources_;
  std::vector<pollfd> pollSet_;
  std::vector<std::size_t> pollCounts_;
  std::chrono::steady_clock::time_point pollDeadline_;
  bool polled_ = false;
  bool dispatchingPollSources_ = false;
  std::vector<Task> posted_;
  std::size_t ongoingPosted_ = 0;  // of posted_, those posted as ongoing
  bool stopped_ = false;
  std::shared_ptr<RunLoopEventSource> eventSource_;  // guarded by mutex_

  // Timers by (fire time, sequence); main thread only.
  std::multimap<std::pair<double, std::uint64_t>, std::shared_ptr<NSTimer>> timers_;
  // How deep the timers that recur being fired now are nested.
  int firingRecurring_ = 0;
  std::uint64_t nextSeq_ = 1;
  std::map<std::uint64_t, Task> observers_;
  std::uint64_t nextObserver_ = 1;
  std::map<std::uint64_t, std::function<void(double)>> clockObservers_;
  void setVirtualNow(double now);
  RunLoopMode mode_ = RunLoopMode::Default;

  bool virtual_ = false;
  double virtualNow_ = 0;
  std::chrono::steady_clock::time_point epoch_;
};
