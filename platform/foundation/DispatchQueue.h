#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A serial queue on a worker thread of its own: blocks run one after another,
// in the order they were added, off the main thread. The thread starts with
// the first block. Destroying the queue runs what is queued (delayed blocks
// too, without waiting for their time), then joins.
class DispatchQueue {
 public:
  explicit DispatchQueue(std::string label);
  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  // Adds a block; safe from any thread, also from a block of this queue.
  void async(std::function<void()> block);
  // Adds a block once seconds (real time) have passed: it then joins the end
  // of the queue, after the blocks added before that moment. Safe from any
  // thread.
  void asyncAfter(double seconds, std::function<void()> block);
  // Whether the calling thread is this queue's worker.
  bool isCurrent() const;
  // A suspended queue starts no further block (the one running ends) until
  // it is resumed.
  void setSuspended(bool suspended);
  // Blocks queued (delayed ones too) or running.
  std::size_t pendingCount();

 private:
  void work();
  // With the mutex held: starts the worker thread if it has not started.
  void startWorker();

  std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> blocks_;
  // Delayed blocks by the time they join blocks_ (in the order added, for one time).
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> delayed_;
  std::thread worker_;
  std::atomic<std::thread::id> workerId_{};
  bool stopping_ = false;
  bool suspended_ = false;
  bool running_ = false;
};
