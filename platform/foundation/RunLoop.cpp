#include "foundation/RunLoop.h"
#include "foundation/RunLoopWork.h"

#include <linux/futex.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <stdexcept>
#include <string>

namespace {
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "the wake word is a futex word");
// Shortest interval of a repeating timer, as the platform clamps it.
constexpr double kMinimumRepeatInterval = 0.0001;
// Tasks and timers run so far (main thread only).
std::uint64_t runLoopCompletedWork = 0;
}  // namespace

std::uint64_t RunLoopWork::completedCount() { return runLoopCompletedWork; }

namespace {
// Milliseconds from now until `until` for poll, rounded up so that the wait
// never ends before it.
int pollTimeout(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}
}  // namespace

// ---------------------------------------------------------------- NSTimer

NSTimer::NSTimer(double interval, bool repeats, Block block, RunLoopMode mode, const void* owner)
    : interval_(repeats ? std::max(interval, kMinimumRepeatInterval) : std::max(interval, 0.0)),
      repeats_(repeats),
      block_(std::move(block)),
      mode_(mode),
      owner_(owner) {}

std::shared_ptr<NSTimer> NSTimer::scheduledTimer(double interval, bool repeats, Block block, RunLoopMode mode) {
  auto timer = std::make_shared<NSTimer>(interval, repeats, std::move(block), mode, nullptr);
  RunLoop::main().addTimer(timer);
  return timer;
}

void NSTimer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  auto& loop = RunLoop::main();
  auto range = loop.timers_.equal_range({fireAt_, seq_});
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.get() == this) {
      // Keep this object alive until the erase is done: the map may hold the last reference.
      auto keep = it->second;
      loop.timers_.erase(it);
      break;
    }
  }
}

void NSTimer::fire() {
  if (!valid_) return;
  auto keep = std::static_pointer_cast<NSTimer>(shared_from_this());
  if (!repeats_) invalidate();
  if (!block_) return;
  // What a recurring timer schedules recurs with it.
  auto& loop = RunLoop::main();
  const bool recurs = this->recurs();
  if (recurs) ++loop.firingRecurring_;
  struct Leave {
    RunLoop& loop;
    bool recurs;
    ~Leave() {
      if (recurs && loop.firingRecurring_ > 0) --loop.firingRecurring_;
    }
  } leave{loop, recurs};
  block_(*this);
}

// ---------------------------------------------------------------- RunLoop

RunLoop::RunLoop() : mainThread_(std::this_thread::get_id()), epoch_(std::chrono::steady_clock::now()) {}

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // never destroyed: other threads may post until exit
  return *loop;
}

void RunLoop::post(Task task) { post(std::move(task), false); }

void RunLoop::postOngoing(Task task) { post(std::move(task), true); }

void RunLoop::post(Task task, bool ongoing) {
  std::shared_ptr<RunLoopEventSource> source;
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
    if (ongoing) ++ongoingPosted_;
    source = eventSource_;
  }
  wakeWaiter();
  if (source) source->wake();
}

