/*
 * Holds a shared reference to each added operation until it finishes, then drops it through the
 * finish handler it installs. One mutex guards the list, and readers get a copy of it.
 */
#include "net/HTTPOperationQueue.h"

#include <algorithm>

#include "net/HTTPRequestOperation.h"

HTTPOperationQueue::~HTTPOperationQueue() = default;

void HTTPOperationQueue::addOperation(const std::shared_ptr<HTTPRequestOperation>& operation) {
  if (!operation) return;
  {
    std::lock_guard lock(mutex_);
    operations_.push_back(operation);
  }
  // Weak, so a pending operation does not keep its queue alive; once the queue is gone, the
  // handler does nothing.
  std::weak_ptr<HTTPOperationQueue> weak = self<HTTPOperationQueue>();
  const HTTPRequestOperation* key = operation.get();
  operation->setFinishHandler([weak, key] {
    if (auto queue = weak.lock()) queue->remove(key);
  });
  operation->start();
}

void HTTPOperationQueue::cancelAllOperations() {
  // Works on a copy, so each cancel runs without the queue's lock held.
  for (const auto& operation : operations()) operation->cancel();
}

std::vector<std::shared_ptr<HTTPRequestOperation>> HTTPOperationQueue::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

std::size_t HTTPOperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return operations_.size();
}

void HTTPOperationQueue::remove(const HTTPRequestOperation* operation) {
  std::lock_guard lock(mutex_);
  std::erase_if(operations_, [operation](const auto& held) { return held.get() == operation; });
}
