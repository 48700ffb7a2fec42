// The read-only content requests of the portal client, over real HTTP.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSLog.h"
#include "portal/FCHTTPClient+HuDong.h"
#include "portal/FCHTTPClient+LM.h"
#include "portal/FCHTTPClient+Live.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCHTTPClient+Other.h"
#include "portal/FCHTTPClient+Pic.h"
#include "portal/FCHTTPClient+VQHome.h"
#include "portal/LMObject.h"
#include "PortalRequestFixture.h"

namespace {

using Query = std::map<std::string, std::string>;

// Sends each read-only portal request against the fixture's local portal. Each test checks both
// the request that went out and how the reply reached its completion.
class ContentRequestsTest : public PortalRequestFixture {
 protected:
  // The outcome of a list or single-record request.
  struct Result : Outcome {
    // records holds a list reply converted to the base record class. record holds a single-record
    // reply.
    std::optional<RUVKModelList<RUVKModel>> records;
    std::shared_ptr<RUVKModel> record;
  };

  // Describes one content request: a callable that sends it into a Result, the endpoint file name,
  // the exact query expected, the class each record must have, and whether the reply carries one
  // record instead of a list.
  struct Case {
    const char* name;
    std::function<void(Result&)> send;
    std::string endpoint;
    Query query;
    // Compared with the typeid of the dereferenced record, so the request must build exactly this
    // class.
    const std::type_info& recordClass;
    bool single = false;
  };

  // Returns a list completion that first passes the error to the fixture's record step. Then, if a
  // list arrived, it copies the elements into a list of base-class pointers, so every case can
  // share one Result type.
  template <class T>
  RUVKModelsCompletion<T> records(Result& result) {
    return [this, &result](std::optional<RUVKModelList<T>> list, std::shared_ptr<NSError> error) {
      record(result, std::move(error));
      if (list) result.records = RUVKModelList<RUVKModel>(list->begin(), list->end());
    };
  }
  template <class T>
  RUVKModelCompletion<T> single(Result& result) {
    // Single-record counterpart of records: it records the error and stores whatever record
    // arrived, which may be nullptr.
    return [this, &result](std::shared_ptr<T> one, std::shared_ptr<NSError> error) {
      record(result, std::move(error));
      result.record = std::move(one);
    };
  }

