#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class DispatchQueue;

// A few helper threads that share out a loop with the calling thread, for
// work that is safe from any thread (measuring texts). apply() returns once
// every index has run, so its caller stays on one thread as far as it can
// tell. The helpers stay, so each keeps what it made per thread (a text
// layout context) from one loop to the next.
class WorkerPool {
 public:
  // The process's pool: three helpers, fewer on a machine with fewer cores.
  static WorkerPool& shared();

  explicit WorkerPool(std::size_t helpers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // How many threads run a loop: the helpers and the caller.
  std::size_t width() const { return helpers_.size() + 1; }
  // Runs body(i) for every i below count, spread over the helpers and the
  // calling thread (part p takes every width()-th index from p); waits for all.
  // body must not throw. Call it from no helper of the same pool.
  void apply(std::size_t count, const std::function<void(std::size_t)>& body);

 private:
  std::vector<std::unique_ptr<DispatchQueue>> helpers_;
};
