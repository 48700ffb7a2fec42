/*
 * Drives the on-demand pager screen against a scripted portal and checks what it builds from the
 * category reply. openPager opens the screen by name, waits for the category request and every
 * queued reply, then lets the UI settle, so each test must queue its portal replies before calling
 * it. One test follows a single category through its tab, the visible list's first and next-page
 * requests and its banner; the other checks that an empty or failed category reply yields no tabs
 * and no list request.
 */
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "broadcast/VQPagedVideoViewController.h"
#include "broadcast/VQVideoListViewController.h"
#include "framework/VQTitleBaseView.h"
#include "framework/XBListFetcher.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "kits/PullToRefresh.h"
#include "news/NewsScreenTest.h"
#include "portal/RUVKModel.h"
#include "portal/VQImageObj.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"

namespace {

using PagedVideoQuery = std::map<std::string, std::string>;

class VQPagedVideoViewControllerTest : public NewsScreenTest {
 protected:
  // Returns null only when the opened screen is not a VQPagedVideoViewController; the waits are
  // non-fatal expectations, so the caller's ASSERT on the pointer decides whether the test goes
  // on.
  std::shared_ptr<VQPagedVideoViewController> openPager() {
    auto pager = std::dynamic_pointer_cast<VQPagedVideoViewController>(openScreen("VQPagedVideoViewController", {}));
    if (!pager) return nullptr;
    EXPECT_TRUE(portal.waitForRequests(apiPath("vodlm.php")));
    EXPECT_TRUE(waitForPortalReplies());
    driver.runUntilIdle();
    return pager;
  }
};

TEST_F(VQPagedVideoViewControllerTest, OneCategoryGivesOneTabAndAnOnDemandList) {
  portal.replyJSON(apiPath("vodlm.php"), R"({"status":1,"list":[{"id":"31","name":"纪录片"}]})");
  portal.replyJSON(apiPath("vodlist.php"), newsReply({"41v", "42v"}));
  portal.replyJSON(apiPath("vodimg.php"),
                   R"({"status":1,"list":[{"id":"9","title":"专题","picurl":"http://127.0.0.1:1/b.png"}]})");
  auto pager = openPager();
  ASSERT_TRUE(pager);
  auto title = std::dynamic_pointer_cast<VQTitleBaseView>(pager->navigationItem()->titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->sLabel()->text(), "点播");
  ASSERT_EQ(pager->categorys().size(), 1u);
  EXPECT_EQ(pager->segment()->segItems().size(), 1u);
  // The tab width is the text measured at 14 points plus 20 points of padding.
  EXPECT_DOUBLE_EQ(pager->segmentControl_sizeForItemAtIndex(pager->segment(), 0).width,
                   TextMeasure::sizeOfText("纪录片", UIFont::systemFontOfSize(14)).width + 20);

  auto list = std::dynamic_pointer_cast<VQVideoListViewController>(pager->pageViewController()->visibleController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->model()->mid, "31");
  ASSERT_TRUE(portal.waitForRequests(apiPath("vodlist.php")));
  ASSERT_TRUE(portal.waitForRequests(apiPath("vodimg.php")));
  // The first page asks with id "0" and passes the category id as lmid, while the banner request
  // below passes the same category id as id.
  EXPECT_EQ(portal.lastRequest(apiPath("vodlist.php"))->query, (PagedVideoQuery{{"lmid", "31"}, {"id", "0"}}));
  EXPECT_EQ(portal.lastRequest(apiPath("vodimg.php"))->query, (PagedVideoQuery{{"id", "31"}}));
  // The on-demand list must not use the news list or banner endpoints, so neither is requested
  // even once.
  EXPECT_EQ(portal.requestCount(apiPath("xwlist.php")), 0u);
  EXPECT_EQ(portal.requestCount(apiPath("xwimg.php")), 0u);
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() == 2 && list->banners().size() == 1; }));
  driver.runUntilIdle();
  EXPECT_TRUE(driver.findViewWithText("新闻41v"));

  // The next page goes to the on-demand list too, after the last item held.
  PullToRefresh::triggerInfiniteScrolling(*list->tableView());
  ASSERT_TRUE(portal.waitForRequests(apiPath("vodlist.php"), 2));
  EXPECT_EQ(portal.lastRequest(apiPath("vodlist.php"))->query, (PagedVideoQuery{{"lmid", "31"}, {"id", "42v"}}));
}

TEST_F(VQPagedVideoViewControllerTest, NoCategoriesOrAFailureLeaveNoTabsSilently) {
  // The first reply succeeds with no categories and the second carries a failure status; both must
  // give the same empty pager.
  const char* replies[] = {R"({"status":1,"list":[]})", R"({"status":0,"list":[]})"};
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    portal.replyJSON(apiPath("vodlm.php"), reply);
    // Clearing earlier requests lets the single category request counted below hold on every pass
    // of the loop.
    portal.clearRequests();
    auto pager = openPager();
    ASSERT_TRUE(pager);
    EXPECT_TRUE(pager->categorys().empty());
    EXPECT_EQ(pager->segment()->segItems().size(), 0u);
    EXPECT_FALSE(pager->pageViewController()->visibleController());
    EXPECT_EQ(portal.requestCount(apiPath("vodlist.php")), 0u);
    EXPECT_EQ(portal.requestCount(apiPath("vodlm.php")), 1u);
    // Popping to the root between passes closes this pager, so the next pass opens a fresh one.
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

}  // namespace
