#pragma once

#include "portal/PortalRequest.h"

// The community's post columns and post reports.
namespace FCHTTPClient_HuDong {
// GET of "baoliaolm.php": the community columns as base records ("status" 1
// and an array "list"; otherwise the code-5 error with the whole reply).
std::shared_ptr<HTTPRequestOperation> segmentsOfHDWithcompletion(FCHTTPClient& client,
                                                                 RUVKModelsCompletion<RUVKModel> completion);
// GET of "jubao.php" with "id": accepted when "status" is 1 and "jubao" holds
// a value, which the completion gets; otherwise the code-5 error with the
// whole reply.
std::shared_ptr<HTTPRequestOperation> jubaoWithID_completion(FCHTTPClient& client, const std::optional<std::string>& ID,
                                                             XBWebRequestCompletion completion);
}  // namespace FCHTTPClient_HuDong
