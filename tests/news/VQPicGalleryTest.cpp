#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NewsScreenTest.h"
#include "support/HeapBytes.h"
#include "foundation/NSURL.h"
#include "framework/UIViewController+PhotoBrowser.h"
#include "framework/VQTitleBaseView.h"
#include "framework/XBListFetcher.h"
#include "net/HTTPRequest.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "kits/PhotoBrowser.h"
#include "kits/PullToRefresh.h"
#include "news/VQPagePicViewController.h"
#include "news/VQPicCell.h"
#include "news/VQPicListViewController.h"
#include "portal/RUVKModel.h"
#include "portal/VQPicListObj.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"

namespace {

using GalleryQuery = std::map<std::string, std::string>;

// A page of picture sets "id" first..first+count-1; "status" 1 says more follow.
std::string gallerySetsReply(int first, int count, int status = 1) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = first; i < first + count; ++i) {
    list.push_back({{"id", std::to_string(i)},
                    {"description", "影像" + std::to_string(i)},
                    {"hits", "9"},
                    {"comments", "2"},
                    {"digg_num", "5"},
                    {"picurl", "http://127.0.0.1:1/cover.png"}});
  }
  return nlohmann::json{{"status", status}, {"list", list}}.dump();
}

class VQPicGalleryTest : public NewsScreenTest {
 protected:
  // A picture list of channel "81" pushed on the root navigation controller,
  // after its first reply.
  std::shared_ptr<VQPicListViewController> openPicList() {
    const std::size_t before = portal.requestCount(apiPath("imglist.php"));
    auto channel = std::make_shared<RUVKModel>();
    channel->mid = "81";
    channel->name = "城市印象";
    auto list = std::make_shared<VQPicListViewController>();
    list->setModel(channel);
    navigation()->pushViewController_animated(list, false);
    driver.runUntilIdle();
    EXPECT_TRUE(portal.waitForRequests(apiPath("imglist.php"), before + 1));
    EXPECT_TRUE(waitFor([&] { return list->listFetcher()->responseDate().has_value(); }));
    driver.runUntilIdle();
    return list;
  }
  void tapSet(const std::shared_ptr<VQPicListViewController>& list, long row) {
    list->tableView()->userSelectRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    driver.runUntilIdle();
  }
  // Waits for the set request to have had its reply (taking at most
  // `seconds` of real time to arrive and be read).
  void waitForSet(const std::shared_ptr<VQPicListViewController>& list, std::size_t requests, double seconds = 10) {
    EXPECT_TRUE(portal.waitForRequests(apiPath("imgcent.php"), requests));
    EXPECT_TRUE(waitFor([&] { return !list->isOpeningSet(); }, seconds));
    driver.runUntilIdle();
  }
  std::size_t browsersPushed() const {
    std::size_t count = 0;
    for (const auto& name : stackClasses()) count += name == "PhotoBrowser";
    return count;
  }
};

TEST_F(VQPicGalleryTest, ChannelsBecomeTabsOfPictureListsUnderItsTitle) {
  portal.replyJSON(apiPath("imglm.php"),
                   R"({"status":1,"list":[{"id":"81","name":"城市印象"},{"id":"82","name":"风光"}]})");
  portal.replyJSON(apiPath("imglist.php"), gallerySetsReply(1, 2, 0));
  auto gallery = std::dynamic_pointer_cast<VQPagePicViewController>(openScreen("VQPagePicViewController", {}));
  ASSERT_TRUE(gallery);
  // The channels' reply makes the first page, whose list asks for its sets.
  ASSERT_TRUE(waitFor([&] { return portal.requestCount(apiPath("imglist.php")) > 0; }));
  driver.runUntilIdle();
  EXPECT_TRUE(portal.lastRequest(apiPath("imglm.php"))->queryString.empty());
  auto title = std::dynamic_pointer_cast<VQTitleBaseView>(gallery->navigationItem()->titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->sLabel()->text(), "图览");

  const auto& items = gallery->segment()->segItems();
  ASSERT_EQ(items.size(), 2u);
  const double firstSlot = TextMeasure::sizeOfText("城市印象", UIFont::systemFontOfSize(14)).width + 20;
  EXPECT_EQ(items[0]->frame().size.height, 40);
  EXPECT_DOUBLE_EQ(items[1]->frame().origin.x,
                   firstSlot + (TextMeasure::sizeOfText("风光", UIFont::systemFontOfSize(14)).width + 20 -
                                items[1]->frame().size.width) /
                                   2);

  auto list = std::dynamic_pointer_cast<VQPicListViewController>(gallery->pageViewController()->visibleController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->model()->mid, "81");
  EXPECT_EQ(portal.lastRequest(apiPath("imglist.php"))->query, (GalleryQuery{{"lmid", "81"}, {"id", "0"}}));

  ASSERT_TRUE(driver.tapText("风光"));
  driver.runUntilIdle();
  ASSERT_TRUE(portal.waitForRequests(apiPath("imglist.php"), 2));
  EXPECT_EQ(portal.lastRequest(apiPath("imglist.php"))->query.at("lmid"), "82");
}

