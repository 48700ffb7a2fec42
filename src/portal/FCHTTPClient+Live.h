#pragma once

#include "portal/PortalRequest.h"
#include "portal/VQPlayBillObj.h"

// Programme schedules of a channel for one day ("yyyy-MM-dd", sent as "data").
namespace FCHTTPClient_Live {
using Operation = std::shared_ptr<HTTPRequestOperation>;

// "playbill.php" with "id" (channel) and "data" (day).
Operation getLivePlayBillListWithChnID_date_completion(FCHTTPClient& client, const std::optional<std::string>& chnID,
                                                       const std::optional<std::string>& date,
                                                       RUVKModelsCompletion<VQPlayBillObj> completion);
// "playbillquistra.php" with "id" (channel) and "data" (day).
Operation getVirtualPlayBillListWithChnID_date_completion(FCHTTPClient& client, const std::optional<std::string>& chnID,
                                                          const std::optional<std::string>& date,
                                                          RUVKModelsCompletion<VQPlayBillObj> completion);
}  // namespace FCHTTPClient_Live
