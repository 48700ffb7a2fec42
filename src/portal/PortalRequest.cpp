/*
 * Funnels both outcomes of each portal request into one Handler: successTo and failureTo wrap it
 * for the client's success and failure callbacks. GET and POSTForm pass straight to the client.
 * POSTMultipart builds its request itself, so it also reports a missing file or an unformed URL
 * and queues the operation. The other helpers read replies for the header's templates.
 */
#include "portal/PortalRequest.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/RunLoop.h"
#include "net/HTTPMultipartFormData.h"
#include "net/HTTPOperationQueue.h"
#include "net/HTTPRequestOperation.h"
#include "net/HTTPRequestSerializer.h"
#include "portal/NSMutableDictionary+XB.h"
#include "portal/Settings.h"

namespace PortalRequest {

namespace {

constexpr const char* kFilePartName = "onefile";

// Each wrapper keeps its own copy of handler and drops the operation argument; an empty handler
// makes the callback do nothing.
HTTPRequestOperation::Success successTo(Handler handler) {
  return [handler](const std::shared_ptr<HTTPRequestOperation>&, const nlohmann::json* reply) {
    if (handler) handler(reply, nullptr);
  };
}

HTTPRequestOperation::Failure failureTo(Handler handler) {
  return [handler](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>& error) {
    if (handler) handler(nullptr, error);
  };
}

}  // namespace

// The key is wrapped in an optional only to match the parameter types of setObject_forKeyIfNotNil.
void setIfNotNil(HTTPParameters& parameters, const std::string& key, const std::optional<std::string>& value) {
  NSMutableDictionary_XB::setObject_forKeyIfNotNil(parameters, value, std::optional<std::string>(key));
}

std::shared_ptr<HTTPRequestOperation> GET(FCHTTPClient& client, const std::string& endpoint,
                                          const HTTPParameters& parameters, Handler handler) {
  return client.GET_parameters_success_failure(endpoint, parameters, successTo(handler), failureTo(handler));
}

std::shared_ptr<HTTPRequestOperation> POSTForm(FCHTTPClient& client, const std::string& endpoint,
                                               const HTTPParameters& parameters, Handler handler) {
  return client.POST_parameters_success_failure(endpoint, parameters, successTo(handler), failureTo(handler));
}

std::shared_ptr<HTTPRequestOperation> POSTMultipart(FCHTTPClient& client, const std::string& path,
                                                    const HTTPParameters& parameters,
                                                    const std::optional<std::string>& filePath,
                                                    XBWebRequestProgress progress, Handler handler) {
  std::shared_ptr<NSError> error;
  // Starts true so that a request without a file path, where the block appends nothing, still goes
  // out.
  bool fileAdded = true;
  auto request =
      client.requestSerializer()->multipartFormRequestWithMethod_URLString_parameters_constructingBodyWithBlock_error(
          "POST", Settings::serverRoot() + path, parameters,
          [&](HTTPMultipartFormData& formData) {
            if (filePath) fileAdded = formData.appendPartWithFilePath_name_error(*filePath, kFilePartName);
          },
          &error);
  // The file part is checked before the request itself, so a missing file is reported with its own
  // precondition error and nothing is sent.
  if (!fileAdded) {
    if (handler) {
      handler(nullptr, FCHTTPClient::errorWithCode(XBWebRequestErrorPrecondition, "file does not exists"));
    }
    return nullptr;
  }
  // Posting to the main run loop instead of calling the handler here makes it run after this
  // function has returned nullptr, as a real transfer failure would.
  if (!request) {
    // The server root forms no URL: reported like any transfer failure.
    if (handler) RunLoop::main().post([handler, error] { handler(nullptr, error); });
    return nullptr;
  }
  auto operation =
      client.HTTPRequestOperationWithRequest_success_failure(*request, successTo(handler), failureTo(handler));
  // The progress block is handed over only when one was given; the operation goes out once added
  // to the client's queue and is also returned to the caller.
  if (progress) operation->setUploadProgressBlock(std::move(progress));
  client.operationQueue()->addOperation(operation);
  return operation;
}

std::shared_ptr<NSError> wholeReplyError(const nlohmann::json* reply) {
  return FCHTTPClient::responseParamError(JSON::description(reply));
}

// A missing reply, a reply that is not an object, or any other status value counts as not one.
bool statusIsOne(const nlohmann::json* reply) {
  return reply && reply->is_object() && JSON::integerValue(JSON::objectOrNil(*reply, "status")) == 1;
}

const nlohmann::json* list(const nlohmann::json* reply) { return reply ? JSON::lookup(*reply, "list") : nullptr; }

std::optional<std::string> textForKey(const nlohmann::json* reply, const char* key) {
  return JSON::stringValue(JSON::objectOrNil(reply, key));
}

void fill(RUVKModel& record, const nlohmann::json& object) { record.initWithDictionary(object); }

bool isObject(const nlohmann::json* value) { return value && value->is_object(); }
bool isNull(const nlohmann::json* value) { return value && value->is_null(); }

}  // namespace PortalRequest
