#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"
#include "net/HTTPRequest.h"
#include "net/HTTPRequestOperation.h"
#include "net/HTTPRequestSerializer.h"

class NSURL;
class HTTPResponseSerializer;
class HTTPOperationQueue;

// The HTTP request-operation manager: a base URL, a request serializer (the
// plain form serializer), a response serializer (the JSON reply parser) and
// an operation queue of its own. Every callback it delivers runs on the main
// run loop. Destroying a manager cancels the operations of its queue (each
// still completes once, with the cancellation error).
//
// URL strings given to the request methods are resolved against the base
// URL (an absolute URL string is taken as it is).
class HTTPRequestOperationManager : public NSObject {
 public:
  using Success = HTTPRequestOperation::Success;
  using Failure = HTTPRequestOperation::Failure;

  // The base URL gets a trailing "/" when its path is not empty and lacks one.
  explicit HTTPRequestOperationManager(std::shared_ptr<NSURL> baseURL = nullptr);
  ~HTTPRequestOperationManager() override;

  const std::shared_ptr<NSURL>& baseURL() const { return baseURL_; }

  const std::shared_ptr<HTTPRequestSerializer>& requestSerializer() const { return requestSerializer_; }
  void setRequestSerializer(std::shared_ptr<HTTPRequestSerializer> serializer);
  const std::shared_ptr<HTTPResponseSerializer>& responseSerializer() const { return responseSerializer_; }
  void setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer);
  const std::shared_ptr<HTTPOperationQueue>& operationQueue() const { return operationQueue_; }

  // An operation for the request with this manager's response serializer and
  // the given blocks; not started.
  std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationWithRequest_success_failure(const HTTPRequest& request,
                                                                                        Success success,
                                                                                        Failure failure);

  // GET with the parameters in the query string; started on the queue. When
  // the URL cannot be made, failure(nullptr, error) runs on the main run loop
  // and nothing is returned.
  std::shared_ptr<HTTPRequestOperation> GET_parameters_success_failure(const std::string& URLString,
                                                                       const HTTPParameters& parameters,
                                                                       Success success, Failure failure);
  // POST with the parameters form-encoded in the body; as GET otherwise.
  virtual std::shared_ptr<HTTPRequestOperation> POST_parameters_success_failure(const std::string& URLString,
                                                                                const HTTPParameters& parameters,
                                                                                Success success, Failure failure);

  // URLString resolved against the base URL, as the request methods send it;
  // nothing when it is not a URL.
  std::optional<std::string> absoluteURLString(const std::string& URLString) const;

 protected:
  // Builds, starts on the queue and returns an operation; or reports the
  // build error through failure on the main run loop and returns nothing.
  std::shared_ptr<HTTPRequestOperation> startRequest(std::optional<HTTPRequest> request,
                                                     const std::shared_ptr<NSError>& buildError, Success success,
                                                     Failure failure);
  std::optional<std::string> resolvedURLString(const std::string& URLString, std::shared_ptr<NSError>* error) const;

 private:
  std::shared_ptr<NSURL> baseURL_;
  std::shared_ptr<HTTPRequestSerializer> requestSerializer_;
  std::shared_ptr<HTTPResponseSerializer> responseSerializer_;
  std::shared_ptr<HTTPOperationQueue> operationQueue_;
};
