/*
 * Spreads a loop's indexes over a fixed set of serial dispatch queues and the calling thread, each
 * part striding by the part count, and blocks on a latch until the helpers have finished their
 * parts.
 */
#include "foundation/WorkerPool.h"

#include <algorithm>
#include <latch>
#include <string>
#include <thread>

#include "foundation/DispatchQueue.h"

WorkerPool& WorkerPool::shared() {
  // Lives as long as the process: its helpers may be busy while statics go.
  static WorkerPool* pool =
      new WorkerPool(std::min<std::size_t>(3, std::max(1u, std::thread::hardware_concurrency()) - 1));
  return *pool;
}

WorkerPool::WorkerPool(std::size_t helpers) {
  for (std::size_t i = 1; i <= helpers; ++i) {
    helpers_.push_back(std::make_unique<DispatchQueue>("worker-pool." + std::to_string(i)));
  }
}

WorkerPool::~WorkerPool() = default;

void WorkerPool::apply(std::size_t count, const std::function<void(std::size_t)>& body) {
  // At most one part per index, and count 0 still gives one part that runs nothing. Example: width
  // 4 and count 10 gives parts 0,4,8 / 1,5,9 / 2,6 / 3,7.
  const std::size_t parts = std::min(width(), std::max<std::size_t>(count, 1));
  auto runPart = [&body, count, parts](std::size_t part) {
    for (std::size_t i = part; i < count; i += parts) body(i);
  };
  // The helpers use runPart and done by reference; the wait below keeps both alive until every
  // helper has counted down.
  std::latch done(static_cast<std::ptrdiff_t>(parts - 1));
  for (std::size_t part = 1; part < parts; ++part) {
    helpers_[part - 1]->async([&runPart, &done, part] {
      runPart(part);
      done.count_down();
    });
  }
  runPart(0);
  done.wait();
}
