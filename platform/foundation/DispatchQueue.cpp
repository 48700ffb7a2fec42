#include "foundation/DispatchQueue.h"

#include <algorithm>

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)) {}

DispatchQueue::~DispatchQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void DispatchQueue::async(std::function<void()> block) {
  if (!block) return;
  {
    std::lock_guard lock(mutex_);
    blocks_.push_back(std::move(block));
    startWorker();
  }
  wake_.notify_one();
}

void DispatchQueue::asyncAfter(double seconds, std::function<void()> block) {
  if (!block) return;
  using Clock = std::chrono::steady_clock;
  // At most a year, which keeps the time in range; not a number waits nothing.
  const double wait = seconds > 0 ? std::min(seconds, 86400.0 * 365) : 0.0;
  const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
  {
    std::lock_guard lock(mutex_);
    delayed_.emplace(due, std::move(block));
    startWorker();
  }
  // The worker waits again, now also for this block's time.
  wake_.notify_one();
}

void DispatchQueue::startWorker() {
  if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
}

bool DispatchQueue::isCurrent() const { return std::this_thread::get_id() == workerId_.load(); }

void DispatchQueue::setSuspended(bool suspended) {
  {
    std::lock_guard lock(mutex_);
    suspended_ = suspended;
  }
  wake_.notify_all();
}

std::size_t DispatchQueue::pendingCount() {
  std::lock_guard lock(mutex_);
  return blocks_.size() + delayed_.size() + (running_ ? 1 : 0);
}

void DispatchQueue::work() {
  workerId_ = std::this_thread::get_id();
  for (;;) {
    std::function<void()> block;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        // Delayed blocks whose time has come join the queue; a queue being
        // destroyed takes them all, and runs what is left, suspended or not.
        const auto now = std::chrono::steady_clock::now();
        while (!delayed_.empty() && (stopping_ || delayed_.begin()->first <= now)) {
          blocks_.push_back(std::move(delayed_.begin()->second));
          delayed_.erase(delayed_.begin());
        }
        if (blocks_.empty() ? stopping_ : stopping_ || !suspended_) break;
        if (delayed_.empty()) {
          wake_.wait(lock);
        } else {
          wake_.wait_until(lock, delayed_.begin()->first);
        }
      }
      if (blocks_.empty()) return;  // stopping, and nothing left to run
      block = std::move(blocks_.front());
      blocks_.pop_front();
      running_ = true;
    }
    block();
    block = nullptr;  // what it holds goes before the block counts as done
    std::lock_guard lock(mutex_);
    running_ = false;
  }
}
