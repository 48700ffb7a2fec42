/*
 * Turns URL strings and parameters into requests and runs them as operations on the manager's own
 * queue. A request method first resolves the string against the base URL, then lets the request
 * serializer build the request, and both steps write into one shared error. startRequest then
 * either gives a built request to an operation that carries the manager's response serializer and
 * the caller's blocks and queues it, or posts the failure to the main run loop. The request and
 * response serializers are never null, because the setters ignore nullptr.
 */
#include "net/HTTPRequestOperationManager.h"

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "net/HTTPEngine.h"
#include "net/HTTPOperationQueue.h"
#include "net/JSONResponseSerializer.h"

HTTPRequestOperationManager::HTTPRequestOperationManager(std::shared_ptr<NSURL> baseURL)
    : baseURL_(NSURL::baseURLWithTrailingSlash(baseURL)),
      requestSerializer_(HTTPRequestSerializer::serializer()),
      responseSerializer_(JSONResponseSerializer::serializer()),
      operationQueue_(std::make_shared<HTTPOperationQueue>()) {
  HTTPEngine::globalInit();
}

// Each queued operation still finishes once, through its failure block with the cancellation
// error.
HTTPRequestOperationManager::~HTTPRequestOperationManager() { operationQueue_->cancelAllOperations(); }

void HTTPRequestOperationManager::setRequestSerializer(std::shared_ptr<HTTPRequestSerializer> serializer) {
  // A nullptr is ignored, so requestSerializer_ always points at a serializer.
  if (serializer) requestSerializer_ = std::move(serializer);
}

void HTTPRequestOperationManager::setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer) {
  if (serializer) responseSerializer_ = std::move(serializer);
}

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationManager::HTTPRequestOperationWithRequest_success_failure(
    const HTTPRequest& request, Success success, Failure failure) {
  auto operation = std::make_shared<HTTPRequestOperation>(request);
  // The operation holds the same serializer object as the manager, so changing that object's
  // settings affects operations already made; a later setResponseSerializer affects only
  // operations made after it.
  operation->setResponseSerializer(responseSerializer_);
  operation->setCompletionBlockWithSuccess_failure(std::move(success), std::move(failure));
  return operation;
}

std::optional<std::string> HTTPRequestOperationManager::absoluteURLString(const std::string& URLString) const {
  // The trailing slash the constructor adds to the base path matters here: with base path "/v1/",
  // "users" resolves to "/v1/users", while with "/v1" it would give "/users".
  auto url = NSURL::URLWithString_relativeToURL(URLString, baseURL_);
  if (!url) return std::nullopt;
  return url->absoluteString();
}

std::optional<std::string> HTTPRequestOperationManager::resolvedURLString(const std::string& URLString,
                                                                          std::shared_ptr<NSError>* error) const {
  auto resolved = absoluteURLString(URLString);
  // The error is filled only when resolution fails; a successful resolve leaves *error as it was.
  if (!resolved && error) {
    *error =
        NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadURL,
                                 {{NSLocalizedDescriptionKey, "bad URL"}, {"NSErrorFailingURLStringKey", URLString}});
  }
  return resolved;
}

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationManager::startRequest(
    std::optional<HTTPRequest> request, const std::shared_ptr<NSError>& buildError, Success success, Failure failure) {
  if (!request) {
    // A missing buildError falls back to a generic bad-URL error, so failure always gets one.
    auto error = buildError ? buildError : NSError::withDescription(NSURLErrorDomain, NSURLErrorBadURL, "bad URL");
    if (failure) {
      // Posted rather than called at once, so failure never runs before this method returns, just
      // as an operation never completes inline.
      RunLoop::main().post([failure = std::move(failure), error] { failure(nullptr, error); });
    }
    return nullptr;
  }
  auto operation = HTTPRequestOperationWithRequest_success_failure(*request, std::move(success), std::move(failure));
  operationQueue_->addOperation(operation);
  return operation;
}

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationManager::GET_parameters_success_failure(
    const std::string& URLString, const HTTPParameters& parameters, Success success, Failure failure) {
  std::shared_ptr<NSError> error;
  std::optional<HTTPRequest> request;
  // When resolving fails, request stays empty and error already says why; otherwise the serializer
  // may still refuse the URL (a non-http scheme, for example) and set error itself.
  if (auto url = resolvedURLString(URLString, &error)) {
    request = requestSerializer_->requestWithMethod_URLString_parameters_error("GET", *url, parameters, &error);
  }
  return startRequest(std::move(request), error, std::move(success), std::move(failure));
}

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationManager::POST_parameters_success_failure(
    const std::string& URLString, const HTTPParameters& parameters, Success success, Failure failure) {
  std::shared_ptr<NSError> error;
  std::optional<HTTPRequest> request;
  if (auto url = resolvedURLString(URLString, &error)) {
    request = requestSerializer_->requestWithMethod_URLString_parameters_error("POST", *url, parameters, &error);
  }
  return startRequest(std::move(request), error, std::move(success), std::move(failure));
}

