/*
 * Tests the recommendations list screen against the loopback portal. Each test opens the screen,
 * waits for its recommend.php request and the fetcher's reply, then checks several things: the
 * request carries no query, more pages are never asked for, rows already read are grey, taps open
 * a web page by item id without adding a read mark, and rows left on screen after a failed refresh
 * open nothing. The fixture's helpers run the driver until idle, so each check sees a settled
 * screen.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NewsScreenTest.h"
#include "foundation/NSURL.h"
#include "framework/XBListFetcher.h"
#include "graphics/UIColor.h"
#include "kits/PullToRefresh.h"
#include "news/GWebViewController.h"
#include "news/VQNewsCell.h"
#include "news/VQTJProListViewController.h"
#include "portal/VQNewsObj.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

class VQTJProListViewControllerTest : public NewsScreenTest {
 protected:
  // Returns nullptr when the opened screen is not a VQTJProListViewController. Otherwise it waits
  // for one request beyond the count before, and for the fetcher to record a reply date, which
  // shows the reply has been read in.
  std::shared_ptr<VQTJProListViewController> openRecommendations() {
    const std::size_t before = portal.requestCount(apiPath("recommend.php"));
    auto list = std::dynamic_pointer_cast<VQTJProListViewController>(openScreen("VQTJProListViewController", {}));
    if (!list) return nullptr;
    EXPECT_TRUE(portal.waitForRequests(apiPath("recommend.php"), before + 1));
    EXPECT_TRUE(waitFor([&] { return list->listFetcher()->responseDate().has_value(); }));
    driver.runUntilIdle();
    return list;
  }
  // Selects the row as a user would, then runs until idle so that any push has finished before
  // topController() is checked.
  void tapRecommendation(const std::shared_ptr<VQTJProListViewController>& list, long row) {
    list->tableView()->userSelectRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    driver.runUntilIdle();
  }
};

TEST_F(VQTJProListViewControllerTest, OnlyTheFirstPageIsAskedForWithoutAQuery) {
  // Nine items, with a reply that leaves hasMore true, as checked below.
  portal.replyJSON(apiPath("recommend.php"), newsReply({"11", "12", "13", "14", "15", "16", "17", "18", "19"}, 1));
  auto list = openRecommendations();
  ASSERT_TRUE(list);
  auto request = portal.lastRequest(apiPath("recommend.php"));
  EXPECT_EQ(request->target, apiPath("recommend.php"));
  EXPECT_TRUE(request->queryString.empty());
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 9);
  EXPECT_TRUE(list->listFetcher()->hasMore());

  // The reply says more follow, but nothing asks for them: scrolling to the end sends nothing.
  EXPECT_FALSE(PullToRefresh::showsInfiniteScrolling(*list->tableView()));
  // A 2000-point upward swipe scrolls past the last of the nine rows, yet the request count must
  // stay at one.
  driver.swipe(list->tableView(), CGPointMake(0, -2000));
  ASSERT_TRUE(waitUntilIdle());
  driver.runUntilIdle();
  EXPECT_EQ(portal.requestCount(apiPath("recommend.php")), 1u);

  // Pulling asks for the first page again, the same way.
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  ASSERT_TRUE(portal.waitForRequests(apiPath("recommend.php"), 2));
  EXPECT_TRUE(portal.lastRequest(apiPath("recommend.php"))->queryString.empty());
}

TEST_F(VQTJProListViewControllerTest, ReadItemsAreGreyAndATapOpensByVideoIdWithoutAMark) {
  // The mark for "12v" exists before the list loads, so its row is grey from the first reply on.
  ASSERT_TRUE(insertReadMark("12v"));  // opened in a news list
  portal.replyJSON(apiPath("recommend.php"), newsReply({"11", "12v"}));
  auto list = openRecommendations();
  ASSERT_TRUE(list);
  auto cellAt = [&](long row) {
    return std::dynamic_pointer_cast<VQNewsCell>(
        list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0)));
  };
  ASSERT_TRUE(cellAt(0) && cellAt(1));
  EXPECT_TRUE(UIColorEqual(cellAt(0)->nameLabel()->textColor(), UIColor::blackColor()));
  EXPECT_TRUE(UIColorEqual(cellAt(1)->nameLabel()->textColor(), UIColorRGB255(170, 170, 170)));

  struct Case {
    long row;
    const char* id;
    long type;
  };
  // Each case gives the row, the id expected in the page's aid query, and the collectionType
  // expected: "12v" gives 1 and "11" gives 0.
  const Case cases[] = {{0, "11", 0}, {1, "12v", 1}};
  const long marks = readMarkCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    tapRecommendation(list, c.row);
    auto page = std::dynamic_pointer_cast<GWebViewController>(topController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->collectionType(), c.type);
    EXPECT_EQ(page->dataObj().get(), list->itemAtIndex(c.row).get());
    EXPECT_EQ(page->URL()->absoluteString(), portal.rootURL() + "wap/showplay.php?aid=" + c.id);
    navigation()->popToViewController_animated(list, false);
    driver.runUntilIdle();
  }
  // Opening items from this screen adds no read mark, so the count and row 0's black text stay as
  // they were.
  EXPECT_EQ(readMarkCount(), marks);
  EXPECT_FALSE(list->itemAtIndex(0)->isRead);
  EXPECT_TRUE(UIColorEqual(cellAt(0)->nameLabel()->textColor(), UIColor::blackColor()));
}

TEST_F(VQTJProListViewControllerTest, AfterAFailedRefreshALeftOverRowOpensNothing) {
  portal.replyJSON(apiPath("recommend.php"), newsReply({"11", "12"}));
  auto list = openRecommendations();
  ASSERT_TRUE(list);
  portal.replyStatus(apiPath("recommend.php"), 500);
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  ASSERT_TRUE(portal.waitForRequests(apiPath("recommend.php"), 2));
  // Waiting for lastError makes sure the failed reply was handled before the rows are counted.
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->lastError() != nullptr; }));
  driver.runUntilIdle();
  EXPECT_EQ(list->tableView()->visibleCells().size(), 2u);  // the old rows stay on screen
  // Row 1 is still shown, but tapping it pushes no page.
  tapRecommendation(list, 1);
  EXPECT_EQ(topController(), list);
}

}  // namespace
