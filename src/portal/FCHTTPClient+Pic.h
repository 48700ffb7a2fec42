#pragma once

#include "portal/PortalRequest.h"
#include "portal/VQPicListObj.h"
#include "portal/VQPicsObj.h"

// Picture channels and picture sets (GETs relative to the API base URL).
namespace FCHTTPClient_Pic {
using Operation = std::shared_ptr<HTTPRequestOperation>;

// "imglist.php": picture sets.
Operation picListWithcompletion(FCHTTPClient& client, RUVKModelsCompletion<VQPicListObj> completion);
// "imgcent.php" with "id": one picture set made of the reply's "list" object
// (a missing or null "list" gives a set with every field empty).
Operation picDetrailWithID_withcompletion(FCHTTPClient& client, const std::optional<std::string>& ID,
                                          RUVKModelCompletion<VQPicsObj> completion);
// "imglm.php": picture channels.
Operation picLmListWithcompletion(FCHTTPClient& client, RUVKModelsCompletion<RUVKModel> completion);
}  // namespace FCHTTPClient_Pic
