#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HTTPMultipartFormData;

// Request parameters: UTF-8 keys and values, kept in ascending key order.
using HTTPParameters = std::map<std::string, std::string>;
// Header fields in the order they were set.
using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;

// Cache policies of a request (the platform's values). This HTTP layer keeps
// no cache, so every policy loads from the network; the value is carried so
// that callers can state and check what they ask for.
enum : int {
  NSURLRequestUseProtocolCachePolicy = 0,
  NSURLRequestReloadIgnoringLocalCacheData = 1,
  NSURLRequestReturnCacheDataElseLoad = 2,
  NSURLRequestReturnCacheDataDontLoad = 3,
  NSURLRequestReloadIgnoringLocalAndRemoteCacheData = 4,
};

// Seconds a request may wait for the connection or go without data.
inline constexpr double kHTTPDefaultTimeoutInterval = 60.0;

// One HTTP request: method, absolute URL, header fields and a body (plain
// bytes, or multipart form data when multipart is set).
struct HTTPRequest {
  std::string method = "GET";
  std::string URLString;
  HTTPHeaders headers;
  std::string body;
  std::shared_ptr<HTTPMultipartFormData> multipart;
  int cachePolicy = NSURLRequestUseProtocolCachePolicy;
  double timeoutInterval = kHTTPDefaultTimeoutInterval;

  // Header lookup without regard to case.
  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
  // Sets (replacing any value of the same name, without regard to case) or,
  // with an empty value, removes a header field.
  void setValue_forHTTPHeaderField(const std::string& value, const std::string& field);
};

// What the server answered (the last response when redirects were followed).
struct HTTPURLResponse {
  std::string URLString;
  long statusCode = 0;
  HTTPHeaders headerFields;
  // The content type without parameters, lower-cased ("text/html" for
  // "text/html; charset=utf-8"); empty when the server sent none.
  std::string MIMEType;

  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
};

// The content type without its parameters, trimmed and lower-cased.
std::string HTTPMIMETypeOfContentType(std::string_view contentType);
