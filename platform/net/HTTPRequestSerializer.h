#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"
#include "net/HTTPMultipartFormData.h"
#include "net/HTTPRequest.h"

class NSError;

// The plain form serializer: builds requests whose parameters are
// form-encoded as UTF-8 (keys in ascending order, keys and values
// percent-encoded as query components), in the query string for GET, HEAD and
// DELETE and as an application/x-www-form-urlencoded body for other methods.
// Every request it builds carries its cache policy, time-out and header fields.
class HTTPRequestSerializer : public NSObject {
 public:
  using MultipartBodyBlock = std::function<void(HTTPMultipartFormData& formData)>;

  static std::shared_ptr<HTTPRequestSerializer> serializer() { return std::make_shared<HTTPRequestSerializer>(); }

  int cachePolicy() const { return cachePolicy_; }
  void setCachePolicy(int policy) { cachePolicy_ = policy; }
  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

  // A request of method to the absolute http or https URL URLString. Answers
  // nothing and sets *error (NSURLErrorDomain, bad or unsupported URL) when
  // URLString is not such a URL.
  std::optional<HTTPRequest> requestWithMethod_URLString_parameters_error(
      const std::string& method, const std::string& URLString, const HTTPParameters& parameters,
      std::shared_ptr<NSError>* error = nullptr) const;
  // A multipart/form-data request: one text part per parameter (in key
  // order), then the parts the block appends.
  std::optional<HTTPRequest> multipartFormRequestWithMethod_URLString_parameters_constructingBodyWithBlock_error(
      const std::string& method, const std::string& URLString, const HTTPParameters& parameters,
      const MultipartBodyBlock& block, std::shared_ptr<NSError>* error = nullptr) const;

  // "k1=v1&k2=v2" with keys and values percent-encoded as query components.
  static std::string queryStringFromParameters(const HTTPParameters& parameters);

 private:
  std::optional<HTTPRequest> baseRequest(const std::string& method, const std::string& URLString,
                                         std::shared_ptr<NSError>* error) const;

  int cachePolicy_ = NSURLRequestUseProtocolCachePolicy;
  double timeoutInterval_ = kHTTPDefaultTimeoutInterval;
  HTTPHeaders headers_;
};
