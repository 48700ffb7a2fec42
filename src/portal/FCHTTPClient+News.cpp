/*
 * Wraps nine list requests for the news, video, live, radio and vote sections. Each one is a
 * single getRecords call that names an endpoint, an optional one-entry parameter map and the
 * record type to build. Only the video-segment request adds anything more: a logging callback
 * passed as getRecords' extra argument.
 */
#include "portal/FCHTTPClient+News.h"

#include "foundation/NSLog.h"

namespace FCHTTPClient_News {

using PortalRequest::getRecords;

namespace {
// Builds a one-entry map under the given key, so callers differ only in the key name ("id" or
// "lmid") and the value.
HTTPParameters byId(const char* key, const Id& value) {
  HTTPParameters parameters;
  PortalRequest::setIfNotNil(parameters, key, value);
  return parameters;
}
}  // namespace

Operation newsListWithID_completion(FCHTTPClient& client, const Id& ID, RUVKModelsCompletion<VQNewsObj> completion) {
  // The column id travels as "id"; the news and video list requests differ only in endpoint.
  return getRecords<VQNewsObj>(client, "xwlist.php", byId("id", ID), std::move(completion));
}

Operation newsBannderWithFid_completion(FCHTTPClient& client, const Id& fid,
                                        RUVKModelsCompletion<VQImageObj> completion) {
  return getRecords<VQImageObj>(client, "xwimg.php", byId("id", fid), std::move(completion));
}

Operation videoSegmentsWithcompletion(FCHTTPClient& client, RUVKModelsCompletion<RUVKModel> completion) {
  // The lambda passed last is the only extra hook among these requests; it logs a fixed tag and
  // touches no data.
  return getRecords<RUVKModel>(client, "vodlm.php", {}, std::move(completion), [] { NSLog("xinwen2"); });
}

Operation videoListWithID_completion(FCHTTPClient& client, const Id& ID, RUVKModelsCompletion<VQNewsObj> completion) {
  return getRecords<VQNewsObj>(client, "vodlist.php", byId("id", ID), std::move(completion));
}

Operation videoBannderWithFid_completion(FCHTTPClient& client, const Id& fid,
                                         RUVKModelsCompletion<VQImageObj> completion) {
  return getRecords<VQImageObj>(client, "vodimg.php", byId("id", fid), std::move(completion));
}

Operation liveListWithCompletion(FCHTTPClient& client, RUVKModelsCompletion<VQLiveObj> completion) {
  return getRecords<VQLiveObj>(client, "livelist.php", {}, std::move(completion));
}

Operation broadcastListWithCompletion(FCHTTPClient& client, RUVKModelsCompletion<VQLiveObj> completion) {
  return getRecords<VQLiveObj>(client, "radiolist.php", {}, std::move(completion));
}

Operation getSubLMsWithId_completion(FCHTTPClient& client, const Id& lmid, RUVKModelsCompletion<RUVKModel> completion) {
  // A missing parent id falls back to "1", so this request always carries "lmid"; an empty string
  // is still sent as given, because only the absence of a value is tested.
  return getRecords<RUVKModel>(client, "getsublmbyid.php", byId("lmid", lmid ? lmid : Id("1")), std::move(completion));
}

Operation activeVotesBannderWithcompletion(FCHTTPClient& client, RUVKModelsCompletion<VQActiveVoteImgObj> completion) {
  return getRecords<VQActiveVoteImgObj>(client, "waptpimg.php", {}, std::move(completion));
}

}  // namespace FCHTTPClient_News
