#include "foundation/DispatchQueue.h"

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
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  }
  wake_.notify_one();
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
  return blocks_.size() + (running_ ? 1 : 0);
}

void DispatchQueue::work() {
  workerId_ = std::this_thread::get_id();
  for (;;) {
    std::function<void()> block;
    {
      std::unique_lock lock(mutex_);
      // A queue being destroyed runs what is left, suspended or not.
      wake_.wait(lock, [this] { return blocks_.empty() ? stopping_ : stopping_ || !suspended_; });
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
