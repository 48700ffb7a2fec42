#pragma once

#include "portal/LMObject.h"
#include "portal/PortalRequest.h"

// Video columns.
namespace FCHTTPClient_LM {
// "vodlms.php" with "lmid": columns.
std::shared_ptr<HTTPRequestOperation> lmListWithChnId_Withcompletion(FCHTTPClient& client,
                                                                     const std::optional<std::string>& chnId,
                                                                     RUVKModelsCompletion<LMObject> completion);
}  // namespace FCHTTPClient_LM
