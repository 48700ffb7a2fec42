#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/NSObject.h"

class HTTPRequestOperation;

// The operations of one client. An added operation starts at once and stays
// in the queue until its completion has been delivered.
class HTTPOperationQueue : public NSObject {
 public:
  ~HTTPOperationQueue() override;

  void addOperation(const std::shared_ptr<HTTPRequestOperation>& operation);
  // Cancels every operation in the queue; each completes once with the
  // cancellation error. Operations of other queues are untouched.
  void cancelAllOperations();

  std::vector<std::shared_ptr<HTTPRequestOperation>> operations() const;
  std::size_t operationCount() const;

 private:
  void remove(const HTTPRequestOperation* operation);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<HTTPRequestOperation>> operations_;
};