void RunLoop::wakeWaiter() {
  const int sleeping = sleeping_.load();
  if (sleeping == Awake) return;
  if (sleeping == InPoll) {
    eventfd_write(wakeFd_, 1);
    return;
  }
  wakeWord_.fetch_add(1);
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&wakeWord_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void RunLoop::addPollSource(RunLoopPollSource* source) {
  if (!source || std::find(pollSources_.begin(), pollSources_.end(), source) != pollSources_.end()) return;
  if (wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  pollSources_.push_back(source);
  polled_ = false;
}

void RunLoop::removePollSource(RunLoopPollSource* source) {
  std::erase(pollSources_, source);
  polled_ = false;
}

void RunLoop::pollSources(std::unique_lock<std::mutex>* lock, std::chrono::steady_clock::time_point wakeAt,
                          bool orStop) {
  // The sources are asked without the lock: they may post.
  if (lock) lock->unlock();
  pollSet_.clear();
  pollCounts_.clear();
  pollDeadline_ = std::chrono::steady_clock::time_point::max();
  for (RunLoopPollSource* source : pollSources_) {
    const std::size_t before = pollSet_.size();
    source->prepare(pollSet_, pollDeadline_);
    pollCounts_.push_back(pollSet_.size() - before);
  }
  const std::size_t watched = pollSet_.size();
  for (pollfd& fd : pollSet_) fd.revents = 0;
  if (!lock) {
    // A look without waiting, at the start of a turn.
    if (watched > 0 && ::poll(pollSet_.data(), watched, 0) < 0) {
      for (pollfd& fd : pollSet_) fd.revents = 0;
    }
    polled_ = true;
    return;
  }
  lock->lock();
  const auto until = std::min(wakeAt, pollDeadline_);
  if (eventSource_) {
    if (!posted_.empty() || (orStop && stopped_)) return;  // polled_ stays false: the turn looks again
    auto source = eventSource_;
    lock->unlock();
    source->waitWithDescriptors(until, pollSet_.data(), watched);
    lock->lock();
    polled_ = true;
    return;
  }
  // A post after sleeping_ is set writes to wakeFd_, which ends the poll.
  pollSet_.push_back({wakeFd_, POLLIN, 0});
  sleeping_.store(InPoll);
  if (!posted_.empty() || (orStop && stopped_)) {
    sleeping_.store(Awake);
    pollSet_.resize(watched);
    return;
  }
  lock->unlock();
  // Without a wake-up descriptor (none could be made), posts are seen
  // within a few milliseconds instead.
  const int timeout = wakeFd_ >= 0 ? pollTimeout(until) : std::min(pollTimeout(until), 5);
  if (::poll(pollSet_.data(), pollSet_.size(), timeout) < 0) {
    for (pollfd& fd : pollSet_) fd.revents = 0;
  }
  sleeping_.store(Awake);
  if (pollSet_.back().revents) {
    eventfd_t count = 0;
    eventfd_read(wakeFd_, &count);
  }
  pollSet_.resize(watched);
  polled_ = true;
  lock->lock();
}

void RunLoop::dispatchPollSources() {
  // A source that turns the loop while it acts does not act again inside.
  if (pollSources_.empty() || dispatchingPollSources_) return;
  if (!polled_ || pollCounts_.size() != pollSources_.size()) pollSources(nullptr, {}, false);
  polled_ = false;
  dispatchingPollSources_ = true;
  const std::size_t sources = pollSources_.size();
  std::size_t offset = 0;
  // A source added or removed meanwhile waits for the next turn.
  for (std::size_t i = 0; i < sources && pollSources_.size() == sources; ++i) {
    pollSources_[i]->dispatch(pollSet_.data() + offset, pollCounts_[i]);
    offset += pollCounts_[i];
  }
  dispatchingPollSources_ = false;
}

void RunLoop::setEventSource(std::shared_ptr<RunLoopEventSource> source) {
  std::lock_guard lock(mutex_);
  eventSource_ = std::move(source);
}

std::shared_ptr<RunLoopEventSource> RunLoop::eventSource() const {
  std::lock_guard lock(mutex_);
  return eventSource_;
}

void RunLoop::waitForWork(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point wakeAt,
                          bool orStop) {
  auto ready = [this, orStop] { return !posted_.empty() || (orStop && stopped_); };
  if (!pollSources_.empty() && !dispatchingPollSources_) {
    if (!ready()) pollSources(&lock, wakeAt, orStop);
    return;
  }
  if (!eventSource_) {
    // A post after this check sees sleeping_ (set before it) and changes the
    // word, so the wait below returns at once or is woken.
    const std::uint32_t seen = wakeWord_.load();
    sleeping_.store(OnWord);
    if (ready()) {
      sleeping_.store(Awake);
      return;
    }
    lock.unlock();
    // steady_clock is CLOCK_MONOTONIC, which the futex wait takes as an
    // absolute time; a day at most, which also keeps it in range.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::hours(24);
    const auto until = std::chrono::duration_cast<std::chrono::nanoseconds>(std::min(wakeAt, limit).time_since_epoch());
    timespec due{};
    due.tv_sec = static_cast<time_t>(until.count() / 1000000000);
    due.tv_nsec = static_cast<long>(until.count() % 1000000000);
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&wakeWord_), FUTEX_WAIT_BITSET_PRIVATE, seen, &due, nullptr,
            FUTEX_BITSET_MATCH_ANY);
    sleeping_.store(Awake);
    lock.lock();
    return;
  }
  if (ready()) return;
  // A post between here and the wait wakes the source, so the wait returns at once.
  auto source = eventSource_;
  lock.unlock();
  source->waitUntil(wakeAt);
  lock.lock();
}

