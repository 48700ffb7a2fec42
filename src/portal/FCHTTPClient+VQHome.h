#pragma once

#include "portal/PortalRequest.h"
#include "portal/VQImageObj.h"
#include "portal/VQTextObj.h"

// The home page's banners and notice.
namespace FCHTTPClient_VQHome {
// "index_top.php": the home banners.
std::shared_ptr<HTTPRequestOperation> getBannderWithCompletion(FCHTTPClient& client,
                                                               RUVKModelsCompletion<VQImageObj> completion);
// "index_contingency.php": the home notice, one record made of the reply's "list" object.
std::shared_ptr<HTTPRequestOperation> gdckWithCompletion(FCHTTPClient& client,
                                                         RUVKModelCompletion<VQTextObj> completion);
}  // namespace FCHTTPClient_VQHome
