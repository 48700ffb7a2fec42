/*
 * Loads the video columns under one channel id as LMObject records through the shared record-list
 * request.
 */
#include "portal/FCHTTPClient+LM.h"

namespace FCHTTPClient_LM {

std::shared_ptr<HTTPRequestOperation> lmListWithChnId_Withcompletion(FCHTTPClient& client,
                                                                     const std::optional<std::string>& chnId,
                                                                     RUVKModelsCompletion<LMObject> completion) {
  HTTPParameters parameters;
  // The channel id goes out under the key "lmid", not "id".
  PortalRequest::setIfNotNil(parameters, "lmid", chnId);
  return PortalRequest::getRecords<LMObject>(client, "vodlms.php", parameters, std::move(completion));
}

}  // namespace FCHTTPClient_LM
