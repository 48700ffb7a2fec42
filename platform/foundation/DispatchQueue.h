#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A serial queue on a worker thread of its own: blocks run one after another,
// in the order they were added, off the main thread. The thread starts with
// the first block. Destroying the queue runs what is queued, then joins.
class DispatchQueue {
 public:
  explicit DispatchQueue(std::string label);
  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  const std::string& label() const { return label_; }
  // Adds a block; safe from any thread, also from a block of this queue.
  void async(std::function<void()> block);
  // Whether the calling thread is this queue's worker.
  bool isCurrent() const;
  // A suspended queue starts no further block (the one running ends) until
  // it is resumed.
  void setSuspended(bool suspended);
  // Blocks queued or running.
  std::size_t pendingCount();

 private:
  void work();

  std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> blocks_;
  std::thread worker_;
  std::atomic<std::thread::id> workerId_{};
  bool stopping_ = false;
  bool suspended_ = false;
  bool running_ = false;
};