TEST_F(VQPicGalleryTest, AFailedChannelRequestLeavesNoTabsSilently) {
  for (const bool transport : {true, false}) {
    SCOPED_TRACE(transport);
    if (transport) {
      portal.replyStatus(apiPath("imglm.php"), 500);
    } else {
      portal.replyJSON(apiPath("imglm.php"), R"({"status":0,"list":[{"id":"81","name":"城市印象"}]})");
    }
    const std::size_t before = portal.requestCount(apiPath("imglm.php"));
    auto gallery = std::dynamic_pointer_cast<VQPagePicViewController>(openScreen("VQPagePicViewController", {}));
    ASSERT_TRUE(gallery);
    ASSERT_TRUE(portal.waitForRequests(apiPath("imglm.php"), before + 1));
    ASSERT_TRUE(waitUntilIdle());
    driver.advance(5);
    EXPECT_TRUE(gallery->segment()->segItems().empty());
    EXPECT_EQ(gallery->pageViewController()->totalPages(), 0u);
    EXPECT_EQ(portal.requestCount(apiPath("imglm.php")), before + 1);
    EXPECT_EQ(portal.requestCount(apiPath("imglist.php")), 0u);
    EXPECT_FALSE(driver.visibleAlert());
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

TEST_F(VQPicGalleryTest, RowsAre16By9PlusTheTextBandAndPageByTheLastSet) {
  portal.replyJSON(apiPath("imglist.php"), gallerySetsReply(11, 3));
  auto list = openPicList();
  ASSERT_TRUE(list);
  EXPECT_EQ(portal.lastRequest(apiPath("imglist.php"))->query, (GalleryQuery{{"lmid", "81"}, {"id", "0"}}));
  EXPECT_EQ(list->picRowHeight(), 180);
  auto table = list->tableView();
  ASSERT_EQ(table->numberOfRowsInSection(0), 3);
  EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0)), CGRectMake(0, 210, 320, 210));

  // Separators run the whole width, on the table and on every row shown.
  EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleSingleLine);
  EXPECT_EQ(table->separatorInset(), UIEdgeInsetsZero);
  auto cell =
      std::dynamic_pointer_cast<VQPicCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->separatorInset(), UIEdgeInsetsZero);
  EXPECT_EQ(cell->nameLabel()->text(), "影像11");
  EXPECT_EQ(cell->imgv()->frame(), CGRectMake(2, 2, 316, 178));
  EXPECT_EQ(cell->nameLabel()->frame().origin.y, 185);

  portal.replyJSON(apiPath("imglist.php"), gallerySetsReply(14, 2, 0));
  PullToRefresh::triggerInfiniteScrolling(*table);
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() == 5; }));
  driver.runUntilIdle();
  EXPECT_EQ(portal.lastRequest(apiPath("imglist.php"))->query, (GalleryQuery{{"lmid", "81"}, {"id", "13"}}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 5);
}

