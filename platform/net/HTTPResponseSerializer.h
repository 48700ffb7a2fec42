#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/NSObject.h"
#include "net/HTTPRequest.h"

class NSError;

// Errors of reply validation: a status outside the acceptable codes
// (NSURLErrorBadServerResponse, -1011) or a content type outside the
// acceptable ones (NSURLErrorCannotDecodeContentData, -1016). The user info
// holds the localized description, the failing URL and the status code.
inline constexpr const char* HTTPResponseSerializationErrorDomain = "HTTPResponseSerializationErrorDomain";
inline constexpr const char* NSErrorFailingURLKey = "NSErrorFailingURLKey";
inline constexpr const char* HTTPResponseStatusCodeErrorKey = "HTTPResponseStatusCode";
// Code of an unreadable JSON body (NSCocoaErrorDomain), as the platform's JSON reader reports it.
inline constexpr long NSPropertyListReadCorruptError = 3840;

// The plain reply handling: accepts status codes 200 to 299 and, unless
// acceptableContentTypes is set, any content type. Its reply object is
// nothing: the bytes stay with the operation. Operations may run it on the
// HTTP worker thread (a large reply): its settings are changed only while no
// request uses it.
class HTTPResponseSerializer : public NSObject {
 public:
  static std::shared_ptr<HTTPResponseSerializer> serializer() { return std::make_shared<HTTPResponseSerializer>(); }

  // Content types compared without parameters and without case; nothing
  // means any type is accepted.
  const std::optional<std::set<std::string>>& acceptableContentTypes() const { return acceptableContentTypes_; }
  void setAcceptableContentTypes(std::optional<std::set<std::string>> types);

  // Checks status and content type; answers false and sets *error when the
  // reply is refused.
  bool validateResponse_data_error(const HTTPURLResponse& response, const std::string& data,
                                   std::shared_ptr<NSError>* error) const;
  // The reply object of a valid reply, or nothing. On a refused reply answers
  // nothing and sets *error.
  virtual std::shared_ptr<const nlohmann::json> responseObjectForResponse_data_error(
      const HTTPURLResponse& response, const std::string& data, std::shared_ptr<NSError>* error) const;

  HTTPResponseSerializer();

 private:
  std::set<long> acceptableStatusCodes_;
  std::optional<std::set<std::string>> acceptableContentTypes_;
};