  // Every content request, sent with its arguments ("7" as the id, "2024-05-01" as the day).
  std::vector<Case> cases() {
    // The lambdas hold c by reference, which stays valid because it refers to the fixture's
    // client. id and day are copied by [=] because the locals end when cases() returns.
    FCHTTPClient& c = *client;
    // The same id reaches the query as "id" or "lmid" depending on the endpoint, as each case's
    // expected query shows.
    const std::optional<std::string> id = "7";
    // The day is sent under the key "data", as the playbill cases expect.
    const std::optional<std::string> day = "2024-05-01";
    using namespace FCHTTPClient_News;
    return {
        {"newsList",
         [=, &c, this](Result& r) { newsListWithID_completion(c, id, records<VQNewsObj>(r)); },
         "xwlist.php",
         {{"id", "7"}},
         typeid(VQNewsObj)},
        {"newsBannder",
         [=, &c, this](Result& r) { newsBannderWithFid_completion(c, id, records<VQImageObj>(r)); },
         "xwimg.php",
         {{"id", "7"}},
         typeid(VQImageObj)},
        {"videoSegments",
         [&c, this](Result& r) { videoSegmentsWithcompletion(c, records<RUVKModel>(r)); },
         "vodlm.php",
         {},
         typeid(RUVKModel)},
        {"videoList",
         [=, &c, this](Result& r) { videoListWithID_completion(c, id, records<VQNewsObj>(r)); },
         "vodlist.php",
         {{"id", "7"}},
         typeid(VQNewsObj)},
        {"videoBannder",
         [=, &c, this](Result& r) { videoBannderWithFid_completion(c, id, records<VQImageObj>(r)); },
         "vodimg.php",
         {{"id", "7"}},
         typeid(VQImageObj)},
        {"liveList",
         [&c, this](Result& r) { liveListWithCompletion(c, records<VQLiveObj>(r)); },
         "livelist.php",
         {},
         typeid(VQLiveObj)},
        {"broadcastList",
         [&c, this](Result& r) { broadcastListWithCompletion(c, records<VQLiveObj>(r)); },
         "radiolist.php",
         {},
         typeid(VQLiveObj)},
        {"getSubLMs",
         [=, &c, this](Result& r) { getSubLMsWithId_completion(c, id, records<RUVKModel>(r)); },
         "getsublmbyid.php",
         {{"lmid", "7"}},
         typeid(RUVKModel)},
        {"activeVotesBannder",
         [&c, this](Result& r) { activeVotesBannderWithcompletion(c, records<VQActiveVoteImgObj>(r)); },
         "waptpimg.php",
         {},
         typeid(VQActiveVoteImgObj)},
        {"picList",
         [&c, this](Result& r) { FCHTTPClient_Pic::picListWithcompletion(c, records<VQPicListObj>(r)); },
         "imglist.php",
         {},
         typeid(VQPicListObj)},
        {"picDetrail",
         [=, &c, this](Result& r) { FCHTTPClient_Pic::picDetrailWithID_withcompletion(c, id, single<VQPicsObj>(r)); },
         "imgcent.php",
         {{"id", "7"}},
         typeid(VQPicsObj),
         true},
        {"picLmList",
         [&c, this](Result& r) { FCHTTPClient_Pic::picLmListWithcompletion(c, records<RUVKModel>(r)); },
         "imglm.php",
         {},
         typeid(RUVKModel)},
        {"livePlayBill",
         [=, &c, this](Result& r) {
           // Both the channel id and the day are sent, so the expected query has two keys.
           FCHTTPClient_Live::getLivePlayBillListWithChnID_date_completion(c, id, day, records<VQPlayBillObj>(r));
         },
         "playbill.php",
         {{"id", "7"}, {"data", "2024-05-01"}},
         typeid(VQPlayBillObj)},
        {"virtualPlayBill",
         [=, &c, this](Result& r) {
           FCHTTPClient_Live::getVirtualPlayBillListWithChnID_date_completion(c, id, day, records<VQPlayBillObj>(r));
         },
         "playbillquistra.php",
         {{"id", "7"}, {"data", "2024-05-01"}},
         typeid(VQPlayBillObj)},
        {"lmList",
         [=, &c, this](Result& r) { FCHTTPClient_LM::lmListWithChnId_Withcompletion(c, id, records<LMObject>(r)); },
         "vodlms.php",
         {{"lmid", "7"}},
         typeid(LMObject)},
        {"otherSegments",
         [=, &c, this](Result& r) { FCHTTPClient_Other::segmentsWithId_completion(c, id, records<RUVKModel>(r)); },
         "xwlm.php",
         {{"lmid", "7"}},
         typeid(RUVKModel)},
        {"homeBanner",
         [&c, this](Result& r) { FCHTTPClient_VQHome::getBannderWithCompletion(c, records<VQImageObj>(r)); },
         "index_top.php",
         {},
         typeid(VQImageObj)},
        {"homeNotice",
         [&c, this](Result& r) { FCHTTPClient_VQHome::gdckWithCompletion(c, single<VQTextObj>(r)); },
         "index_contingency.php",
         {},
         typeid(VQTextObj),
         true},
        {"communityColumns",
         [&c, this](Result& r) { FCHTTPClient_HuDong::segmentsOfHDWithcompletion(c, records<RUVKModel>(r)); },
         "baoliaolm.php",
         {},
         typeid(RUVKModel)},
    };
  }

  // Every content endpoint lives under /do/myapi/.
  static std::string path(const Case& c) { return "/do/myapi/" + c.endpoint; }
};

// For every request, one accepted reply checks the outgoing request and the built records, and one
// status 0 reply checks the rejection.
TEST_F(ContentRequestsTest, EachRequestGetsItsEndpointWithExactlyItsParameters) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    // Requests are cleared per case, so the count below sees only this case's request.
    portal.clearRequests();
    // Single-record endpoints get an object as "list". List endpoints get two items, the second
    // holding nothing but an id, which must still become a record.
    portal.replyJSON(path(c), c.single ? R"({"status":1,"list":{"id":"a","title":"T","name":"N"}})"
                                       : R"({"status":1,"list":[{"id":"a","title":"T","name":"N"},{"id":"b"}]})");
    auto& result = track<Result>();
    c.send(result);
    finish(result);
    EXPECT_EQ(result.error, nullptr) << result.description();

