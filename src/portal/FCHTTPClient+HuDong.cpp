/*
 * Fetches the community columns as a record list, and files a report about a post by id, handing
 * the reply's "jubao" value to the caller once status and value are checked.
 */
#include "portal/FCHTTPClient+HuDong.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"

namespace FCHTTPClient_HuDong {

std::shared_ptr<HTTPRequestOperation> segmentsOfHDWithcompletion(FCHTTPClient& client,
                                                                 RUVKModelsCompletion<RUVKModel> completion) {
  // The empty parameter map sends the request with no query fields.
  return PortalRequest::getRecords<RUVKModel>(client, "baoliaolm.php", {}, std::move(completion));
}

std::shared_ptr<HTTPRequestOperation> jubaoWithID_completion(FCHTTPClient& client, const std::optional<std::string>& ID,
                                                             XBWebRequestCompletion completion) {
  HTTPParameters parameters;
  PortalRequest::setIfNotNil(parameters, "id", ID);
  return PortalRequest::GET(
      client, "jubao.php", parameters,
      [completion = std::move(completion)](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
        if (!completion) return;
        // checkStatusAndValue passes only an object reply whose "status" is 1 and whose "jubao"
        // lookup is found, so a null error here means reply is non-null before it is dereferenced
        // below.
        if (!error) error = FCHTTPClient::checkStatusAndValue(reply, "jubao");
        if (error) return completion(nullptr, std::move(error));
        completion(JSON::objectOrNil(*reply, "jubao"), nullptr);
      });
}

}  // namespace FCHTTPClient_HuDong
