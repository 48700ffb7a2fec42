/*
 * Runs one request through the shared engine and brings it to a single completion on the main
 * thread. start moves the state from Ready to Executing, puts the operation in a global in-flight
 * table that owns it, arms a deadline on the main run loop and hands the request to the engine.
 * The engine's done handler parses the reply, on the worker when the body is large, and posts
 * completeWithReply. That path, cancel and timeOut all race through claimCompletion, so only one
 * of them releases the in-flight entry and calls deliver, which runs the finish handler and then
 * success or failure.
 */
#include "net/HTTPRequestOperation.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "foundation/RunLoop.h"
#include "net/HTTPEngine.h"
#include "net/HTTPResponseSerializer.h"

namespace {

// Operations whose transfer is in flight. They are owned here, and released
// on the main thread, so that an operation nobody else holds lives until it
// completes and is never destroyed on the worker thread.
std::mutex gInFlightMutex;
// Allocated once and never deleted, so the table survives static destruction at exit.
std::unordered_map<const HTTPRequestOperation*, std::shared_ptr<HTTPRequestOperation>>& inFlight() {
  static auto* operations =
      new std::unordered_map<const HTTPRequestOperation*, std::shared_ptr<HTTPRequestOperation>>();
  return *operations;
}

// emplace keeps an existing entry. start reaches this only once per operation, because only one
// caller can leave Ready.
void keepInFlight(const std::shared_ptr<HTTPRequestOperation>& operation) {
  std::lock_guard lock(gInFlightMutex);
  inFlight().emplace(operation.get(), operation);
}

// Hands back the owning pointer so the caller can keep the operation alive until it returns.
// Answers null when the entry is already gone.
std::shared_ptr<HTTPRequestOperation> releaseInFlight(const HTTPRequestOperation* operation) {
  std::lock_guard lock(gInFlightMutex);
  auto it = inFlight().find(operation);
  if (it == inFlight().end()) return nullptr;
  auto kept = std::move(it->second);
  inFlight().erase(it);
  return kept;
}

std::shared_ptr<NSError> cancellationError(const std::string& URLString) {
  return NSError::errorWithDomain(
      NSURLErrorDomain, NSURLErrorCancelled,
      {{NSLocalizedDescriptionKey, "cancelled"}, {"NSErrorFailingURLStringKey", URLString}});
}

std::shared_ptr<NSError> timedOutError(const std::string& URLString) {
  return NSError::errorWithDomain(
      NSURLErrorDomain, NSURLErrorTimedOut,
      {{NSLocalizedDescriptionKey, "The request timed out."}, {"NSErrorFailingURLStringKey", URLString}});
}

}  // namespace

struct HTTPRequestOperation::SerializedReply {
  std::shared_ptr<NSError> error;  // the transfer's or the serializer's
  std::optional<HTTPURLResponse> response;
  std::string body;
  std::shared_ptr<const nlohmann::json> responseObject;
};

// A transport error returns with no response. Otherwise the serializer may set reply.error and
// still leave the response and body in place, so a failure can carry the received data.
HTTPRequestOperation::SerializedReply HTTPRequestOperation::serializeReply(HTTPTransferResult&& transfer,
                                                                           const HTTPResponseSerializer& serializer) {
  SerializedReply reply;
  if (transfer.error) {
    reply.error = std::move(transfer.error);
    return reply;
  }
  reply.response = std::move(transfer.response);
  reply.body = std::move(transfer.body);
  reply.responseObject = serializer.responseObjectForResponse_data_error(*reply.response, reply.body, &reply.error);
  return reply;
}

HTTPRequestOperation::HTTPRequestOperation(HTTPRequest request) : request_(std::move(request)) {}

HTTPRequestOperation::~HTTPRequestOperation() = default;

const std::shared_ptr<HTTPResponseSerializer>& HTTPRequestOperation::responseSerializer() {
  if (!responseSerializer_) responseSerializer_ = HTTPResponseSerializer::serializer();
  return responseSerializer_;
}

void HTTPRequestOperation::setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer) {
  responseSerializer_ = std::move(serializer);
}

void HTTPRequestOperation::setCompletionBlockWithSuccess_failure(Success success, Failure failure) {
  success_ = std::move(success);
  failure_ = std::move(failure);
}