TEST_F(VQPicGalleryTest, ATapOpensTheSetsPhotosInTheBrowserOnTheFirst) {
  portal.replyJSON(apiPath("imglist.php"), gallerySetsReply(11, 2));
  portal.replyJSON(apiPath("imgcent.php"), R"({"status":1,"list":{"id":"12","title":"兰维影像","description":"江滨秋色",
      "photourl":["http://127.0.0.1:1/p1.png","http://127.0.0.1:1/p2.png","http://127.0.0.1:1/p3.png"]}})");
  auto list = openPicList();
  ASSERT_TRUE(list);
  tapSet(list, 1);
  waitForSet(list, 1);
  EXPECT_EQ(portal.lastRequest(apiPath("imgcent.php"))->query, (GalleryQuery{{"id", "12"}}));
  auto browser = std::dynamic_pointer_cast<PhotoBrowser>(topController());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->currentIndex(), 0u);
  EXPECT_EQ(browser->numberOfPhotos(), 3u);
  EXPECT_FALSE(browser->displayNavArrows);
  EXPECT_TRUE(browser->displayActionButton);
  auto photos = UIViewController_PhotoBrowser::photosForBrowser(*list);
  ASSERT_TRUE(photos);
  ASSERT_EQ(photos->size(), 3u);
  EXPECT_EQ((*photos)[2]->photoURL()->absoluteString(), "http://127.0.0.1:1/p3.png");
  ASSERT_TRUE((*photos)[0]->caption);
  EXPECT_EQ(*(*photos)[0]->caption, "江滨秋色");
  EXPECT_EQ(browser->captionText(), "江滨秋色");
}

// A long description shown under many photos is held once, not once a
// photo, and a photo holds little more than its address: what a set becomes
// in memory stays within a stated number of times the reply, at any moment
// from the tap to the browser showing, and after. The screens themselves
// take a few megabytes; a reply whose parsed value would outgrow four times
// its text (past a floor of 16 MB) is refused as malformed.
// Each case in a fresh fixture: the heavy ones run apart, side by side.
class VQPicGalleryHeldOnceTest : public VQPicGalleryTest,
                                 public ::testing::WithParamInterface<std::size_t> {};
constexpr std::size_t kVQPicGalleryHeldOnceCases = 4;

TEST_P(VQPicGalleryHeldOnceTest, ALongDescriptionUnderManyPhotosIsHeldOnce) {
  struct Case {
    const char* name;
    std::size_t description, photos;
    std::string address;               // each photo's address, its number appended
    std::size_t heldTimes, peakTimes;  // bounds, in replies
    bool opens;
  };
  const Case cases[] = {
      // A copy a photo would be two gigabytes.
      {"a megabyte under 2,000 photos", 1 << 20, 2000, "http://p/", 4, 10, true},
      // Half the largest reply the HTTP layer takes in (the ceiling itself is
      // held to the byte by the HTTP layer's own tests; a reply at it takes
      // minutes to read in a sanitized build on a loaded machine). At the
      // peak it is held several times at once: by the loopback portal
      // sending it (in this process), as the body received, in the parser's
      // text buffer, parsed, and as the set's description and caption (about
      // 8 times in all).
      {"a reply of half the largest taken in", kHTTPMaximumPortalReplyBytes / 2, 2000, "http://p/", 4, 10, true},
      // The photos keep their addresses packed in one block until they
      // show: a few bytes a photo beside the address (16 of reply); the
      // parsed reply takes about three times the reply at the peak.
      {"200,000 short addresses", 100, 200000, "http://p/", 3, 7, true},
      // Three bytes of reply a photo: parsed, over thirty times the reply;
      // refused as the parse reaches its bound.
      {"a million empty addresses", 0, 1000000, "", 1, 9, false},
  };
  ASSERT_EQ(std::size(cases), kVQPicGalleryHeldOnceCases) << "each case runs as a test of its own";
  const auto& c = cases[GetParam()];
  SCOPED_TRACE(c.name);
  std::string reply = R"({"status":1,"list":{"id":"12","title":"兰维影像","description":")" +
                      std::string(c.description, 'd') + R"(","photourl":[)";
  reply.reserve(reply.size() + c.photos * (c.address.size() + 10) + 8);
  for (std::size_t i = 0; i < c.photos; ++i) {
    if (i) reply += ',';
    reply += '"' + c.address + (c.address.empty() ? "" : std::to_string(i)) + '"';
  }
  reply += "]}}";
  ASSERT_LT(reply.size(), kHTTPMaximumPortalReplyBytes);
  portal.replyJSON(apiPath("imglist.php"), gallerySetsReply(11, 2));
  portal.replyJSON(apiPath("imgcent.php"), reply);
  auto list = openPicList();
  ASSERT_TRUE(list);
  ASSERT_TRUE(waitUntilIdle());
  const std::size_t before = heapBytesInUse();
  const std::size_t asked = portal.requestCount(apiPath("imgcent.php"));
  std::size_t peak = 0;
  {
    PeakHeapBytes measure;
    tapSet(list, 1);
    // Reading 16 MB takes seconds in a sanitized build, and a minute or more
    // on a loaded machine: the watchdog lies far beyond, within the time a
    // test may take in all.
    waitForSet(list, asked + 1, 240);
    peak = measure.growth();
  }
  auto browser = std::dynamic_pointer_cast<PhotoBrowser>(topController());
  ASSERT_EQ(bool(browser), c.opens);
  if (browser) {
    EXPECT_EQ(browser->numberOfPhotos(), c.photos);
    EXPECT_EQ(browser->captionText().size(), c.description);
  }
  // Read once: other threads (the loopback portal's among them) allocate and free meanwhile.
  const std::size_t after = heapBytesInUse();
  const std::size_t held = after - std::min(before, after);
  EXPECT_LT(held, c.heldTimes * reply.size() + (8 << 20)) << held << " bytes held for a reply of " << reply.size();
  if (PeakHeapBytes::measures()) {
    EXPECT_LT(peak, c.peakTimes * reply.size() + (16 << 20))
        << peak << " bytes at the peak for a reply of " << reply.size();
  }
  std::printf("[ measured ] %s: peak %.1f, held %.1f times the reply\n", c.name, double(peak) / reply.size(),
              double(held) / reply.size());
  browser.reset();
  list.reset();
  navigation()->popToRootViewControllerAnimated(false);
  driver.runUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(EachCase, VQPicGalleryHeldOnceTest,
                         ::testing::Range<std::size_t>(0, kVQPicGalleryHeldOnceCases));

