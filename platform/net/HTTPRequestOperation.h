#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/NSObject.h"
#include "net/HTTPRequest.h"

class NSError;
class NSTimer;
class HTTPResponseSerializer;
class HTTPTransfer;
struct HTTPTransferResult;

// One HTTP request and its outcome. Started once (by an operation queue or
// start()), it completes exactly once, always on the main run loop and never
// inline: success with the reply object its response serializer made, or
// failure with an error. The serializer makes the reply object when the body
// is in: on the main thread for a small body, on the HTTP engine's worker
// thread for one of kHTTPParseOnWorkerBytes or more. cancel() ends it through the failure road with
// NSURLErrorDomain NSURLErrorCancelled (-999), unless it has already
// completed. Upload progress also arrives on the main run loop, never after
// the completion. Whatever the server does, the operation ends: a deadline on
// the main run loop's clock (see kHTTPDefaultTimeoutInterval) stops the
// transfer and fails it with NSURLErrorTimedOut (-1001).
class HTTPRequestOperation : public NSObject {
 public:
  // The reply object is nullptr when the serializer made none (plain
  // handling, or an empty JSON body); it lives for the call only.
  using Success =
      std::function<void(const std::shared_ptr<HTTPRequestOperation>& operation, const nlohmann::json* responseObject)>;
  // The operation is nullptr when the request could not even be built.
  using Failure = std::function<void(const std::shared_ptr<HTTPRequestOperation>& operation,
                                     const std::shared_ptr<NSError>& error)>;
  using Progress = std::function<void(std::uint64_t totalBytesSent, std::uint64_t totalBytesExpected)>;

  explicit HTTPRequestOperation(HTTPRequest request);
  ~HTTPRequestOperation() override;

  const HTTPRequest& request() const { return request_; }

  // The plain handling unless set; taken when the operation starts. It may
  // then run on the HTTP worker thread: configure it before starting requests.
  const std::shared_ptr<HTTPResponseSerializer>& responseSerializer();
  void setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer);

  void setCompletionBlockWithSuccess_failure(Success success, Failure failure);
  void setUploadProgressBlock(Progress progress);
  // Streams the body into this file (created or truncated when the operation
  // starts) instead of keeping it in memory. Set before start().
  void setOutputFilePath(std::optional<std::string> path) { outputFilePath_ = std::move(path); }

  // Starts the transfer; a second call, or a call after cancel(), does nothing.
  void start();
  // Cancels; safe to call at any time and more than once.
  void cancel();

  // True once the completion has been delivered (or it was dropped as cancelled).
  bool isFinished() const { return state_.load() == State::Finished; }
  bool isCancelled() const { return cancelled_.load(); }

  // Outcome, readable once finished.
  const std::optional<HTTPURLResponse>& response() const { return response_; }
  const std::string& responseData() const { return responseData_; }
  const nlohmann::json* responseObject() const { return responseObject_.get(); }

  std::string description() const override;

  // Cancels every operation of the process whose transfer is in flight (test
  // fixtures call it between tests).
  static void cancelAllInFlightOperationsForTesting();
  // Operations started and not yet completed, cancelled or timed out: their
  // reply may still be on the wire or being parsed on the worker (tests wait
  // for none before they check that nothing more comes).
  static std::size_t inFlightOperationCountForTesting();

 private:
  friend class HTTPOperationQueue;
  enum class State { Ready, Executing, Completing, Finished };

  // Main thread. Called once when the completion has run.
  void setFinishHandler(std::function<void()> handler) { finishHandler_ = std::move(handler); }
  // Claims the right to complete; answers false when already claimed.
  bool claimCompletion();
  // A finished transfer and the reply object made from it.
  struct SerializedReply;
  // Runs the serializer on the transfer's outcome (main or worker thread).
  static SerializedReply serializeReply(HTTPTransferResult&& transfer, const HTTPResponseSerializer& serializer);
  void completeWithReply(SerializedReply&& reply);
  void deliver();
  void deliverProgress(std::uint64_t sent, std::uint64_t expected);
  // Main thread: (re)starts the deadline, `seconds` from now.
  void armDeadline(double seconds);
  // Main thread: the deadline passed before the transfer ended.
  void timeOut();

  HTTPRequest request_;
  std::shared_ptr<HTTPResponseSerializer> responseSerializer_;
  Success success_;
  Failure failure_;
  Progress uploadProgress_;
  std::function<void()> finishHandler_;
  std::optional<std::string> outputFilePath_;

  std::atomic<State> state_{State::Ready};
  std::atomic<bool> cancelled_{false};
  std::mutex transferMutex_;
  std::shared_ptr<HTTPTransfer> transfer_;
  std::shared_ptr<NSTimer> deadline_;  // main thread only

  std::optional<HTTPURLResponse> response_;
  std::string responseData_;
  std::shared_ptr<const nlohmann::json> responseObject_;
  std::shared_ptr<NSError> error_;
};
