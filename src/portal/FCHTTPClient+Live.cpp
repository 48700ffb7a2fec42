/*
 * Loads one channel's programme schedule for a day from one of two endpoints. Both build their
 * query with the same helper and parse the reply into VQPlayBillObj records through getRecords.
 */
#include "portal/FCHTTPClient+Live.h"

namespace FCHTTPClient_Live {

namespace {
// Shared by both schedule requests so the two endpoints always get the same keys; the day goes
// under "data", not "date".
HTTPParameters channelAndDay(const std::optional<std::string>& chnID, const std::optional<std::string>& date) {
  HTTPParameters parameters;
  PortalRequest::setIfNotNil(parameters, "id", chnID);
  PortalRequest::setIfNotNil(parameters, "data", date);
  return parameters;
}
}  // namespace

Operation getLivePlayBillListWithChnID_date_completion(FCHTTPClient& client, const std::optional<std::string>& chnID,
                                                       const std::optional<std::string>& date,
                                                       RUVKModelsCompletion<VQPlayBillObj> completion) {
  return PortalRequest::getRecords<VQPlayBillObj>(client, "playbill.php", channelAndDay(chnID, date),
                                                  std::move(completion));
}

Operation getVirtualPlayBillListWithChnID_date_completion(FCHTTPClient& client, const std::optional<std::string>& chnID,
                                                          const std::optional<std::string>& date,
                                                          RUVKModelsCompletion<VQPlayBillObj> completion) {
  // Differs from the live schedule request only in the endpoint name, so the reply is parsed into
  // the same record type.
  return PortalRequest::getRecords<VQPlayBillObj>(client, "playbillquistra.php", channelAndDay(chnID, date),
                                                  std::move(completion));
}

}  // namespace FCHTTPClient_Live
