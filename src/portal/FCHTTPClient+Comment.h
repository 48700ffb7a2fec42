#pragma once

#include "portal/PortalRequest.h"

// Comments on an article.
namespace FCHTTPClient_Comment {
// Form POST of "conmment.php" with "uid" (userId), "content" and "id"
// (activeId). Accepted when "isOK" is true: (nullptr, nullptr); otherwise the
// code-5 error made from the reply's "errMessage".
std::shared_ptr<HTTPRequestOperation> contentComment_userId_activeId_completion(
    FCHTTPClient& client, const std::optional<std::string>& content, const std::optional<std::string>& userId,
    const std::optional<std::string>& activeId, XBWebRequestCompletion completion);
}  // namespace FCHTTPClient_Comment
