/*
 * Requests the picture section: two record lists fetched without parameters, and one picture set
 * fetched by id.
 */
#include "portal/FCHTTPClient+Pic.h"

namespace FCHTTPClient_Pic {

Operation picListWithcompletion(FCHTTPClient& client, RUVKModelsCompletion<VQPicListObj> completion) {
  return PortalRequest::getRecords<VQPicListObj>(client, "imglist.php", {}, std::move(completion));
}

Operation picDetrailWithID_withcompletion(FCHTTPClient& client, const std::optional<std::string>& ID,
                                          RUVKModelCompletion<VQPicsObj> completion) {
  HTTPParameters parameters;
  PortalRequest::setIfNotNil(parameters, "id", ID);
  // getRecord builds a single VQPicsObj rather than a list, which is why this completion type
  // differs from the two list requests.
  return PortalRequest::getRecord<VQPicsObj>(client, "imgcent.php", parameters, std::move(completion));
}

Operation picLmListWithcompletion(FCHTTPClient& client, RUVKModelsCompletion<RUVKModel> completion) {
  return PortalRequest::getRecords<RUVKModel>(client, "imglm.php", {}, std::move(completion));
}

}  // namespace FCHTTPClient_Pic
