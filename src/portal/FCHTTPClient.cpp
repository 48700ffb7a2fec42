/*
 * Implements the portal HTTP client and the reply checks that the per-feature request files use to
 * turn replies into errors. The client is a lazily created, process-wide shared instance. It sends
 * form POSTs stamped with a version field, which can be served from or written to an on-disk reply
 * cache. It also sends GETs and POSTs of absolute URLs and multipart uploads, all of which pass
 * their replies through responseisValid_error. Downloads run on their own operation and are moved
 * into place only once complete.
 */
#include "portal/FCHTTPClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSKeyedArchiver.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "net/HTTPOperationQueue.h"
#include "net/HTTPResponseSerializer.h"
#include "portal/NSString+XB.h"
#include "portal/Settings.h"
#include "portal/XBPathUtil.h"

namespace {

// Every form POST built through stamped() carries this key; it is set after the caller's
// parameters are copied, so a caller's own "version" is overwritten.
constexpr const char* kVersionKey = "version";
constexpr const char* kVersion = "1.0.0";
// The multipart field name used by uploadFile_toURL_params_progress_completion for the file.
constexpr const char* kUploadPartName = "file";
// A relative path, resolved against the base URL by uploadFile_params_progress_completion.
constexpr const char* kUploadEndpoint = "other/upload";
// The subfolder of the caches directory that holds archived replies; cleanCache removes it whole.
constexpr const char* kCacheFolder = "json";

// Guards every access to the shared slot, in both sharedClient and resetSharedClientForTesting.
std::mutex gSharedMutex;
std::shared_ptr<FCHTTPClient>& sharedSlot() {
  static auto* slot = new std::shared_ptr<FCHTTPClient>();  // never destroyed: lives for the process
  return *slot;
}

// Works on a copy, so the caller's map is unchanged; the cache key in POST_useCache is built from
// the unstamped parameters, so the version never enters it.
HTTPParameters stamped(const HTTPParameters& parameters) {
  HTTPParameters copy = parameters;
  copy[kVersionKey] = kVersion;
  return copy;
}

// The error a request of a missing URL completes with.
std::shared_ptr<NSError> missingURLError() {
  return NSError::withDescription(NSURLErrorDomain, NSURLErrorBadURL, "bad URL");
}

// Reserves a unique file next to base ("<base>.XXXXXX"); answers its path.
std::optional<std::string> makeUniqueFile(const std::string& base) {
  std::string pattern = base + ".XXXXXX";
  // mkstemp rewrites the six X characters in place, which is why the pattern is a mutable string
  // passed through data(); for example, base "/c/ab" might become "/c/ab.Q7x2Lm".
  const int fd = ::mkstemp(pattern.data());
  // The descriptor is closed straight away: only the reserved name is kept, and the file stays
  // empty on disk for the caller to fill or rename over.
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return pattern;
}

// Moves from over to in one step. Across file systems the bytes are first
// copied to a unique file beside the destination, which is then renamed.
std::shared_ptr<NSError> moveReplacing(const std::string& from, const std::string& to) {
  // rename replaces an existing destination, so an older file at to is overwritten.
  if (::rename(from.c_str(), to.c_str()) == 0) return nullptr;
  int reason = errno;
  // EXDEV is the only errno that triggers the copy fallback; any other rename failure is reported
  // at once.
  if (reason == EXDEV) {
    if (auto beside = makeUniqueFile(to)) {
      std::error_code ec;
      std::filesystem::copy_file(from, *beside, std::filesystem::copy_options::overwrite_existing, ec);
      // The copy goes to a unique name first, so to never holds a partial file; the source is
      // removed only after the final rename succeeds.
      if (!ec && ::rename(beside->c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return nullptr;
      }
      // The reported reason is the copy's error code when copying failed, otherwise errno from the
      // failed rename; the unique file is removed either way.
      reason = ec ? ec.value() : errno;
      ::unlink(beside->c_str());
    }
  }
  // ENOENT maps to code 4 and every other reason to 512; the description names the destination
  // together with the system message.
  return NSError::errorWithDomain(NSCocoaErrorDomain, reason == ENOENT ? 4 : 512,
                                  {{NSLocalizedDescriptionKey, "The downloaded file couldn\xE2\x80\x99t be moved to " +
                                                                   to + ": " + std::strerror(reason)}});
}

}  // namespace

// ---------------------------------------------------------------- Making

FCHTTPClient::FCHTTPClient(std::shared_ptr<NSURL> baseURL) : HTTPRequestOperationManager(std::move(baseURL)) {
  auto serializer = HTTPRequestSerializer::serializer();
  // Requests built by this serializer bypass local and remote HTTP caches.
  serializer->setCachePolicy(NSURLRequestReloadIgnoringLocalAndRemoteCacheData);
  setRequestSerializer(serializer);
  // Replies labelled text/html or text/json are accepted, so a JSON body served as HTML still
  // reaches parsing.
  responseSerializer()->setAcceptableContentTypes(std::set<std::string>{"text/html", "text/json"});
}

std::shared_ptr<FCHTTPClient> FCHTTPClient::initWithBaseURL(std::shared_ptr<NSURL> baseURL) {
  return std::make_shared<FCHTTPClient>(std::move(baseURL));
}

std::shared_ptr<FCHTTPClient> FCHTTPClient::sharedClient() {
  std::lock_guard lock(gSharedMutex);
  auto& slot = sharedSlot();
  // Created on first use from Settings::apiBaseURL; later calls return the same instance until the
  // test reset empties the slot.
  if (!slot) slot = initWithBaseURL(NSURL::URLWithString(Settings::apiBaseURL()));
  return slot;
}

void FCHTTPClient::resetSharedClientForTesting() {
  std::shared_ptr<FCHTTPClient> old;
  {
    std::lock_guard lock(gSharedMutex);
    // If callers still hold the client it survives; only the slot is emptied, and the next
    // sharedClient call builds a new instance.
    old = std::move(sharedSlot());
    sharedSlot().reset();
  }
  // Destroyed here, outside the lock: its requests are cancelled.
}

// The success wrappers consult this before reporting success; as written, every reply passes and
// error is never set.
bool FCHTTPClient::responseisValid_error(const nlohmann::json*, std::shared_ptr<NSError>*) { return true; }

// ---------------------------------------------------------------- POST family

std::shared_ptr<HTTPRequestOperation> FCHTTPClient::POST_useCache_parameters_success_failure(
    const std::string& URLString, bool useCache, const HTTPParameters& parameters, Success success, Failure failure) {
  // Only the form that is sent carries the version stamp; the cache file below is keyed on the
  // original parameters.
  HTTPParameters form = stamped(parameters);
  const std::string cacheFile = cacheFileWithURLString_parameters(URLString, parameters);
  // A cached reply is used only when it unarchives and a success handler exists; otherwise the
  // request goes to the network even with useCache set.
  if (useCache && FileUtil::exists(cacheFile)) {
    auto cached = NSKeyedUnarchiver::unarchiveValueWithFile(cacheFile);
    if (success && cached) {
      // On a cache hit, success runs synchronously with a null operation and the method returns
      // null, so callers must accept a null result.
      success(nullptr, &*cached);
      return nullptr;
    }
  }
  // A weak reference keeps a pending request from holding the client alive; if the client is gone,
  // the reply is treated as valid.
  std::weak_ptr<FCHTTPClient> weak = self<FCHTTPClient>();
  auto onSuccess = [weak, success = std::move(success), failure, useCache, cacheFile](
                       const std::shared_ptr<HTTPRequestOperation>& operation, const nlohmann::json* reply) {
    std::shared_ptr<NSError> error;
    auto client = weak.lock();
    if (!client || client->responseisValid_error(reply, &error)) {
      if (success) success(operation, reply);
      // Archived after success has run, overwriting any older file for the same URL and
      // parameters; a null reply is not cached.
      if (useCache && reply) NSKeyedArchiver::archiveValue(*reply, cacheFile);
    } else if (failure) {
      failure(operation, error);
    }
  };
  // failure was copied into the validation handler above and is moved here for transport failures,
  // so both paths reach the same handler.
  return HTTPRequestOperationManager::POST_parameters_success_failure(URLString, form, std::move(onSuccess),
                                                                      std::move(failure));
}

std::shared_ptr<HTTPRequestOperation> FCHTTPClient::POST_parameters_success_failure(const std::string& URLString,
                                                                                    const HTTPParameters& parameters,
                                                                                    Success success, Failure failure) {
  // Plain POSTs never read or write the reply cache.
  return POST_useCache_parameters_success_failure(URLString, false, parameters, std::move(success), std::move(failure));
}

// ---------------------------------------------------------------- Requests of absolute URLs

HTTPRequestOperationManager::Success FCHTTPClient::hookedSuccess(XBWebRequestCompletion completion) {
  std::weak_ptr<FCHTTPClient> weak = self<FCHTTPClient>();
  return [weak, completion = std::move(completion)](const std::shared_ptr<HTTPRequestOperation>&,
                                                    const nlohmann::json* reply) {
    if (!completion) return;
    std::shared_ptr<NSError> error;
    auto client = weak.lock();
    // Unlike the POST path, an invalid reply still reaches the completion together with its error,
    // so completions must check the error before trusting the reply.
    if (!client || client->responseisValid_error(reply, &error)) {
      completion(reply, nullptr);
    } else {
      completion(reply, error);
    }
  };
}

HTTPRequestOperationManager::Failure FCHTTPClient::failureToCompletion(XBWebRequestCompletion completion) {
  return [completion = std::move(completion)](const std::shared_ptr<HTTPRequestOperation>&,
                                              const std::shared_ptr<NSError>& error) {
    // Transport failures reach the completion with no reply.
    if (completion) completion(nullptr, error);
  };
}

std::shared_ptr<HTTPRequestOperation> FCHTTPClient::getWithURL_completion(const std::shared_ptr<NSURL>& url,
                                                                          XBWebRequestCompletion completion) {
  return getWithURL_postDic_completion(url, {}, std::move(completion));
}

std::shared_ptr<HTTPRequestOperation> FCHTTPClient::getWithURL_postDic_completion(const std::shared_ptr<NSURL>& url,
                                                                                  const HTTPParameters& postDic,
                                                                                  XBWebRequestCompletion completion) {
  // A null url becomes a bad-URL error instead of a request, and startRequest then receives no
  // request along with that error.
  std::shared_ptr<NSError> error = url ? nullptr : missingURLError();
  std::optional<HTTPRequest> request;
  if (url) {
    request = requestSerializer()->requestWithMethod_URLString_parameters_error("GET", url->absoluteString(), postDic,
                                                                                &error);
  }
  // hookedSuccess takes its copy of completion before completion is moved into the failure
  // handler; swapping these two lines would leave the success path with an empty completion.
  auto success = hookedSuccess(completion);
  return startRequest(std::move(request), error, std::move(success), failureToCompletion(std::move(completion)));
}

std::shared_ptr<HTTPRequestOperation> FCHTTPClient::postWithURL_postDic_completion(const std::shared_ptr<NSURL>& url,
                                                                                   const HTTPParameters& postDic,
                                                                                   XBWebRequestCompletion completion) {
  std::shared_ptr<NSError> error = url ? nullptr : missingURLError();
  std::optional<HTTPRequest> request;
  if (url) {
    // Unlike the GET, the POST parameters are stamped with the version.
    request = requestSerializer()->requestWithMethod_URLString_parameters_error("POST", url->absoluteString(),
                                                                                stamped(postDic), &error);
  }
  auto success = hookedSuccess(completion);
  return startRequest(std::move(request), error, std::move(success), failureToCompletion(std::move(completion)));
}

// ---------------------------------------------------------------- Uploads

std::shared_ptr<HTTPRequestOperation> FCHTTPClient::uploadFile_toURL_params_progress_completion(
    const std::string& filePath, const std::shared_ptr<NSURL>& url, const HTTPParameters& params,
    XBWebRequestProgress progress, XBWebRequestCompletion completion) {
  // Reports the precondition failure synchronously and returns no operation; it captures
  // completion by reference, so it must run before completion is moved.
  auto fileMissing = [&]() -> std::shared_ptr<HTTPRequestOperation> {
    if (completion) completion(nullptr, errorWithCode(XBWebRequestErrorPrecondition, "file does not exists"));
    return nullptr;
  };
  struct stat info {};
  // Only an existing regular file passes; a directory, a dangling path or an empty string all fail
  // before any request is built.
  if (filePath.empty() || ::stat(filePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return fileMissing();

  std::shared_ptr<NSError> error = url ? nullptr : missingURLError();
  std::optional<HTTPRequest> request;
  // Starts true, so that a null url, where the body block never runs, is not mistaken for a
  // missing file.
  bool fileAdded = true;
  if (url) {
    request = requestSerializer()->multipartFormRequestWithMethod_URLString_parameters_constructingBodyWithBlock_error(
        "POST", url->absoluteString(), params,
        [&](HTTPMultipartFormData& formData) {
          // The block writes fileAdded through a reference that is read right after the serializer
          // call returns.
          fileAdded = formData.appendPartWithFilePath_name_error(filePath, kUploadPartName);
        },
        &error);
  }
  // A file that cannot be appended, for example one removed between stat and this call, is
  // reported the same way as one missing up front.
  if (!fileAdded) return fileMissing();
  if (!request) {
    // With no request, only the failure side is wired, and the serializer's error or the bad-URL
    // error is passed on.
    return startRequest(std::nullopt, error, nullptr, failureToCompletion(std::move(completion)));
  }
  // completion is copied into both handlers here, not moved, so each keeps its own.
  auto operation = HTTPRequestOperationWithRequest_success_failure(*request, hookedSuccess(completion),
                                                                   failureToCompletion(completion));
  // The progress block is attached before the operation is queued.
  if (progress) operation->setUploadProgressBlock(std::move(progress));
  operationQueue()->addOperation(operation);
  return operation;
}

std::shared_ptr<HTTPRequestOperation> FCHTTPClient::uploadFile_params_progress_completion(
    const std::string& filePath, const HTTPParameters& params, XBWebRequestProgress progress,
    XBWebRequestCompletion completion) {
  // The relative endpoint resolves against the base URL's path, so a base ending in "/api/" gives
  // a path ending in "/api/other/upload".
  auto url = NSURL::URLWithString_relativeToURL(kUploadEndpoint, baseURL());
  return uploadFile_toURL_params_progress_completion(filePath, url, params, std::move(progress), std::move(completion));
}

// ---------------------------------------------------------------- Download

std::shared_ptr<HTTPRequestOperation> FCHTTPClient::downloadFileWithURL_toPath_completion(
    const std::shared_ptr<NSURL>& url, const std::string& toPath, DownloadCompletion completion,
    std::uint64_t maximumBytes) {
  if (!url) {
    if (completion) {
      char description[64];
      // The description reads "[URL] is invalid" and is delivered synchronously, whereas the
      // file-creation failure below is posted to the main run loop.
      std::snprintf(description, sizeof description, "[%s] is invalid", "URL");
      completion(std::nullopt, errorWithCode(XBWebRequestErrorPrecondition, description));
    }
    return nullptr;
  }
  // The caches directory must exist before mkstemp can create the temporary file inside it.
  FileUtil::createDirectories(XBPathUtil::cacheDirectory());
  // The name is the cacheKeyWithFileName hash of the URL plus a unique suffix, so concurrent
  // downloads of one URL get distinct files that removeLeftoverDownloads can still recognise.
  auto temporary = makeUniqueFile(tmpPathWithFileName(url->absoluteString()));
  if (!temporary) {
    auto error = NSError::withDescription(NSURLErrorDomain, NSURLErrorCannotCreateFile, "cannot create file");
    if (completion) RunLoop::main().post([completion, error] { completion(std::nullopt, error); });
    return nullptr;
  }

  // A plain GET outside the client's serializer, with the plain reply handling.
  HTTPRequest request;
  request.method = "GET";
  request.URLString = url->absoluteString();
  request.maximumResponseBytes = maximumBytes;
  auto operation = std::make_shared<HTTPRequestOperation>(request);
  operation->setOutputFilePath(*temporary);
  // A plain string copy is captured, so the handlers do not depend on the optional.
  const std::string temporaryPath = *temporary;
  operation->setCompletionBlockWithSuccess_failure(
      [completion, temporaryPath, toPath](const std::shared_ptr<HTTPRequestOperation>&, const nlohmann::json*) {
        // The file is moved only after a successful transfer; on a move error the temporary file
        // is removed, so nothing is left behind.
        auto error = moveReplacing(temporaryPath, toPath);
        if (error) {
          ::unlink(temporaryPath.c_str());
          if (completion) completion(std::nullopt, error);
        } else if (completion) {
          completion(toPath, nullptr);
        }
      },
      [completion, temporaryPath](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>& error) {
        ::unlink(temporaryPath.c_str());
        // The partial temporary file was removed just above, before the caller hears of the
        // failure.
        if (completion) completion(std::nullopt, error);
      });
  // Queued directly rather than through startRequest, so responseisValid_error never sees this
  // reply.
  operationQueue()->addOperation(operation);
  return operation;
}

void FCHTTPClient::removeLeftoverDownloads() {
  // A download's temporary file is "<32 hexadecimal digits>.XXXXXX" (see
  // makeUniqueFile) directly in the caches directory.
  auto isTemporaryDownload = [](const std::string& name) {
    // Exactly 39 characters are required: 32 hex digits, a dot at index 32, then six letters or
    // digits.
    if (name.size() != 32 + 1 + 6 || name[32] != '.') return false;
    for (std::size_t i = 0; i < 32; ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    }
    for (std::size_t i = 33; i < name.size(); ++i) {
      if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
  };
  std::error_code ec;
  // A failure to open or advance the iterator ends the scan quietly; per-entry errors go into
  // typeError and are ignored.
  for (std::filesystem::directory_iterator it(XBPathUtil::cacheDirectory(), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code typeError;
    // Only direct children are examined, so the archived replies one level down in the json folder
    // are never touched.
    if (it->is_regular_file(typeError) && isTemporaryDownload(it->path().filename().string())) {
      std::filesystem::remove(it->path(), typeError);
    }
  }
}

// ---------------------------------------------------------------- Cancel

void FCHTTPClient::cancelAllRequests() { operationQueue()->cancelAllOperations(); }

// ---------------------------------------------------------------- Reply cache and paths

std::string FCHTTPClient::cacheKeyWithFileName(const std::string& fileName) { return NSString_XB::md5Hash(fileName); }

std::string FCHTTPClient::tmpPathWithFileName(const std::string& fileName) {
  return FileUtil::join(XBPathUtil::cacheDirectory(), cacheKeyWithFileName(fileName));
}

std::string FCHTTPClient::cacheRootPath() {
  const std::string root = FileUtil::join(XBPathUtil::cacheDirectory(), kCacheFolder);
  // Created on demand, so any call that computes a cache path also creates the folder, including
  // removeCacheFileWithURLString_paramters.
  if (!FileUtil::isDirectory(root)) FileUtil::createDirectories(root);
  return root;
}

std::string FCHTTPClient::cacheFileWithURLString_parameters(const std::string& URLString,
                                                            const HTTPParameters& parameters) {
  std::string key = URLString;
  // For example, URL "list.php" with {"id":"7","p":"2"} gives the key "list.phpid7p2", which is
  // then hashed into the file name.
  for (const auto& [name, value] : parameters) key += name + value;  // ascending key order
  return FileUtil::join(cacheRootPath(), cacheKeyWithFileName(key));
}

void FCHTTPClient::cleanCache() {
  std::error_code ec;
  // Errors are ignored; a missing folder is not an error, and cacheRootPath recreates it on the
  // next cache lookup.
  std::filesystem::remove_all(FileUtil::join(XBPathUtil::cacheDirectory(), kCacheFolder), ec);
}

void FCHTTPClient::removeCacheFileWithURLString_paramters(const std::string& URLString,
                                                          const HTTPParameters& parameters) {
  FileUtil::removeItem(cacheFileWithURLString_parameters(URLString, parameters));
}

// ---------------------------------------------------------------- Reply convention

std::shared_ptr<NSError> FCHTTPClient::errorWithCode(long code, const std::string& description) {
  return NSError::withDescription(XBWebRequestErrorDomain, code, description);
}

std::shared_ptr<NSError> FCHTTPClient::responseParamError(const std::string& text) {
  // For example, the text "bad uid" yields the description "Response Param Error[bad uid]".
  return errorWithCode(XBWebRequestErrorResponseParam, "Response Param Error[" + text + "]");
}

namespace {
// Passes only when the integer reading of "status" is 1; any other value, or a missing status,
// fails.
bool statusIsOne(const nlohmann::json& reply) { return JSON::integerValue(JSON::objectOrNil(reply, "status")) == 1; }

std::string textOfKey(const nlohmann::json* reply, const char* key) {
  return JSON::description(reply ? JSON::lookup(*reply, key) : nullptr);
}
}  // namespace

std::shared_ptr<NSError> FCHTTPClient::checkStatus(const nlohmann::json* reply, const char* textKey) {
  // A null or non-object reply fails too; textOfKey gives the null description when reply is null.
  if (reply && reply->is_object() && statusIsOne(*reply)) return nullptr;
  return responseParamError(textOfKey(reply, textKey));
}

std::shared_ptr<NSError> FCHTTPClient::checkIsOK(const nlohmann::json* reply, const char* textKey) {
  if (reply && reply->is_object() && JSON::boolValue(JSON::objectOrNil(*reply, "isOK"))) return nullptr;
  return responseParamError(textOfKey(reply, textKey));
}

std::shared_ptr<NSError> FCHTTPClient::checkStatusAndList(const nlohmann::json* reply) {
  // Unlike checkStatus, the error text is the whole reply, and a "list" that is missing or not an
  // array fails even when status is 1.
  if (reply && reply->is_object() && statusIsOne(*reply)) {
    const nlohmann::json* list = JSON::objectOrNil(*reply, "list");
    if (list && list->is_array()) return nullptr;
  }
  return responseParamError(JSON::description(reply));
}

std::shared_ptr<NSError> FCHTTPClient::checkStatusAndValue(const nlohmann::json* reply, const char* key) {
  // Any value found under key passes, whatever its type; only its absence, as objectOrNil reports
  // it, fails.
  if (reply && reply->is_object() && statusIsOne(*reply) && JSON::objectOrNil(*reply, key)) return nullptr;
  return responseParamError(JSON::description(reply));
}
