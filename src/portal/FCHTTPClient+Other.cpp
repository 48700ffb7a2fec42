/*
 * Loads the news sub-columns under a column id as base RUVKModel records, with the id sent as
 * "lmid".
 */
#include "portal/FCHTTPClient+Other.h"

namespace FCHTTPClient_Other {

std::shared_ptr<HTTPRequestOperation> segmentsWithId_completion(FCHTTPClient& client,
                                                                const std::optional<std::string>& lmid,
                                                                RUVKModelsCompletion<RUVKModel> completion) {
  HTTPParameters parameters;
  // Unlike getSubLMsWithId_completion, a missing lmid is not replaced by a default, so the request
  // may go out with no parameters.
  PortalRequest::setIfNotNil(parameters, "lmid", lmid);
  return PortalRequest::getRecords<RUVKModel>(client, "xwlm.php", parameters, std::move(completion));
}

}  // namespace FCHTTPClient_Other