std::shared_ptr<NSTimer> RunLoop::performAfter(double seconds, Task task, const void* owner, RunLoopMode mode) {
  auto timer = std::make_shared<NSTimer>(
      seconds, false, [task = std::move(task)](NSTimer&) { task(); }, mode, owner);
  addTimer(timer);
  return timer;
}

std::shared_ptr<NSTimer> RunLoop::dispatchAfter(double seconds, Task task) {
  return performAfter(seconds, std::move(task), nullptr, RunLoopMode::Common);
}

void RunLoop::cancelPerformRequests(const void* owner) {
  if (!owner) return;
  std::vector<std::shared_ptr<NSTimer>> matching;
  for (const auto& [key, timer] : timers_) {
    if (timer->owner_ == owner) matching.push_back(timer);
  }
  for (const auto& timer : matching) timer->invalidate();
}

void RunLoop::addTimer(const std::shared_ptr<NSTimer>& timer) {
  if (!timer || !timer->valid_) return;
  timer->fireAt_ = now() + timer->interval_;
  schedule(timer);
}

void RunLoop::schedule(const std::shared_ptr<NSTimer>& timer) {
  if (firingRecurring_ > 0) timer->recurring_ = true;
  timer->seq_ = nextSeq_++;
  timers_.emplace(std::make_pair(timer->fireAt_, timer->seq_), timer);
  wakeWaiter();
}

Subscription RunLoop::addEndOfTurnObserver(Task observer) {
  const std::uint64_t id = nextObserver_++;
  observers_.emplace(id, std::move(observer));
  return Subscription([this, id] { observers_.erase(id); });
}

void RunLoop::setMode(RunLoopMode mode) { mode_ = mode == RunLoopMode::Common ? RunLoopMode::Default : mode; }