void HTTPRequestOperation::setUploadProgressBlock(Progress progress) { uploadProgress_ = std::move(progress); }

// Succeeds only from Ready or Executing. A spurious compare_exchange_weak failure reloads current
// and retries. Once the state is Completing or Finished, every caller gets false, so exactly one
// path completes.
bool HTTPRequestOperation::claimCompletion() {
  State current = state_.load();
  while (current == State::Ready || current == State::Executing) {
    if (state_.compare_exchange_weak(current, State::Completing)) return true;
  }
  return false;
}

void HTTPRequestOperation::start() {
  auto self = this->self<HTTPRequestOperation>();
  std::lock_guard lock(transferMutex_);
  State expected = State::Ready;
  // A second start, or a start after cancel or completion, returns here without doing anything.
  if (!state_.compare_exchange_strong(expected, State::Executing)) return;
  keepInFlight(self);

  std::weak_ptr<HTTPRequestOperation> weak = self;
  HTTPEngine::ProgressHandler onProgress;
  // A body going out moves the deadline on, so a long upload that flows is
  // not cut; its progress is heard whether or not a block asks for it.
  const bool sendsBody = request_.multipart || !request_.body.empty();
  if (uploadProgress_ || sendsBody) {
    onProgress = [weak](std::uint64_t sent, std::uint64_t expected) {
      RunLoop::main().post([weak, sent, expected] {
        if (auto operation = weak.lock()) operation->deliverProgress(sent, expected);
      });
    };
  }
  // A small reply is parsed at once; a large one on the engine's worker, so
  // that the main thread does not stall on it. The completion then takes
  // the parsed value at the main run loop's next turn (a cancelled
  // operation drops it there).
  auto onDone = [weak, serializer = responseSerializer()](HTTPTransferResult result) {
    // The size is read before the body is moved into parse.
    const bool large = result.body.size() >= kHTTPParseOnWorkerBytes;
    auto parse = [weak, serializer, result = std::move(result)]() mutable {
      // serializeReply runs on whichever thread calls parse: the engine's main-thread handler for
      // a small body, the worker for a large one.
      RunLoop::main().post([weak, reply = serializeReply(std::move(result), *serializer)]() mutable {
        if (auto operation = weak.lock()) operation->completeWithReply(std::move(reply));
      });
    };
    if (large) {
      HTTPEngine::runOnWorker(std::move(parse));
    } else {
      parse();
    }
  };
  // Example: a timeout of 0 becomes 60 s. A request with an output file and a 30 s timeout gets
  // max(30, 600) = 600 s in all.
  const double idle = request_.timeoutInterval > 0 ? request_.timeoutInterval : kHTTPDefaultTimeoutInterval;
  const double limit = outputFilePath_ ? std::max(idle, kHTTPDownloadTimeoutInterval) : idle;
  // The timer must be set on the main run loop. armDeadline does nothing once the state has left
  // Executing, so a posted arm that comes late is harmless.
  if (RunLoop::main().isMainThread()) {
    armDeadline(limit);
  } else {
    RunLoop::main().post([weak, limit] {
      if (auto operation = weak.lock()) operation->armDeadline(limit);
    });
  }
  std::shared_ptr<NSError> setupError;
  transfer_ =
      HTTPEngine::shared().start(request_, outputFilePath_, std::move(onProgress), std::move(onDone), &setupError);
  if (!transfer_) {
    // Nothing was sent: complete with the set-up error on the next turn.
    SerializedReply failed;
    // When the engine gave neither a transfer nor an error, the cancellation error stands in as
    // the reason.
    failed.error = setupError ? setupError : cancellationError(request_.URLString);
    RunLoop::main().post([weak, failed = std::move(failed)]() mutable {
      if (auto operation = weak.lock()) operation->completeWithReply(std::move(failed));
    });
  }
}

void HTTPRequestOperation::cancel() {
  cancelled_.store(true);
  // cancelled_ is set even when another path has already won the completion.
  if (!claimCompletion()) return;
  std::shared_ptr<HTTPTransfer> transfer;
  {
    std::lock_guard lock(transferMutex_);
    transfer = std::move(transfer_);
  }
  if (transfer) HTTPEngine::shared().cancel(transfer);
  error_ = cancellationError(request_.URLString);
  // The posted delivery owns the operation from here on.
  auto self = this->self<HTTPRequestOperation>();
  // The posted block holds a strong reference, so delivery happens even if nothing else holds the
  // operation.
  releaseInFlight(this);
  RunLoop::main().post([self] { self->deliver(); });
}

