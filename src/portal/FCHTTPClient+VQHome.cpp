#include "portal/FCHTTPClient+VQHome.h"

namespace FCHTTPClient_VQHome {

std::shared_ptr<HTTPRequestOperation> getBannderWithCompletion(FCHTTPClient& client,
                                                               RUVKModelsCompletion<VQImageObj> completion) {
  return PortalRequest::getRecords<VQImageObj>(client, "index_top.php", {}, std::move(completion));
}

std::shared_ptr<HTTPRequestOperation> gdckWithCompletion(FCHTTPClient& client,
                                                         RUVKModelCompletion<VQTextObj> completion) {
  return PortalRequest::getRecord<VQTextObj>(client, "index_contingency.php", {}, std::move(completion));
}

}  // namespace FCHTTPClient_VQHome
