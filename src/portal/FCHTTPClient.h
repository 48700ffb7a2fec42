#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "net/HTTPRequestOperationManager.h"
#include "portal/XBWebRequestProtocol.h"

class NSError;
class NSURL;

// Error domain of the portal client and its codes.
inline constexpr const char* XBWebRequestErrorDomain = "XBWebRequestErrorDomain";
enum : long {
  // A local precondition failed; nothing was sent.
  XBWebRequestErrorPrecondition = 1,
  // A request method rejected a parsed reply.
  XBWebRequestErrorResponseParam = 5,
};

// The client of the portal's JSON interface: an HTTP request-operation
// manager whose request serializer is the plain form serializer with cache
// policy 4 and whose JSON reply parser accepts exactly "text/html" and
// "text/json". Every callback runs on the main run loop, except the
// synchronous ones named below.
//
// Errors: transfer errors reach the caller unchanged (NSURLErrorDomain;
// HTTPResponseSerializationErrorDomain -1011 for an HTTP status outside
// 200-299 and -1016 for a refused content type; NSCocoaErrorDomain 3840 for
// a body that is not JSON; NSURLErrorDomain -999 for cancellation). The
// client's own errors are XBWebRequestErrorDomain codes 1 and 5.
class FCHTTPClient : public HTTPRequestOperationManager, public XBWebRequestProtocol {
 public:
  using DownloadCompletion =
      std::function<void(const std::optional<std::string>& filePath, std::shared_ptr<NSError> error)>;

  // The shared client on the API base URL of the settings, made on first use.
  static std::shared_ptr<FCHTTPClient> sharedClient();
  // Drops the shared client (its requests are cancelled) so that the next
  // sharedClient() builds a new one from the current settings.
  static void resetSharedClientForTesting();

  // initWithBaseURL: (the designated initializer); nullptr gives a client
  // without a base URL that talks to absolute URLs (init).
  explicit FCHTTPClient(std::shared_ptr<NSURL> baseURL = nullptr);
  static std::shared_ptr<FCHTTPClient> initWithBaseURL(std::shared_ptr<NSURL> baseURL);
  static std::shared_ptr<FCHTTPClient> init() { return initWithBaseURL(nullptr); }

  // The reply-validity hook of the POST family and of the requests of
  // absolute URLs: answers true for every reply and sets no error.
  virtual bool responseisValid_error(const nlohmann::json* reply, std::shared_ptr<NSError>* error);

  // Form POST of URLString (relative to the base URL) whose form is a copy of
  // the parameters with "version" set to "1.0.0". Makes the reply-cache
  // folder. With useCache and a readable cache file, calls success(nullptr,
  // cached reply) at once on the caller's thread and returns nullptr without
  // sending; otherwise a reply the hook accepts goes to success (and, with
  // useCache, into the cache) and one it refuses to failure.
  std::shared_ptr<HTTPRequestOperation> POST_useCache_parameters_success_failure(const std::string& URLString,
                                                                                 bool useCache,
                                                                                 const HTTPParameters& parameters,
                                                                                 Success success, Failure failure);
  // The manager's POST, replaced: the above with the cache off.
  std::shared_ptr<HTTPRequestOperation> POST_parameters_success_failure(const std::string& URLString,
                                                                        const HTTPParameters& parameters,
                                                                        Success success, Failure failure) override;

  // XBWebRequestProtocol:
  std::shared_ptr<HTTPRequestOperation> getWithURL_completion(const std::shared_ptr<NSURL>& url,
                                                              XBWebRequestCompletion completion) override;
  std::shared_ptr<HTTPRequestOperation> getWithURL_postDic_completion(const std::shared_ptr<NSURL>& url,
                                                                      const HTTPParameters& postDic,
                                                                      XBWebRequestCompletion completion) override;
  std::shared_ptr<HTTPRequestOperation> postWithURL_postDic_completion(const std::shared_ptr<NSURL>& url,
                                                                       const HTTPParameters& postDic,
                                                                       XBWebRequestCompletion completion) override;
  // A missing file (or a path that is not a regular file) calls completion
  // with code 1 "file does not exists" at once and returns nullptr.
  std::shared_ptr<HTTPRequestOperation> uploadFile_toURL_params_progress_completion(
      const std::string& filePath, const std::shared_ptr<NSURL>& url, const HTTPParameters& params,
      XBWebRequestProgress progress, XBWebRequestCompletion completion) override;
  void cancelAllRequests() override;