TEST_F(VQPicGalleryTest, ASetThatCannotBeOpenedPushesNothing) {
  portal.replyJSON(apiPath("imglist.php"), gallerySetsReply(11, 2));
  auto list = openPicList();
  ASSERT_TRUE(list);

  // A failed set request.
  portal.replyStatus(apiPath("imgcent.php"), 500);
  tapSet(list, 0);
  waitForSet(list, 1);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(topController(), list);
  EXPECT_FALSE(UIViewController_PhotoBrowser::photosForBrowser(*list));

  // A second tap while the first set is on its way asks once and opens once.
  portal.replyJSON(apiPath("imgcent.php"),
                   R"({"status":1,"list":{"id":"11","photourl":["http://127.0.0.1:1/p.png"]}})");
  portal.hold(apiPath("imgcent.php"));
  tapSet(list, 0);
  ASSERT_TRUE(portal.waitForRequests(apiPath("imgcent.php"), 2));
  tapSet(list, 1);
  ASSERT_TRUE(waitUntilIdle(1));
  portal.release(apiPath("imgcent.php"));
  waitForSet(list, 2);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(apiPath("imgcent.php")), 2u);
  EXPECT_EQ(browsersPushed(), 1u);
  navigation()->popToViewController_animated(list, false);
  driver.runUntilIdle();

  // After a failed refresh a left-over row asks for nothing.
  portal.replyStatus(apiPath("imglist.php"), 500);
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  ASSERT_TRUE(portal.waitForRequests(apiPath("imglist.php"), 2));
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->lastError() != nullptr; }));
  driver.runUntilIdle();
  EXPECT_EQ(list->tableView()->visibleCells().size(), 2u);
  tapSet(list, 0);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(apiPath("imgcent.php")), 2u);
  EXPECT_EQ(topController(), list);
}

TEST_F(VQPicGalleryTest, AListGoneBeforeItsSetArrivesPushesNothing) {
  portal.replyJSON(apiPath("imglist.php"), gallerySetsReply(11, 1));
  portal.replyJSON(apiPath("imgcent.php"),
                   R"({"status":1,"list":{"id":"11","photourl":["http://127.0.0.1:1/p.png"]}})");
  portal.hold(apiPath("imgcent.php"));
  auto list = openPicList();
  ASSERT_TRUE(list);
  tapSet(list, 0);
  ASSERT_TRUE(portal.waitForRequests(apiPath("imgcent.php")));
  navigation()->popToRootViewControllerAnimated(false);
  driver.runUntilIdle();
  std::weak_ptr<VQPicListViewController> gone = list;
  list.reset();
  driver.runUntilIdle();
  EXPECT_TRUE(gone.expired());
  portal.release(apiPath("imgcent.php"));
  ASSERT_TRUE(waitUntilIdle());
  driver.runUntilIdle();
  EXPECT_EQ(stackClasses(), (std::vector<std::string>{"NQMainPagedViewController"}));
}

}  // namespace
