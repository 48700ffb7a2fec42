/*
 * Extends the plain handling by parsing an accepted body into a shared JSON value, allocated so
 * that it is freed on the thread that made it.
 */
#include "net/JSONResponseSerializer.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "net/HTTPEngine.h"

JSONResponseSerializer::JSONResponseSerializer() {
  // Passed through the setter, so these types are normalized like any caller's.
  setAcceptableContentTypes(std::set<std::string>{"application/json", "text/json", "text/javascript"});
}

std::shared_ptr<const nlohmann::json> JSONResponseSerializer::responseObjectForResponse_data_error(
    const HTTPURLResponse& response, const std::string& data, std::shared_ptr<NSError>* error) const {
  if (!validateResponse_data_error(response, data, error)) return nullptr;
  // Checked after validation, so a refused reply still fails even when its body is empty.
  if (data.empty() || data == " ") return nullptr;
  auto parsed = JSON::parse(data);
  if (!parsed) {
    // Unlike the validation errors, this one carries no status code key.
    if (error) {
      *error = NSError::errorWithDomain(
          NSCocoaErrorDomain, NSPropertyListReadCorruptError,
          {{NSLocalizedDescriptionKey,
            "The data couldn\xE2\x80\x99t be read because it isn\xE2\x80\x99t in the correct format."},
           {NSErrorFailingURLKey, response.URLString}});
    }
    return nullptr;
  }
  // Freed on the thread that parsed it: the HTTP worker's (a large reply)
  // back there, the main thread's where its last holder lets go.
  if (!HTTPEngine::isWorkerThread()) return std::make_shared<const nlohmann::json>(std::move(*parsed));
  return std::shared_ptr<const nlohmann::json>(new nlohmann::json(std::move(*parsed)), [](const nlohmann::json* value) {
    HTTPEngine::releaseOnWorker([value] { delete value; });
  });
}
