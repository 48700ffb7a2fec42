#pragma once

#include <cstdint>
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

// Seconds a request may wait for the connection or go without data. The
// same number bounds the whole request on the main run loop's clock: a
// request ends at the latest this long after it started or after the last
// piece of its body went out, whatever trickles in meanwhile (a reply
// streamed into a file gets kHTTPDownloadTimeoutInterval instead). It then
// fails with NSURLErrorTimedOut.
inline constexpr double kHTTPDefaultTimeoutInterval = 60.0;
// The longest a download streamed into a file may take in all.
inline constexpr double kHTTPDownloadTimeoutInterval = 600.0;
// A reply body this large or larger is parsed on the HTTP engine's worker
// thread; a smaller one (under a millisecond of parsing) on the main thread
// as soon as it is in, which spares a hand-over between threads.
inline constexpr std::size_t kHTTPParseOnWorkerBytes = 64 * 1024;

// Largest body the HTTP layer takes in, per kind of transfer. A transfer
// whose body grows past its ceiling (or whose Content-Length announces more)
// is stopped and fails with NSURLErrorDataLengthExceedsMaximum, so a reply
// that never ends costs at most this much memory or disk. Each ceiling lies
// far above what the portal ever sends for that kind.
//
// Portal replies are JSON held in memory while they arrive; the longest list
// page is a few megabytes.
inline constexpr std::uint64_t kHTTPMaximumPortalReplyBytes = 32ull * 1024 * 1024;
// Pictures (list thumbnails, banners, photos) are held in memory and
// decoded; a photo from a phone camera is under 10 MB.
inline constexpr std::uint64_t kHTTPMaximumPictureBytes = 16ull * 1024 * 1024;
// Launch pictures are streamed into a file, one per record, and decoded at
// the next start: a full-screen picture.
inline constexpr std::uint64_t kHTTPMaximumLaunchPictureBytes = 16ull * 1024 * 1024;
// Other downloads are streamed into a file in the caches folder.
inline constexpr std::uint64_t kHTTPMaximumDownloadBytes = 256ull * 1024 * 1024;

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
  // Ceiling of the response body, in bytes (see the kinds above).
  std::uint64_t maximumResponseBytes = kHTTPMaximumPortalReplyBytes;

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

};

// The content type without its parameters, trimmed and lower-cased.
std::string HTTPMIMETypeOfContentType(std::string_view contentType);
