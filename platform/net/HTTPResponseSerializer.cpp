/*
 * Decides whether a reply is acceptable; the plain handling makes no reply object. Validation
 * tests the status code against a set, then the MIME type against an optional set, and words the
 * status error with the reason phrase below. The JSON parser calls validateResponse_data_error
 * before it makes its own object.
 */
#include "net/HTTPResponseSerializer.h"

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"

namespace {

// Lower-case reason phrases, as the platform words them in its messages.
const char* reasonPhrase(long status) {
  // Example: 404 gives "not found"; 418, with no case of its own, falls through to the range
  // checks and gives "client error".
  switch (status) {
    case 300:
      return "multiple choices";
    case 301:
      return "moved permanently";
    case 302:
      return "found";
    case 303:
      return "see other";
    case 304:
      return "not modified";
    case 307:
      return "temporarily redirected";
    case 400:
      return "bad request";
    case 401:
      return "unauthorized";
    case 403:
      return "forbidden";
    case 404:
      return "not found";
    case 405:
      return "method not allowed";
    case 408:
      return "request timed out";
    case 409:
      return "conflict";
    case 410:
      return "no longer exists";
    case 413:
      return "request too large";
    case 429:
      return "too many requests";
    case 500:
      return "internal server error";
    case 501:
      return "unimplemented";
    case 502:
      return "bad gateway";
    case 503:
      return "service unavailable";
    case 504:
      return "gateway timed out";
    default:
      if (status >= 100 && status < 200) return "informational";
      if (status >= 200 && status < 300) return "success";
      if (status >= 300 && status < 400) return "redirected";
      if (status >= 400 && status < 500) return "client error";
      // Anything not caught above, including codes below 100 and codes from 500 up, is worded
      // "server error".
      return "server error";
  }
}

}  // namespace

HTTPResponseSerializer::HTTPResponseSerializer() {
  // Codes 200 through 299 inclusive; the loop stops before 300.
  for (long code = 200; code < 300; ++code) acceptableStatusCodes_.insert(code);
}

void HTTPResponseSerializer::setAcceptableContentTypes(std::optional<std::set<std::string>> types) {
  if (types) {
    std::set<std::string> normalized;
    // Normalized once here through HTTPMIMETypeOfContentType, so each reply needs only a set
    // lookup.
    for (const auto& type : *types) normalized.insert(HTTPMIMETypeOfContentType(type));
    types = std::move(normalized);
  }
  acceptableContentTypes_ = std::move(types);
}

bool HTTPResponseSerializer::validateResponse_data_error(const HTTPURLResponse& response, const std::string& data,
                                                         std::shared_ptr<NSError>* error) const {
  // Status is checked first, so a 404 HTML page reports "Request failed: not found (404)" and not
  // a content-type error.
  if (!acceptableStatusCodes_.count(response.statusCode)) {
    if (error) {
      *error = NSError::errorWithDomain(
          HTTPResponseSerializationErrorDomain, NSURLErrorBadServerResponse,
          {{NSLocalizedDescriptionKey, std::string("Request failed: ") + reasonPhrase(response.statusCode) + " (" +
                                           std::to_string(response.statusCode) + ")"},
           {NSErrorFailingURLKey, response.URLString},
           {HTTPResponseStatusCodeErrorKey, std::to_string(response.statusCode)}});
    }
    return false;
  }
  // An unset set accepts every type, including an empty one.
  if (acceptableContentTypes_ && !acceptableContentTypes_->count(response.MIMEType)) {
    // An empty MIME type is shown as "(none)" in the message.
    if (error) {
      *error = NSError::errorWithDomain(
          HTTPResponseSerializationErrorDomain, NSURLErrorCannotDecodeContentData,
          {{NSLocalizedDescriptionKey, "Request failed: unacceptable content-type: " +
                                           (response.MIMEType.empty() ? std::string("(none)") : response.MIMEType)},
           {NSErrorFailingURLKey, response.URLString},
           {HTTPResponseStatusCodeErrorKey, std::to_string(response.statusCode)}});
    }
    return false;
  }
  return true;
}

std::shared_ptr<const nlohmann::json> HTTPResponseSerializer::responseObjectForResponse_data_error(
    const HTTPURLResponse& response, const std::string& data, std::shared_ptr<NSError>* error) const {
  // Run only for its effect on *error: a refused reply sets it and an accepted one leaves it, and
  // either way the object is nullptr.
  validateResponse_data_error(response, data, error);
  return nullptr;
}
