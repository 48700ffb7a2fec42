// The list loader against the loopback portal: paging, the "status" flag,
// failures, refreshes that supersede earlier requests, a loader gone in
// flight, and replies of the wrong shape.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "net/HTTPOperationQueue.h"
#include "portal/FCHTTPClient.h"
#include "portal/Settings.h"
#include "portal/HDModel.h"
#include "portal/VQCommentModel.h"
#include "portal/VQNewsObj.h"
#include "support/HeapBytes.h"
#include "support/PortalTest.h"
#include "support/Watchdog.h"

namespace {

// A page of news items with the given ids.
std::string page(const std::vector<int>& ids, const std::string& status = "1") {
  // Each id becomes an element with "id" and a "title" of "news " plus the id, so the tests can
  // match held items against the ids they asked for.
  nlohmann::json list = nlohmann::json::array();
  for (int id : ids) list.push_back({{"id", id}, {"title", "news " + std::to_string(id)}});
  // The status is parsed as JSON text, so "1" becomes the number 1 and "\"1\"" the string "1"; for
  // example page({4, 5}, "0") gives a reply whose "status" is the number 0 and whose "list" holds
  // the items 4 and 5.
  return nlohmann::json{{"status", nlohmann::json::parse(status)}, {"list", list}}.dump();
}

// What the data-changed callback received.
struct Change {
  bool loadMore = false;
  std::optional<std::vector<std::string>> itemIds;  // nothing when no items came
  // Stays null when the callback reported no error.
  std::shared_ptr<NSError> error;
};

// Reads an item's id from either kind of item the loader can hold: the record's mid when a list
// callback made records, or the "id" field of a raw JSON element; any other item, or one without
// an id, reads as "?".
std::string idOf(const std::shared_ptr<NSObject>& item) {
  if (auto record = std::dynamic_pointer_cast<RUVKModel>(item)) return record->mid.value_or("?");
  if (auto raw = std::dynamic_pointer_cast<XBListJSONItem>(item)) {
    return JSON::stringValue(JSON::objectOrNil(raw->value(), "id")).value_or("?");
  }
  return "?";
}

// Keeps the list's order, so comparing against an expected vector also checks where each page was
// put.
std::vector<std::string> idsOf(const XBListItems& items) {
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(idOf(item));
  return ids;
}

// Each test gets a new loader, built by makeFetcher, that appends every data change to `changes`.
class XBListFetcherTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    fetcher = makeFetcher(changes);
  }
  void TearDown() override {
    // The loader is dropped before the base tear-down, so any request still in flight is ended
    // while the portal it talks to still exists.
    fetcher.reset();
    PortalTest::TearDown();
  }

  // A loader of "xwlist.php" as the news lists make it: records through the
  // generate-list callback; every change recorded.
  std::shared_ptr<XBListFetcher> makeFetcher(std::vector<Change>& log, bool records = true) {
    auto f = std::make_shared<XBListFetcher>();
    f->setRequestURL(NSURL::URLWithString(Settings::apiBaseURL() + "/xwlist.php"));
    if (records) {
      // The reply's "list" becomes news records; when modelsWithDics gives nothing, the block
      // returns no items.
      f->setGenerateListBlock(
          [](const std::shared_ptr<XBListFetcher>&, const nlohmann::json& reply) -> std::optional<XBListItems> {
            auto models = VQNewsObj::modelsWithDics(JSON::objectOrNil(reply, "list"));
            if (!models) return std::nullopt;
            return XBListItems(models->begin(), models->end());
          });
    }
    // The log is captured by reference, so the vector passed in must outlive the loader and any
    // reply still on its way.
    f->setDataChangedBlock([&log](const std::shared_ptr<XBListFetcher>&, bool loadMore,
                                  const std::optional<XBListItems>& items, const std::shared_ptr<NSError>& error) {
      Change change;
      change.loadMore = loadMore;
      // itemIds stays empty when the callback got no items, which lets the tests tell a failed
      // page from a page of zero items.
      if (items) change.itemIds = idsOf(*items);
      change.error = error;
      log.push_back(change);
    });
    return f;
  }

  // The first page ("id" "0") and the next page after the last item held.
  void refresh() {
    // "id" "0" asks for the first page.
    fetcher->setRequestParameters({{"lmid", "7"}, {"id", "0"}});
    fetcher->refreshList();
  }
  bool loadMore() {
    // The next page is keyed by the id of the last item held, so the list must not be empty here:
    // back() on an empty list is undefined.
    fetcher->setRequestParameters({{"lmid", "7"}, {"id", idOf(fetcher->list().back())}});
    // Returns whether a request was actually sent.
    return fetcher->loadMore();
  }
  bool waitForChanges(std::size_t count) {
    // True once at least `count` changes have arrived; false if the wait times out first.
    return waitFor([&] { return changes.size() >= count; });
  }

  const std::string path = apiPath("xwlist.php");
  std::vector<Change> changes;
  std::shared_ptr<XBListFetcher> fetcher;
};