    ASSERT_EQ(portal.requestCount(), 1u);
    const auto request = *portal.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, path(c));
    // The maps must be equal exactly, so an extra field fails the case as surely as a missing one.
    EXPECT_EQ(request.query, c.query) << "no \"version\" and no other field";
    if (c.query.empty()) {
      // With no parameters, the target must not even end in "?".
      EXPECT_EQ(request.target, path(c)) << "a bare URL without query string";
    }
    // Every content request is sent without a body.
    EXPECT_TRUE(request.body.empty());

    if (c.single) {
      ASSERT_NE(result.record, nullptr);
      const auto& record = *result.record;
      EXPECT_EQ(typeid(record), c.recordClass);
      EXPECT_EQ(result.record->mid, "a");
    } else {
      ASSERT_TRUE(result.records);
      ASSERT_EQ(result.records->size(), 2u);
      // Only the first item's class is checked, since both items come from the same reply.
      const auto& first = *result.records->front();
      EXPECT_EQ(typeid(first), c.recordClass);
      EXPECT_EQ(result.records->front()->mid, "a");
      EXPECT_EQ(result.records->back()->mid, "b");
    }

    // Every request rejects a "status" other than 1 with the whole reply.
    const std::string rejected = R"({"status":0,"list":[{"id":"a"}],"msg":"m"})";
    // The same path is answered again with status 0. The rejection is checked by expectCode5
    // against the whole reply text, and neither records nor a record may reach the completion.
    portal.replyJSON(path(c), rejected);
    auto& refused = track<Result>();
    c.send(refused);
    finish(refused);
    expectCode5(refused, wholeReply(rejected));
    EXPECT_FALSE(refused.records);
    EXPECT_EQ(refused.record, nullptr);
  }
}

// Runs a table of reply bodies through a sample of list requests and checks which are accepted and
// how many records each yields.
TEST_F(ContentRequestsTest, ListRepliesAreCheckedForStatusAndAnArrayList) {
  struct Reply {
    const char* name;
    const char* body;
    int records;  // -1: rejected with the whole reply
  };
  // Status is accepted as the number or the text "1". Any other status, no status, a list that is
  // not an array, or a top-level array is rejected. An empty array is accepted with no records,
  // and non-object items are dropped, so [{"id":"1"},2,null] yields one record.
  const Reply replies[] = {
      {"status 1, two items", R"({"status":1,"list":[{"id":"1"},{"id":"2"}]})", 2},
      {"status text 1", R"({"status":"1","list":[{"id":"1"}]})", 1},
      {"empty list", R"({"status":1,"list":[]})", 0},
      {"non-objects in the list skipped", R"({"status":1,"list":[{"id":"1"},2,null]})", 1},
      {"status 0 with items", R"({"status":0,"list":[{"id":"1"}]})", -1},
      {"status text 0", R"({"status":"0","list":[]})", -1},
      {"status 2", R"({"status":2,"list":[]})", -1},
      {"no status", R"({"list":[]})", -1},
      {"list missing", R"({"status":1})", -1},
      {"list null", R"({"status":1,"list":null})", -1},
      {"list an object", R"({"status":1,"list":{"id":"1"}})", -1},
      {"list a text", R"({"status":1,"list":"none"})", -1},
      {"top level an array", R"([{"status":1}])", -1},
  };
  // The list requests share one routine: a few of them stand for all.
  const std::set<std::string> sample = {"newsList", "livePlayBill", "communityColumns"};
  for (const auto& c : cases()) {
    // Only the sampled cases run, each against every reply in the table.
    if (!sample.count(c.name)) continue;
    for (const auto& reply : replies) {
      SCOPED_TRACE(std::string(c.name) + ": " + reply.name);
      portal.replyJSON(path(c), reply.body);
      auto& result = track<Result>();
      c.send(result);
      finish(result);
      // A negative count marks a reply that must be rejected.
      if (reply.records < 0) {
        expectCode5(result, wholeReply(reply.body));
        EXPECT_FALSE(result.records);
      } else {
        EXPECT_EQ(result.error, nullptr);
        ASSERT_TRUE(result.records);
        EXPECT_EQ(result.records->size(), static_cast<std::size_t>(reply.records));
      }
    }
  }
}

