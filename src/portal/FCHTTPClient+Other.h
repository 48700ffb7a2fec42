#pragma once

#include "portal/PortalRequest.h"

// News sub-columns of the other-services pager.
namespace FCHTTPClient_Other {
// "xwlm.php" with "lmid": sub-columns as base records.
std::shared_ptr<HTTPRequestOperation> segmentsWithId_completion(FCHTTPClient& client,
                                                                const std::optional<std::string>& lmid,
                                                                RUVKModelsCompletion<RUVKModel> completion);
}  // namespace FCHTTPClient_Other