TEST_F(XBListFetcherTest, StartsEmptyWithPageSizeTwentyAndItsOwnClient) {
  EXPECT_TRUE(fetcher->list().empty());
  EXPECT_FALSE(fetcher->hasMore());
  EXPECT_EQ(fetcher->pageSize(), 20);
  EXPECT_FALSE(fetcher->responseDate());
  auto client = std::dynamic_pointer_cast<FCHTTPClient>(fetcher->webRequest());
  ASSERT_TRUE(client);
  // The loader's client is its own and not the shared one.
  EXPECT_NE(client, FCHTTPClient::sharedClient());
  EXPECT_EQ(client, fetcher->webRequest()) << "made once";
  // A second loader made here gets a client of its own.
  EXPECT_NE(client, makeFetcher(changes)->webRequest()) << "one client per loader";
}

TEST_F(XBListFetcherTest, RefreshReplacesAndLoadMoreAppends) {
  portal.replyJSON(path, page({1, 2, 3}));
  refresh();
  ASSERT_TRUE(waitForChanges(1));
  EXPECT_FALSE(changes[0].loadMore);
  EXPECT_EQ(changes[0].itemIds, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_FALSE(changes[0].error);
  EXPECT_TRUE(fetcher->hasMore());
  auto first = portal.lastRequest(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->method, "GET");
  // Only the parameters set by refresh() are sent.
  EXPECT_EQ(first->query, (std::map<std::string, std::string>{{"id", "0"}, {"lmid", "7"}}))
      << "the parameters as given: no page size, no version";

  // Status "0" marks this page as the last one.
  portal.replyJSON(path, page({4, 5}, "0"));
  ASSERT_TRUE(loadMore());
  ASSERT_TRUE(waitForChanges(2));
  EXPECT_TRUE(changes[1].loadMore);
  EXPECT_EQ(changes[1].itemIds, (std::vector<std::string>{"4", "5"})) << "the callback gets the page only";
  EXPECT_EQ(idsOf(fetcher->list()), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  // The load-more asked for the page after item 3, the last item of the first page.
  EXPECT_EQ(portal.lastRequest(path)->query.at("id"), "3");
  EXPECT_FALSE(fetcher->hasMore());
  EXPECT_TRUE(fetcher->shouldShowNoMoreStatus());

  // The list's address is kept to show that a refresh refills the same container rather than
  // swapping in a new one.
  XBListItems* heldList = &fetcher->list();
  portal.replyJSON(path, page({9}));
  refresh();
  ASSERT_TRUE(waitForChanges(3));
  EXPECT_EQ(idsOf(fetcher->list()), (std::vector<std::string>{"9"}));
  EXPECT_EQ(&fetcher->list(), heldList) << "the same list, emptied and refilled";
  // Each reply gives exactly one callback.
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(XBListFetcherTest, LoadMoreWithoutMorePagesSendsNothing) {
  portal.replyJSON(path, page({1}, "0"));
  refresh();
  ASSERT_TRUE(waitForChanges(1));
  // Earlier requests are cleared, so the count below covers only what loadMore sends.
  portal.clearRequests();
  // With hasMore false, loadMore sends nothing and returns false.
  EXPECT_FALSE(loadMore());
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(), 0u);
  EXPECT_EQ(changes.size(), 1u);

  // A new loader is called directly because the helper's list().back() would be invalid on its
  // empty list.
  auto fresh = makeFetcher(changes);
  EXPECT_FALSE(fresh->loadMore()) << "a new loader has no next page";
}

TEST_F(XBListFetcherTest, StatusIsReadAsABoolean) {
  struct Case {
    const char* name;
    const char* status;  // JSON of the "status" value; nullptr: key missing
    bool hasMore;
  };
  // Non-zero numbers, true, and texts such as "1", "true", "Yes" or "  +007" read as more pages;
  // zero, "0", "000", "no", false, null and a missing key read as the last page.
  const Case cases[] = {
      {"number 1", "1", true},
      {"number 0", "0", false},
      {"number 2", "2", true},
      {"negative", "-1", true},
      {"fraction", "0.5", true},
      {"text 1", "\"1\"", true},
      {"text 0", "\"0\"", false},
      {"text true", "\"true\"", true},
      {"text yes", "\"Yes\"", true},
      {"text no", "\"no\"", false},
      {"spaces, sign and zeros", "\"  +007\"", true},
      {"text of zeros", "\"000\"", false},
      {"JSON true", "true", true},
      {"JSON false", "false", false},
      {"null", "null", false},
      {"missing", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One item keeps the list non-empty; "status" is added only when the case gives one.
    nlohmann::json reply = {{"list", nlohmann::json::array({{{"id", 1}}})}};
    if (c.status) reply["status"] = nlohmann::json::parse(c.status);
    portal.replyJSON(path, reply.dump());
    // Changes are counted across cases, so each case waits for one more than it found.
    const std::size_t before = changes.size();
    refresh();
    ASSERT_TRUE(waitForChanges(before + 1));
    EXPECT_EQ(fetcher->hasMore(), c.hasMore);
    EXPECT_FALSE(changes.back().error);
  }
}

TEST_F(XBListFetcherTest, FailedFirstPageLeavesAnEmptyListAndTheError) {
  portal.replyStatus(path, 500);
  refresh();
  ASSERT_TRUE(waitForChanges(1));
  EXPECT_FALSE(changes[0].loadMore);
  EXPECT_FALSE(changes[0].itemIds);
  ASSERT_TRUE(changes[0].error);
  EXPECT_EQ(fetcher->lastError(), changes[0].error);
  EXPECT_TRUE(fetcher->list().empty());
  EXPECT_FALSE(fetcher->hasMore());
  // A reply time is recorded even for a failed request.
  EXPECT_TRUE(fetcher->responseDate());
  EXPECT_TRUE(fetcher->shouldShowErrorStatus());
  // The error status takes the place of the empty status while an error is held.
  EXPECT_FALSE(fetcher->shouldShowEmptyStatus());

  // The next good reply clears the error.
  portal.replyJSON(path, page({}, "0"));
  // The empty last page below clears lastError, so the empty status shows in place of the error
  // status.
  refresh();
  ASSERT_TRUE(waitForChanges(2));
  EXPECT_FALSE(fetcher->lastError());
  EXPECT_TRUE(fetcher->shouldShowEmptyStatus());
  EXPECT_FALSE(fetcher->shouldShowErrorStatus());
}

TEST_F(XBListFetcherTest, FailedLoadMoreKeepsTheItemsAndStopsPaging) {
  portal.replyJSON(path, page({1, 2}));
  refresh();
  ASSERT_TRUE(waitForChanges(1));
  // A body that is not JSON fails the load-more.
  portal.replyJSON(path, "not json at all");
  ASSERT_TRUE(loadMore());
  ASSERT_TRUE(waitForChanges(2));
  EXPECT_TRUE(changes[1].loadMore);
  EXPECT_TRUE(changes[1].error);
  EXPECT_EQ(idsOf(fetcher->list()), (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(fetcher->hasMore());
  // With items held, a failed page shows as no more pages rather than as an error.
  EXPECT_FALSE(fetcher->shouldShowErrorStatus()) << "items are held";
  EXPECT_TRUE(fetcher->shouldShowNoMoreStatus());
  // Paging has stopped, so no further request is sent.
  EXPECT_FALSE(loadMore());
}

TEST_F(XBListFetcherTest, RefreshDuringLoadMoreGivesOneCallbackAndTheNewList) {
  portal.replyJSON(path, page({1, 2}));
  refresh();
  ASSERT_TRUE(waitForChanges(1));

  // Requests to this path wait at the portal until release().
  portal.hold(path);
  portal.replyJSON(path, page({7, 8}));
  ASSERT_TRUE(loadMore());
  // Two requests: the first refresh and the held load-more.
  ASSERT_TRUE(portal.waitForRequests(path, 2));
  refresh();  // cancels the load-more in flight
  // The third request is the new refresh.
  ASSERT_TRUE(portal.waitForRequests(path, 3));
  portal.release(path);
  ASSERT_TRUE(waitForChanges(2));
  ASSERT_TRUE(waitUntilIdle());
  // Only the refresh reports; the superseded load-more is silent.
  ASSERT_EQ(changes.size(), 2u) << "the superseded load-more calls nothing";
  EXPECT_FALSE(changes[1].loadMore);
  EXPECT_FALSE(changes[1].error) << "no cancellation error reaches the screen";
  EXPECT_EQ(idsOf(fetcher->list()), (std::vector<std::string>{"7", "8"}));
  EXPECT_TRUE(fetcher->hasMore());
}

TEST_F(XBListFetcherTest, RefreshDuringRefreshAppliesOnlyTheLastOne) {
  portal.hold(path);
  portal.replyJSON(path, page({1}));
  refresh();
  ASSERT_TRUE(portal.waitForRequests(path, 1));
  refresh();
  ASSERT_TRUE(portal.waitForRequests(path, 2));
  portal.release(path);
  ASSERT_TRUE(waitForChanges(1));
  ASSERT_TRUE(waitUntilIdle());
  // The first refresh is superseded, so its reply never reaches the loader.
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(idsOf(fetcher->list()), (std::vector<std::string>{"1"}));
}

TEST_F(XBListFetcherTest, LoadMoresOverlapAndApplyInDeliveryOrder) {
  portal.replyJSON(path, page({1}));
  refresh();
  ASSERT_TRUE(waitForChanges(1));
  portal.replyJSON(path, page({2}));
  ASSERT_TRUE(loadMore());
  // Both load-mores are sent with id "1" because the list has not changed yet; each gets page {2},
  // so 2 is appended twice, giving 1, 2, 2.
  ASSERT_TRUE(loadMore()) << "a load-more cancels nothing";
  ASSERT_TRUE(waitForChanges(3));
  EXPECT_TRUE(changes[1].loadMore);
  EXPECT_TRUE(changes[2].loadMore);
  EXPECT_EQ(idsOf(fetcher->list()), (std::vector<std::string>{"1", "2", "2"}));
}

TEST_F(XBListFetcherTest, LoaderGoneInFlightCallsNothingAndCancelsItsRequests) {
  portal.hold(path);
  portal.replyJSON(path, page({1}));
  bool called = false;
  auto loader = std::make_shared<XBListFetcher>();
  loader->setRequestURL(NSURL::URLWithString(Settings::apiBaseURL() + "/xwlist.php"));
  loader->setDataChangedBlock([&called](auto&&...) { called = true; });
  loader->refreshList();
  // The client is taken before the loader goes, so its queue can still be checked afterwards.
  auto client = std::dynamic_pointer_cast<FCHTTPClient>(loader->webRequest());
  ASSERT_TRUE(portal.waitForRequests(path, 1));
  std::weak_ptr<XBListFetcher> weak = loader;
  loader.reset();
  // Nothing else holds the loader; the request in flight does not keep it alive.
  EXPECT_TRUE(weak.expired());
  // Dropping the loader empties its client's queue.
  ASSERT_TRUE(waitFor([&] { return client->operationQueue()->operationCount() == 0; })) << "the request was cancelled";
  portal.release(path);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_FALSE(called);
}

// A reply that is not an object always fails. A "list" that is not an array
// fails only a loader that takes the list as it is; a screen's list callback
// reads it as no items, so the page succeeds and the rows held before go.
TEST_F(XBListFetcherTest, RepliesOfTheWrongShape) {
  struct Case {
    const char* name;
    const char* body;
    bool failedWithRecords;
    bool failedRaw;
    std::vector<std::string> ids;
  };
  // The two flags give the outcome with records and with the raw list; ids are what the loader
  // holds afterwards.
  const Case cases[] = {
      {"top level is an array", R"([{"id":1}])", true, true, {}},
      {"top level is a number", "5", true, true, {}},
      {"list is a text", R"({"status":1,"list":"abc"})", false, true, {}},
      {"list is an object", R"({"status":1,"list":{"id":1}})", false, true, {}},
      {"list is null", R"({"status":1,"list":null})", false, false, {}},
      {"list is missing", R"({"status":1})", false, false, {}},
      {"list is an array", R"({"status":1,"list":[{"id":4}]})", false, false, {"4"}},
  };
  for (bool records : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (records ? " (records)" : " (raw list)"));
      std::vector<Change> log;
      auto loader = makeFetcher(log, records);
      // A good first page of two items shows whether the second reply clears them.
      portal.replyJSON(path, page({1, 2}));
      loader->refreshList();
      ASSERT_TRUE(waitFor([&] { return log.size() == 1; }));
      ASSERT_EQ(loader->list().size(), 2u);
      portal.replyJSON(path, c.body);
      loader->refreshList();
      ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
      const Change& change = log[1];
      // The expected outcome depends on whether this loader makes records or keeps the raw list.
      if (records ? c.failedWithRecords : c.failedRaw) {
        ASSERT_TRUE(change.error);
        EXPECT_EQ(change.error->domain(), XBWebRequestErrorDomain);
        EXPECT_EQ(change.error->code(), 5);
        // rfind from position 0 equals 0 only when the description starts with this prefix.
        EXPECT_EQ(change.error->localizedDescription().rfind("Response Param Error[", 0), 0u);
        EXPECT_FALSE(change.itemIds);
        EXPECT_FALSE(loader->hasMore());
        // A failed reply is still kept in responses().
        EXPECT_TRUE(loader->responses()) << "the reply is kept as received";
      } else {
        EXPECT_FALSE(change.error);
        EXPECT_TRUE(loader->hasMore());
      }
      // Success or failure, the items of the first page are gone.
      EXPECT_EQ(idsOf(loader->list()), c.ids) << "the rows of the earlier page are gone either way";
    }
  }
}

TEST_F(XBListFetcherTest, WithoutAGenerateCallbackTheListElementsAreTheItems) {
  std::vector<Change> log;
  auto loader = makeFetcher(log, false);
  // The elements include a number and a null, and each one becomes an item as it stands.
  portal.replyJSON(path, R"({"status":0,"list":[{"id":"a1","x":[1,2]}, 3, null]})");
  loader->refreshList();
  ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
  ASSERT_EQ(loader->list().size(), 3u);
  auto first = std::dynamic_pointer_cast<XBListJSONItem>(loader->list()[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->value().at("x"), nlohmann::json::array({1, 2}));
  // The second element, the number 3, is kept as its JSON value.
  EXPECT_EQ(std::dynamic_pointer_cast<XBListJSONItem>(loader->list()[1])->value(), 3);
  ASSERT_TRUE(loader->responses());
  EXPECT_EQ(loader->responses()->at("status"), 0);
}

TEST_F(XBListFetcherTest, CallbackMayDropTheLoader) {
  portal.replyJSON(path, page({1}));
  std::shared_ptr<XBListFetcher> owner = makeFetcher(changes);
  // The callback resets the only owner and then reads the loader through its argument, which must
  // keep the loader alive for the whole call.
  owner->setDataChangedBlock([&owner](const std::shared_ptr<XBListFetcher>& f, bool, const auto&, const auto&) {
    owner.reset();  // the screen goes away from inside its callback
    EXPECT_EQ(f->list().size(), 1u);
  });
  owner->refreshList();
  // The owner is null only once the callback has run.
  ASSERT_TRUE(waitFor([&] { return !owner; }));
}

}  // namespace

// A page's reply, however large, becomes at most a few times its size in
// memory, from the request to the items held and after: the records of the
// news and community lists keep their picture addresses as texts, the items
// of a loader without a list callback share their reply, and a reply whose
// parsed value would outgrow four times its text (past a floor of 16 MB) is
// refused as malformed.
TEST_F(XBListFetcherTest, AReplyBecomesAFewTimesItsSizeInMemory) {
  // A "list" of `count` elements, each made by `element` from its number.
  auto reply = [](std::size_t count, const std::function<std::string(std::size_t)>& element) {
    // For example, two elements of "{}" give {"status":1,"list":[{},{}]}.
    std::string text = R"({"status":1,"list":[)";
    for (std::size_t i = 0; i < count; ++i) {
      if (i) text += ',';
      text += element(i);
    }
    return text + "]}";
  };
  // Each record has an id, a title and a "picurl" array of `pictures` addresses, so the reply's
  // size grows with the picture count.
  auto picturesRecord = [](std::size_t pictures) {
    return [pictures](std::size_t i) {
      std::string text = R"({"id":")" + std::to_string(i) + R"(","title":"兰维新闻","picurl":[)";
      for (std::size_t k = 0; k < pictures; ++k) {
        if (k) text += ',';
        text += "\"http://127.0.0.1:1/pic/" + std::to_string(100000 + k) + ".jpg\"";
      }
      return text + "]}";
    };
  };
  // A comment record whose id, user name and content vary only by its number.
  auto comment = [](std::size_t i) {
    return R"({"id":")" + std::to_string(100000 + i) +
           R"(","content":"江滨的秋色真美，周末一定去看看。","username":"lanvey)" + std::to_string(i) +
           R"(","posttime":"2026-12-14 08:00:00"})";
  };
  using Generate = XBListFetcher::GenerateListBlock;
  // items equal to 0 means the reply is refused; peakTimes and heldTimes multiply the reply's size
  // to give the allowed growth at the peak and what the loader holds afterwards.
  struct Case {
    const char* name;
    std::string text;
    Generate generate;  // none: the elements are the items
    std::size_t items;  // 0: refused
    std::size_t peakTimes, heldTimes;
  };
  const Case cases[] = {
      {"news records of 2,000 pictures each", reply(20, picturesRecord(2000)),
       XBListFetcher_Records::generateListOfRecords<VQNewsObj>(), 20, 8, 7},
      {"community posts of 2,000 pictures each", reply(20, picturesRecord(2000)),
       XBListFetcher_Records::generateListOfRecords<HDModel>(), 20, 8, 7},
      {"10,000 comments", reply(10000, comment), XBListFetcher_Records::generateListOfRecords<VQCommentModel>(), 10000,
       10, 8},
      {"10,000 elements as they are", reply(10000, comment), nullptr, 10000, 8, 6},
      {"a third of a million empty records", reply(340000, [](std::size_t) { return std::string("{}"); }),
       XBListFetcher_Records::generateListOfRecords<VQNewsObj>(), 0, 24, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON(path, c.text);
    std::size_t calls = 0;
    auto loader = std::make_shared<XBListFetcher>();
    loader->setRequestURL(NSURL::URLWithString(Settings::apiBaseURL() + "/xwlist.php"));
    loader->setGenerateListBlock(c.generate);
    loader->setDataChangedBlock([&calls](const std::shared_ptr<XBListFetcher>&, bool, const std::optional<XBListItems>&,
                                         const std::shared_ptr<NSError>&) { ++calls; });
    // The client is made, and pending work allowed to settle, before measuring, so that making it
    // is not counted in the peak.
    loader->webRequest();
    ASSERT_TRUE(waitUntilIdle());
    std::size_t peak = 0;
    {
      // Only heap growth inside this scope counts towards the peak.
      PeakHeapBytes measure;
      loader->refreshList();
      ASSERT_TRUE(waitFor([&] { return calls > 0; }, kWatchdogSeconds));
      peak = measure.growth();
    }
    EXPECT_EQ(loader->list().size(), c.items);
    EXPECT_EQ(bool(loader->lastError()), c.items == 0);
    // What the loader holds: what goes with it.
    const std::size_t with = heapBytesInUse();
    loader.reset();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitForWorkerReleases());
    // min keeps the subtraction from wrapping if the heap grew meanwhile.
    const std::size_t held = with - std::min(with, heapBytesInUse());
    // The bound is the multiple plus 1 MiB of slack; for example, a 1,000,000-byte reply with
    // heldTimes 7 allows just under 8,048,576 bytes.
    EXPECT_LT(held, c.heldTimes * c.text.size() + (1 << 20)) << held << " bytes held for a reply of " << c.text.size();
    // The peak is checked only where peak measuring is available.
    if (PeakHeapBytes::measures()) {
      EXPECT_LT(peak, c.peakTimes * c.text.size() + (2 << 20))
          << peak << " bytes at the peak for a reply of " << c.text.size();
    }
    // The ratios are printed for every case, whether or not it passed.
    std::printf("[ measured ] %s: %zu bytes, peak %.1f, held %.1f times the reply\n", c.name, c.text.size(),
                double(peak) / c.text.size(), double(held) / c.text.size());
  }
}