  // Upload to "other/upload" under the base URL.
  std::shared_ptr<HTTPRequestOperation> uploadFile_params_progress_completion(const std::string& filePath,
                                                                              const HTTPParameters& params,
                                                                              XBWebRequestProgress progress,
                                                                              XBWebRequestCompletion completion);

  // Downloads url (http or https, any content type, status 200-299) into a
  // uniquely named temporary file in the caches directory, then moves it over
  // toPath in one step (replacing any file there) and calls
  // completion(toPath, nullptr). On any failure (transfer, HTTP status, move)
  // the temporary file is removed and completion(nothing, error) runs. Without
  // a URL: code 1 "[URL] is invalid" at once, nullptr returned. A body past
  // maximumBytes fails the download (NSURLErrorDataLengthExceedsMaximum).
  std::shared_ptr<HTTPRequestOperation> downloadFileWithURL_toPath_completion(
      const std::shared_ptr<NSURL>& url, const std::string& toPath, DownloadCompletion completion,
      std::uint64_t maximumBytes = kHTTPMaximumDownloadBytes);
  // Removes the temporary files of downloads that an earlier run left when
  // it ended mid-transfer. Called at start, before any download begins.
  static void removeLeftoverDownloads();

  // --- Reply cache and paths ---
  // MD5 (32 lower-case hexadecimal digits) of the text.
  static std::string cacheKeyWithFileName(const std::string& fileName);
  // The caches directory joined with cacheKeyWithFileName(fileName).
  static std::string tmpPathWithFileName(const std::string& fileName);
  // "json" in the caches directory, made (with its parents) when missing.
  static std::string cacheRootPath();
  // The cache file of a URL string and parameters: the MD5 of the URL string
  // followed by each key and value in ascending key order, in cacheRootPath().
  static std::string cacheFileWithURLString_parameters(const std::string& URLString, const HTTPParameters& parameters);
  static void cleanCache();
  static void removeCacheFileWithURLString_paramters(const std::string& URLString, const HTTPParameters& parameters);

  // --- The reply convention of the request methods ---
  // Each check answers nullptr when the reply passes, else the code-5 error
  // "Response Param Error[<text>]". A reply whose top level is not a JSON
  // object (or no reply) never passes.
  //  status:            integer value of "status" is 1; text: the reply's textKey.
  //  isOK:              boolean value of "isOK" is true; text: the reply's textKey.
  //  status and list:   "status" is 1 and "list" is an array; text: the whole reply.
  //  status and value:  "status" is 1 and reply[key] holds a value; text: the whole reply.
  // A text taken from a key is read by plain lookup: a missing key gives
  // "(null)", a JSON null "<null>"; the whole reply is its text description.
  static std::shared_ptr<NSError> checkStatus(const nlohmann::json* reply, const char* textKey = "msg");
  static std::shared_ptr<NSError> checkIsOK(const nlohmann::json* reply, const char* textKey = "msg");
  static std::shared_ptr<NSError> checkStatusAndList(const nlohmann::json* reply);
  static std::shared_ptr<NSError> checkStatusAndValue(const nlohmann::json* reply, const char* key);
  // The code-5 error with the description "Response Param Error[<text>]".
  static std::shared_ptr<NSError> responseParamError(const std::string& text);
  // An error of this domain whose only user-info entry is its description.
  static std::shared_ptr<NSError> errorWithCode(long code, const std::string& description);

 private:
  // Success and failure blocks that pass a reply through the validity hook
  // and hand the outcome to completion.
  Success hookedSuccess(XBWebRequestCompletion completion);
  static Failure failureToCompletion(XBWebRequestCompletion completion);
};