void HTTPRequestOperation::armDeadline(double seconds) {
  if (state_.load() != State::Executing) return;
  if (deadline_) deadline_->invalidate();
  std::weak_ptr<HTTPRequestOperation> weak = self<HTTPRequestOperation>();
  // Each arm replaces the previous timer. The block holds the operation weakly, so a pending timer
  // does not keep it alive.
  deadline_ = RunLoop::main().dispatchAfter(seconds, [weak] {
    if (auto operation = weak.lock()) operation->timeOut();
  });
}

void HTTPRequestOperation::timeOut() {
  deadline_.reset();
  if (!claimCompletion()) return;
  std::shared_ptr<HTTPTransfer> transfer;
  {
    std::lock_guard lock(transferMutex_);
    transfer = std::move(transfer_);
  }
  if (transfer) HTTPEngine::shared().cancel(transfer);
  error_ = timedOutError(request_.URLString);
  // kept holds the operation until deliver returns.
  auto kept = releaseInFlight(this);
  deliver();
}

void HTTPRequestOperation::completeWithReply(SerializedReply&& reply) {
  // The release comes before the claim, so the in-flight entry goes even when cancel or timeOut
  // has already won. In that case nothing is found and the claim fails.
  auto kept = releaseInFlight(this);
  if (!claimCompletion()) return;
  {
    std::lock_guard lock(transferMutex_);
    transfer_.reset();
  }
  error_ = std::move(reply.error);
  // When there is no response (a transport failure), the earlier response fields stay as they
  // were.
  if (reply.response) {
    response_ = std::move(reply.response);
    responseData_ = std::move(reply.body);
    responseObject_ = std::move(reply.responseObject);
  }
  deliver();
}

void HTTPRequestOperation::deliver() {
  auto self = this->self<HTTPRequestOperation>();
  // Blocks are moved out first so that what they hold is released once they
  // have run, and a block that starts new work cannot be called twice.
  auto success = std::move(success_);
  auto failure = std::move(failure_);
  auto finished = std::move(finishHandler_);
  success_ = nullptr;
  failure_ = nullptr;
  finishHandler_ = nullptr;
  uploadProgress_ = nullptr;
  if (deadline_) deadline_->invalidate();
  deadline_.reset();
  // Finished is stored before any block runs, so a later claimCompletion fails and late progress
  // is ignored.
  state_.store(State::Finished);
  // The finish handler runs before success or failure, so a queue has removed the operation by the
  // time the caller's block runs.
  if (finished) finished();
  if (error_) {
    if (failure) failure(self, error_);
  } else if (success) {
    // responseObject_ may be null when the serializer produced no object.
    success(self, responseObject_.get());
  }
}

void HTTPRequestOperation::deliverProgress(std::uint64_t sent, std::uint64_t expected) {
  if (state_.load() != State::Executing) return;
  // Each progress report pushes the deadline to a full idle interval later. Example: with 30 s, a
  // report at t = 50 s moves the end to t = 80 s. The longer download limit is not reapplied here.
  armDeadline(request_.timeoutInterval > 0 ? request_.timeoutInterval : kHTTPDefaultTimeoutInterval);
  if (!uploadProgress_) return;
  // Copied first, so the block may replace or clear itself while it runs.
  auto progress = uploadProgress_;  // the block may replace itself
  progress(sent, expected);
}

// The snapshot is taken under the lock and cancel runs outside it, because cancel calls
// releaseInFlight, which takes the same non-recursive mutex.
void HTTPRequestOperation::cancelAllInFlightOperationsForTesting() {
  std::vector<std::shared_ptr<HTTPRequestOperation>> operations;
  {
    std::lock_guard lock(gInFlightMutex);
    for (const auto& [key, operation] : inFlight()) operations.push_back(operation);
  }
  for (const auto& operation : operations) operation->cancel();
}

std::size_t HTTPRequestOperation::inFlightOperationCountForTesting() {
  std::lock_guard lock(gInFlightMutex);
  return inFlight().size();
}

std::string HTTPRequestOperation::description() const {
  return "<HTTPRequestOperation " + request_.method + " " + request_.URLString + ">";
}
