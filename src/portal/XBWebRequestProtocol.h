#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "net/HTTPRequest.h"

class NSError;
class NSURL;
class HTTPRequestOperation;

// Completion of a portal request: (result, nullptr) on success, (nullptr,
// error) on failure. The result lives for the call only; copy what you keep.
using XBWebRequestCompletion = std::function<void(const nlohmann::json* result, std::shared_ptr<NSError> error)>;
// Sending progress: total bytes sent so far, total bytes expected.
using XBWebRequestProgress = std::function<void(std::uint64_t totalBytesWritten, std::uint64_t totalBytesExpected)>;

// The requests a list loader needs of its client. Each returns the started
// operation, or nullptr when none was started; each calls its completion
// (which may be empty) exactly once, on the main run loop, except for the
// local precondition failures that are reported at once.
class XBWebRequestProtocol {
 public:
  virtual ~XBWebRequestProtocol() = default;

  // GET of an absolute URL without parameters.
  virtual std::shared_ptr<HTTPRequestOperation> getWithURL_completion(const std::shared_ptr<NSURL>& url,
                                                                      XBWebRequestCompletion completion) = 0;
  // GET of an absolute URL with the parameters in the query string.
  virtual std::shared_ptr<HTTPRequestOperation> getWithURL_postDic_completion(const std::shared_ptr<NSURL>& url,
                                                                              const HTTPParameters& postDic,
                                                                              XBWebRequestCompletion completion) = 0;
  // Form POST of an absolute URL; the form carries "version" "1.0.0".
  virtual std::shared_ptr<HTTPRequestOperation> postWithURL_postDic_completion(const std::shared_ptr<NSURL>& url,
                                                                               const HTTPParameters& postDic,
                                                                               XBWebRequestCompletion completion) = 0;
  // Multipart POST of one file (part "file") and the parameters as text parts.
  virtual std::shared_ptr<HTTPRequestOperation> uploadFile_toURL_params_progress_completion(
      const std::string& filePath, const std::shared_ptr<NSURL>& url, const HTTPParameters& params,
      XBWebRequestProgress progress, XBWebRequestCompletion completion) = 0;
  // Cancels every request of this client (each completes with the
  // cancellation error, NSURLErrorDomain -999).
  virtual void cancelAllRequests() = 0;
};
