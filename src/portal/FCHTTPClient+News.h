#pragma once

#include <memory>
#include <optional>
#include <string>

#include "portal/PortalRequest.h"
#include "portal/VQActiveVoteImgObj.h"
#include "portal/VQImageObj.h"
#include "portal/VQLiveObj.h"
#include "portal/VQNewsObj.h"

// News and video columns, banners, TV channels, radio stations, sub-columns
// and vote banners. Each is one GET relative to the API base URL; an accepted
// reply ("status" 1 and an array "list") completes with its records, any other
// with the code-5 error describing the whole reply.
namespace FCHTTPClient_News {
using Operation = std::shared_ptr<HTTPRequestOperation>;
using Id = std::optional<std::string>;

// "xwlist.php" with "id": news items.
Operation newsListWithID_completion(FCHTTPClient& client, const Id& ID, RUVKModelsCompletion<VQNewsObj> completion);
// "xwimg.php" with "id" (the column id): banner pictures.
Operation newsBannderWithFid_completion(FCHTTPClient& client, const Id& fid,
                                        RUVKModelsCompletion<VQImageObj> completion);
// "vodlm.php": video categories. Logs "xinwen2" for every parsed reply.
Operation videoSegmentsWithcompletion(FCHTTPClient& client, RUVKModelsCompletion<RUVKModel> completion);
// "vodlist.php" with "id": video items.
Operation videoListWithID_completion(FCHTTPClient& client, const Id& ID, RUVKModelsCompletion<VQNewsObj> completion);
// "vodimg.php" with "id" (the column id): banner pictures.
Operation videoBannderWithFid_completion(FCHTTPClient& client, const Id& fid,
                                         RUVKModelsCompletion<VQImageObj> completion);
// "livelist.php": TV channels.
Operation liveListWithCompletion(FCHTTPClient& client, RUVKModelsCompletion<VQLiveObj> completion);
// "radiolist.php": radio stations.
Operation broadcastListWithCompletion(FCHTTPClient& client, RUVKModelsCompletion<VQLiveObj> completion);
// "getsublmbyid.php" with "lmid" (the parent column id, "1" when none): sub-columns.
Operation getSubLMsWithId_completion(FCHTTPClient& client, const Id& lmid, RUVKModelsCompletion<RUVKModel> completion);
// "waptpimg.php": vote banners.
Operation activeVotesBannderWithcompletion(FCHTTPClient& client, RUVKModelsCompletion<VQActiveVoteImgObj> completion);
}  // namespace FCHTTPClient_News