// Runs every single-record request against replies whose "list" is an object, missing, null or of
// another type.
TEST_F(ContentRequestsTest, SingleRecordRepliesTakeAnObjectOrNothing) {
  struct Reply {
    const char* name;
    const char* body;
    bool accepted;
    std::optional<std::string> mid;
  };
  // A missing or null list is accepted, and the completion still gets a record, one without a mid.
  // An array, text or number as the list is rejected like status 0.
  const Reply replies[] = {
      {"an object", R"({"status":1,"list":{"id":"9"}})", true, "9"},
      {"status text 1", R"({"status":"1","list":{"id":"9"}})", true, "9"},
      {"list missing", R"({"status":1})", true, std::nullopt},
      {"list null", R"({"status":1,"list":null})", true, std::nullopt},
      {"list an array", R"({"status":1,"list":[{"id":"9"}]})", false, std::nullopt},
      {"list a text", R"({"status":1,"list":"9"})", false, std::nullopt},
      {"list a number", R"({"status":1,"list":9})", false, std::nullopt},
      {"status 0", R"({"status":0,"list":{"id":"9"}})", false, std::nullopt},
  };
  for (const auto& c : cases()) {
    // List requests are skipped here, since their replies follow the rules of the previous test.
    if (!c.single) continue;
    for (const auto& reply : replies) {
      SCOPED_TRACE(std::string(c.name) + ": " + reply.name);
      portal.replyJSON(path(c), reply.body);
      auto& result = track<Result>();
      c.send(result);
      finish(result);
      if (!reply.accepted) {
        expectCode5(result, wholeReply(reply.body));
        EXPECT_EQ(result.record, nullptr);
        continue;
      }
      EXPECT_EQ(result.error, nullptr);
      // Even an accepted reply without a list must yield a non-null record, so its mid is compared
      // with nullopt.
      ASSERT_NE(result.record, nullptr);
      const auto& record = *result.record;
      EXPECT_EQ(typeid(record), c.recordClass);
      EXPECT_EQ(result.record->mid, reply.mid);
    }
  }
}

// Sends requests with absent or unusual arguments and checks only the resulting query.
TEST_F(ContentRequestsTest, MissingArgumentsLeaveTheirKeysOut) {
  struct Case {
    const char* name;
    std::function<void(Result&)> send;
    std::string path;
    Query query;
  };
  FCHTTPClient& c = *client;
  const std::optional<std::string> none;
  // Without an id, the sub-columns request sends lmid 1, and a given id such as "0042" keeps its
  // leading zeros. Other absent arguments leave their keys out, so the playbill request sends only
  // id 3. An id containing &, =, space and # is encoded, so the server still reads one "id" key
  // with that exact text.
  const Case cases[] = {
      {"sub-columns without id ask for column 1",
       [&](Result& r) { FCHTTPClient_News::getSubLMsWithId_completion(c, none, records<RUVKModel>(r)); },
       "getsublmbyid.php",
       {{"lmid", "1"}}},
      {"sub-columns with an id send it unchanged",
       [&](Result& r) { FCHTTPClient_News::getSubLMsWithId_completion(c, "0042", records<RUVKModel>(r)); },
       "getsublmbyid.php",
       {{"lmid", "0042"}}},
      {"schedule without a day",
       [&](Result& r) {
         FCHTTPClient_Live::getLivePlayBillListWithChnID_date_completion(c, "3", none, records<VQPlayBillObj>(r));
       },
       "playbill.php",
       {{"id", "3"}}},
      {"news banner without id",
       [&](Result& r) { FCHTTPClient_News::newsBannderWithFid_completion(c, none, records<VQImageObj>(r)); },
       "xwimg.php",
       {}},
      {"picture set without id",
       [&](Result& r) { FCHTTPClient_Pic::picDetrailWithID_withcompletion(c, none, single<VQPicsObj>(r)); },
       "imgcent.php",
       {}},
      {"an id with reserved characters is encoded, not split",
       [&](Result& r) { FCHTTPClient_News::newsListWithID_completion(c, "1&lmid=2 #", records<VQNewsObj>(r)); },
       "xwlist.php",
       {{"id", "1&lmid=2 #"}}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    portal.clearRequests();
    // Only the request is checked here, so the reply's outcome does not matter for the picture-set
    // case.
    portal.replyJSON("/do/myapi/" + t.path, R"({"status":1,"list":[]})");
    auto& result = track<Result>();
    t.send(result);
    finish(result);
    ASSERT_EQ(portal.requestCount(), 1u);
    EXPECT_EQ(portal.lastRequest()->path, "/do/myapi/" + t.path);
    // Absent arguments must be missing from the query entirely, not sent as empty values.
    EXPECT_EQ(portal.lastRequest()->query, t.query);
  }
}

// Uses the live list request to show that errors from the transfer itself are passed on rather
// than turned into reply rejections.
TEST_F(ContentRequestsTest, TransferFailuresReachTheCompletionUnchanged) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    const char* domain;
    // The expected error code. 0 means any code is accepted.
    long code;
  };
  // Each setup makes the transfer fail: a reply served with the application/json content type, an
  // HTTP 500, or a body that is not JSON.
  const Case cases[] = {
      {"reply served as application/json",
       [&] { portal.replyJSON("/do/myapi/livelist.php", R"({"status":1,"list":[]})", "application/json"); }, nullptr,
       -1016},
      {"HTTP 500", [&] { portal.replyStatus("/do/myapi/livelist.php", 500); }, nullptr, -1011},
      {"not JSON", [&] { portal.replyJSON("/do/myapi/livelist.php", "<html>"); }, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    auto& result = track<Result>();
    FCHTTPClient_News::liveListWithCompletion(*client, records<VQLiveObj>(result));
    finish(result);
    ASSERT_NE(result.error, nullptr);
    // The error must not be in XBWebRequestErrorDomain; it reaches the completion as the transfer
    // produced it.
    EXPECT_NE(result.error->domain(), XBWebRequestErrorDomain) << result.error->description();
    // The body that is not JSON is listed with code 0, so for it only the domain is checked.
    if (c.code) {
      EXPECT_EQ(result.error->code(), c.code);
    }
    EXPECT_FALSE(result.records);
  }
}

