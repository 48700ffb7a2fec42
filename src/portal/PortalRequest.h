#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "net/HTTPRequest.h"
#include "portal/FCHTTPClient.h"
#include "portal/RUVKModel.h"
#include "portal/XBWebRequestProtocol.h"

class HTTPRequestOperation;
class NSError;

// Completion of a list request: the records on success, nothing and the error on failure.
template <class T>
using RUVKModelsCompletion =
    std::function<void(std::optional<RUVKModelList<T>> records, std::shared_ptr<NSError> error)>;
// Completion of a single-record request.
template <class T>
using RUVKModelCompletion = std::function<void(std::shared_ptr<T> record, std::shared_ptr<NSError> error)>;

// The shared routines of the portal client's request methods: how a request
// goes out (GET, form POST, multipart upload) and how its reply is checked.
// Every handler runs once, on the main run loop, with (reply, nullptr) for a
// parsed reply or (nullptr, error) for a transfer failure; the request
// methods then apply their own reply check.
namespace PortalRequest {

using Handler = XBWebRequestCompletion;

// Sets key to value when there is a value (a missing argument leaves its field out).
void setIfNotNil(HTTPParameters& parameters, const std::string& key, const std::optional<std::string>& value);

// GET of an endpoint name relative to the client's base URL, the parameters
// in the query string (no "version").
std::shared_ptr<HTTPRequestOperation> GET(FCHTTPClient& client, const std::string& endpoint,
                                          const HTTPParameters& parameters, Handler handler);
// Form POST of an endpoint name relative to the base URL (the client adds "version").
std::shared_ptr<HTTPRequestOperation> POSTForm(FCHTTPClient& client, const std::string& endpoint,
                                               const HTTPParameters& parameters, Handler handler);
// Multipart POST to the server root followed by path: one text part per
// parameter, then, with a file path, the file as the part "onefile" (its own
// file name, a content type from its extension). A file path with no regular
// file at it calls handler(nullptr, code-1 "file does not exists") at once and
// sends nothing. progress, when given, gets the sending progress on the main
// run loop.
std::shared_ptr<HTTPRequestOperation> POSTMultipart(FCHTTPClient& client, const std::string& path,
                                                    const HTTPParameters& parameters,
                                                    const std::optional<std::string>& filePath,
                                                    XBWebRequestProgress progress, Handler handler);

// The code-5 error describing the whole reply.
std::shared_ptr<NSError> wholeReplyError(const nlohmann::json* reply);
// Whether the reply is a JSON object whose "status" has the integer value 1.
bool statusIsOne(const nlohmann::json* reply);
// The reply's "list" by plain lookup (nullptr when missing or no object).
const nlohmann::json* list(const nlohmann::json* reply);
// The value under key read as an optional text (JSON null reads as absent).
std::optional<std::string> textForKey(const nlohmann::json* reply, const char* key);
// Calls record->initWithDictionary(object).
void fill(RUVKModel& record, const nlohmann::json& object);
// Whether value is a JSON object / a JSON null.
bool isObject(const nlohmann::json* value);
bool isNull(const nlohmann::json* value);

// GET of a list endpoint: accepted when "status" is 1 and "list" is an array,
// which becomes records of class T; otherwise the code-5 error with the whole reply.
template <class T>
std::shared_ptr<HTTPRequestOperation> getRecords(FCHTTPClient& client, const std::string& endpoint,
                                                 const HTTPParameters& parameters, RUVKModelsCompletion<T> completion,
                                                 std::function<void()> onParsedReply = nullptr) {
  return GET(client, endpoint, parameters,
             [completion = std::move(completion), onParsedReply = std::move(onParsedReply)](
                 const nlohmann::json* reply, std::shared_ptr<NSError> error) {
               if (!error && onParsedReply) onParsedReply();
               if (!completion) return;
               if (error) return completion(std::nullopt, std::move(error));
               if (auto rejected = FCHTTPClient::checkStatusAndList(reply)) return completion(std::nullopt, rejected);
               completion(T::modelsWithDics(list(reply)), nullptr);
             });
}

// GET of a single-record endpoint: accepted when "status" is 1 and "list" is a
// JSON object (its record) or missing or null (a record with every field
// empty); otherwise the code-5 error with the whole reply.
template <class T>
std::shared_ptr<HTTPRequestOperation> getRecord(FCHTTPClient& client, const std::string& endpoint,
                                                const HTTPParameters& parameters, RUVKModelCompletion<T> completion) {
  return GET(client, endpoint, parameters,
             [completion = std::move(completion)](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
               if (!completion) return;
               if (error) return completion(nullptr, std::move(error));
               const nlohmann::json* value = list(reply);
               if (!statusIsOne(reply) || (value && !isObject(value) && !isNull(value))) {
                 return completion(nullptr, wholeReplyError(reply));
               }
               auto record = std::make_shared<T>();
               if (isObject(value)) fill(*record, *value);
               completion(record, nullptr);
             });
}

}  // namespace PortalRequest