double RunLoop::now() const {
  if (virtual_) return virtualNow_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

void RunLoop::resetForTesting() {
  {
    std::lock_guard lock(mutex_);
    posted_.clear();
    ongoingPosted_ = 0;
    stopped_ = false;
  }
  auto timers = std::move(timers_);
  timers_.clear();
  firingRecurring_ = 0;
  for (auto& [key, timer] : timers) timer->valid_ = false;
  timers.clear();
  mode_ = RunLoopMode::Default;
  virtual_ = true;
  virtualNow_ = 0;
  mainThread_ = std::this_thread::get_id();
}

void RunLoop::useRealClock() {
  virtual_ = false;
  mainThread_ = std::this_thread::get_id();
}

bool RunLoop::runsInCurrentMode(const NSTimer& timer) const {
  return timer.mode_ == RunLoopMode::Common || timer.mode_ == mode_;
}

bool RunLoop::hasPendingPosts() {
  std::lock_guard lock(mutex_);
  return !posted_.empty();
}

bool RunLoop::hasPostedWork() {
  std::lock_guard lock(mutex_);
  return posted_.size() > ongoingPosted_;
}

double RunLoop::nextOneShotFireDate() const {
  for (const auto& [key, timer] : timers_) {
    if (timer->valid_ && !timer->recurs()) return key.first;
  }
  return -1;
}

std::shared_ptr<NSTimer> RunLoop::nextTimer(double upTo) const {
  for (const auto& [key, timer] : timers_) {
    if (key.first > upTo) break;
    if (timer->valid_ && runsInCurrentMode(*timer)) return timer;
  }
  return nullptr;
}

bool RunLoop::runDueTimers() {
  const double t = now();
  std::vector<std::shared_ptr<NSTimer>> due;
  for (const auto& [key, timer] : timers_) {
    if (key.first > t) break;
    if (timer->valid_ && runsInCurrentMode(*timer)) due.push_back(timer);
  }
  for (const auto& timer : due) {
    if (!timer->valid_) continue;  // invalidated by an earlier one
    ++runLoopCompletedWork;
    if (timer->repeats_) {
      // Take it out and put it back at its next time before its block runs, so
      // the block may invalidate it.
      auto range = timers_.equal_range({timer->fireAt_, timer->seq_});
      for (auto it = range.first; it != range.second; ++it) {
        if (it->second == timer) {
          timers_.erase(it);
          break;
        }
      }
      double next = timer->fireAt_ + timer->interval_;
      if (next <= t) next = t + timer->interval_;
      timer->fireAt_ = next;
      schedule(timer);
    }
    timer->fire();
  }
  return !due.empty();
}

void RunLoop::runObservers() {
  if (observers_.empty()) return;
  std::vector<std::uint64_t> ids;
  ids.reserve(observers_.size());
  for (const auto& [id, fn] : observers_) ids.push_back(id);
  for (auto id : ids) {
    auto it = observers_.find(id);
    if (it == observers_.end()) continue;
    Task fn = it->second;  // the observer may remove itself while it runs
    fn();
  }
}

bool RunLoop::runOnce() {
  if (auto source = eventSource()) source->dispatchReady();
  // Ready descriptors first: what they post runs in this same turn.
  dispatchPollSources();
  std::vector<Task> tasks;  // a vector: an empty one allocates nothing
  {
    std::lock_guard lock(mutex_);
    tasks.swap(posted_);
    ongoingPosted_ = 0;
  }
  const bool ranTasks = !tasks.empty();
  runLoopCompletedWork += tasks.size();
  for (auto& task : tasks) {
    if (task) task();
  }
  const bool ranTimers = runDueTimers();
  runObservers();
  return ranTasks || ranTimers;
}

void RunLoop::runUntilIdle(int maxTurns) {
  for (int turn = 0; turn < maxTurns; ++turn) {
    runOnce();
    if (!hasPendingPosts() && !nextTimer(now())) return;
  }
  throw std::runtime_error("RunLoop::runUntilIdle: still busy after " + std::to_string(maxTurns) + " turns");
}

void RunLoop::advance(double seconds) {
  if (!virtual_) throw std::logic_error("RunLoop::advance needs the virtual clock");
  const double target = virtualNow_ + std::max(seconds, 0.0);
  runUntilIdle();
  while (auto timer = nextTimer(target)) {
    setVirtualNow(std::max(virtualNow_, timer->fireAt_));
    runUntilIdle();
  }
  setVirtualNow(target);
  runUntilIdle();
}

void RunLoop::setVirtualNow(double now) {
  const bool moved = now != virtualNow_;
  virtualNow_ = now;
  if (!moved || clockObservers_.empty()) return;
  std::vector<std::uint64_t> ids;
  for (const auto& [id, fn] : clockObservers_) ids.push_back(id);
  for (auto id : ids) {
    auto it = clockObservers_.find(id);
    if (it == clockObservers_.end()) continue;
    auto fn = it->second;  // the observer may remove itself while it runs
    fn(now);
  }
}

Subscription RunLoop::addVirtualClockObserver(std::function<void(double now)> observer) {
  const std::uint64_t id = nextObserver_++;
  clockObservers_.emplace(id, std::move(observer));
  return Subscription([this, id] { clockObservers_.erase(id); });
}

namespace {
constexpr auto kPredicatePollInterval = std::chrono::milliseconds(5);
}  // namespace

bool RunLoop::runUntil(const std::function<bool()>& predicate, double realSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(realSeconds));
  while (true) {
    for (int i = 0; i < 1000 && runOnce(); ++i) {
    }
    if (predicate()) return true;
    if (Clock::now() >= deadline) return predicate();
    // The predicate may read what another thread changes without posting
    // anything (a file written, a server's count): look again every few
    // milliseconds rather than only when work arrives.
    auto wakeAt = std::min(deadline, Clock::now() + kPredicatePollInterval);
    if (!virtual_) {
      if (auto timer = nextTimer(1e300)) {
        auto due = epoch_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timer->fireAt_));
        wakeAt = std::min(wakeAt, due);
      }
    }
    std::unique_lock lock(mutex_);
    waitForWork(lock, wakeAt, false);
  }
}

void RunLoop::run() {
  using Clock = std::chrono::steady_clock;
  {
    std::lock_guard lock(mutex_);
    stopped_ = false;
  }
  while (true) {
    runOnce();
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    if (!posted_.empty()) continue;
    auto wakeAt = Clock::now() + std::chrono::seconds(1);
    lock.unlock();
    if (auto timer = nextTimer(1e300)) {
      auto due = epoch_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timer->fireAt_));
      if (virtual_) due = Clock::now();
      wakeAt = std::min(wakeAt, due);
    }
    lock.lock();
    waitForWork(lock, wakeAt, true);
    if (stopped_) return;
  }
}

void RunLoop::stop() {
  std::shared_ptr<RunLoopEventSource> source;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    source = eventSource_;
  }
  wakeWaiter();
  if (source) source->wake();
}

std::size_t RunLoop::pendingTimerCount() const { return timers_.size(); }
