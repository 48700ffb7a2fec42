/*
 * Posts a comment on an article as a form and reports only success or failure to the caller, never
 * a result object.
 */
#include "portal/FCHTTPClient+Comment.h"

#include <nlohmann/json.hpp>

namespace FCHTTPClient_Comment {

std::shared_ptr<HTTPRequestOperation> contentComment_userId_activeId_completion(
    FCHTTPClient& client, const std::optional<std::string>& content, const std::optional<std::string>& userId,
    const std::optional<std::string>& activeId, XBWebRequestCompletion completion) {
  HTTPParameters fields;
  PortalRequest::setIfNotNil(fields, "uid", userId);
  PortalRequest::setIfNotNil(fields, "content", content);
  PortalRequest::setIfNotNil(fields, "id", activeId);
  return PortalRequest::POSTForm(
      client, "conmment.php", fields,
      [completion = std::move(completion)](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
        if (!completion) return;
        // The error text comes from the reply's "errMessage", not "msg"; a transport error is kept
        // as it is and skips the check.
        if (!error) error = FCHTTPClient::checkIsOK(reply, "errMessage");
        // The reply is dropped even when accepted, so callers learn only whether the error is
        // null.
        completion(nullptr, std::move(error));
      });
}

}  // namespace FCHTTPClient_Comment
