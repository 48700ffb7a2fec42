/*
 * Sends a reader's news tip as a multipart upload through PortalRequest and passes the caller
 * either the reply itself or an error, never both.
 */
#include "portal/FCHTTPClient+BL.h"

#include <nlohmann/json.hpp>

namespace FCHTTPClient_BL {

std::shared_ptr<HTTPRequestOperation> postFile_params_progress_completion(FCHTTPClient& client,
                                                                          const std::optional<std::string>& filePath,
                                                                          const HTTPParameters& params,
                                                                          XBWebRequestProgress progress,
                                                                          XBWebRequestCompletion completion) {
  // An empty path is treated the same as no path, so an empty string is never handed on as a file
  // to upload.
  const std::optional<std::string> file = filePath && !filePath->empty() ? filePath : std::nullopt;
  return PortalRequest::POSTMultipart(
      client, "do/myapi/upload.php", params, file, std::move(progress),
      [completion = std::move(completion)](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
        if (!completion) return;
        // A transport error passes through unchanged and skips the "isOK" check; only an
        // error-free reply is checked, and either kind of error reaches the completion with no
        // result.
        if (!error) error = FCHTTPClient::checkIsOK(reply, "msg");
        if (error) return completion(nullptr, std::move(error));
        completion(reply, nullptr);
      });
}

}  // namespace FCHTTPClient_BL