TEST_F(ContentRequestsTest, VideoSegmentsLogsForEveryParsedReplyOnly) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool withCompletion;
    // How many times the counted log line must appear.
    std::size_t lines;
  };
  // A parsed reply logs once whether it is accepted, rejected or has no completion. A 404 is never
  // parsed and logs nothing.
  const Case cases[] = {
      {"accepted", [&] { portal.replyJSON("/do/myapi/vodlm.php", R"({"status":1,"list":[]})"); }, true, 1},
      {"rejected", [&] { portal.replyJSON("/do/myapi/vodlm.php", R"({"status":0})"); }, true, 1},
      {"no completion", [&] { portal.replyJSON("/do/myapi/vodlm.php", R"({"status":1,"list":[]})"); }, false, 1},
      {"transfer failure", [&] { portal.replyStatus("/do/myapi/vodlm.php", 404); }, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    portal.clearRequests();
    Log::beginCapture();
    auto& result = track<Result>();
    FCHTTPClient_News::videoSegmentsWithcompletion(
        *client, c.withCompletion ? records<RUVKModel>(result) : RUVKModelsCompletion<RUVKModel>());
    // Without a completion there is no Result to finish, so the test waits for the request and
    // then for the first captured log line instead.
    if (c.withCompletion) {
      finish(result);
    } else {
      ASSERT_TRUE(portal.waitForRequests("/do/myapi/vodlm.php"));
      ASSERT_TRUE(waitFor([] { return !Log::captured().empty(); }));
    }
    const auto lines = Log::endCapture();
    // Only lines equal to the expected text are counted, so other log output does not affect the
    // result.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "xinwen2"), static_cast<long>(c.lines));
  }
}

// Requests sent with a null completion still return a non-null value and still reach the portal.
TEST_F(ContentRequestsTest, RequestsWithoutCompletionAreStillSent) {
  portal.replyJSON("/do/myapi/index_top.php", R"({"status":1,"list":[]})");
  portal.replyJSON("/do/myapi/index_contingency.php", R"({"status":1,"list":{}})");
  EXPECT_NE(FCHTTPClient_VQHome::getBannderWithCompletion(*client, nullptr), nullptr);
  EXPECT_NE(FCHTTPClient_VQHome::gdckWithCompletion(*client, nullptr), nullptr);
  EXPECT_TRUE(portal.waitForRequests("/do/myapi/index_top.php"));
  EXPECT_TRUE(portal.waitForRequests("/do/myapi/index_contingency.php"));
  // The test ends only after waitUntilIdle succeeds, once both requests have been seen by the
  // portal.
  ASSERT_TRUE(waitUntilIdle());
}

}  // namespace
