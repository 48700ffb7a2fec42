/*
 * Tests the column list screen opened by its registry name. On opening it asks getsublmbyid.php
 * for lmid 42 and shows one 70-point row per column it receives. Tapping a row pushes the video
 * grid for that column, and the grid in turn asks xwlist.php with the column's id. After a refresh
 * fails, the rows already shown stay visible but tapping them opens nothing.
 */
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "NewsScreenTest.h"
#include "broadcast/VQVodGridShowViewController.h"
#include "framework/XBListFetcher.h"
#include "kits/PullToRefresh.h"
#include "news/LMListViewController.h"
#include "news/VideoLMCell.h"
#include "portal/LMObject.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

// Two columns, with ids 43 and 44. The tests address the second one, 44, at row 1.
constexpr const char* kLMListColumnsReply = R"({"status":1,"list":[
    {"id":"43","name":"新闻联播","descrip":"每日新闻"},{"id":"44","name":"兰维故事","descrip":"讲述身边人"}]})";

class LMListViewControllerTest : public NewsScreenTest {
 protected:
  std::shared_ptr<LMListViewController> openColumnList() {
    // Requests are counted before opening, so the wait is for exactly one more request than
    // before. It returns nullptr when the registry opens a different controller type.
    const std::size_t before = portal.requestCount(apiPath("getsublmbyid.php"));
    auto list = std::dynamic_pointer_cast<LMListViewController>(openScreen("LMListViewController", {}));
    if (!list) return nullptr;
    EXPECT_TRUE(portal.waitForRequests(apiPath("getsublmbyid.php"), before + 1));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.runUntilIdle();
    return list;
  }
  // Selects the row as a user would, in section 0, then turns the loop so that any push completes.
  void tapColumn(const std::shared_ptr<LMListViewController>& list, long row) {
    list->tableView()->userSelectRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    driver.runUntilIdle();
  }
};

TEST_F(LMListViewControllerTest, ColumnsOf42AreRowsAndATapOpensTheirGrid) {
  portal.replyJSON(apiPath("getsublmbyid.php"), kLMListColumnsReply);
  portal.replyJSON(apiPath("xwlist.php"), newsReply({"11"}));
  auto list = openColumnList();
  ASSERT_TRUE(list);
  EXPECT_EQ(portal.lastRequest(apiPath("getsublmbyid.php"))->query,
            (std::map<std::string, std::string>{{"lmid", "42"}}));
  auto table = list->tableView();
  ASSERT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0)).size.height, 70);
  auto row = std::dynamic_pointer_cast<VideoLMCell>(
      table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->nameLabel()->text(), "兰维故事");

  tapColumn(list, 1);
  auto grid = std::dynamic_pointer_cast<VQVodGridShowViewController>(topController());
  ASSERT_TRUE(grid);
  // The grid gets the same model object as the list's item at that row.
  EXPECT_EQ(grid->model().get(), list->itemAtIndex(1).get());
  ASSERT_TRUE(portal.waitForRequests(apiPath("xwlist.php")));
  EXPECT_EQ(portal.lastRequest(apiPath("xwlist.php"))->query.at("lmid"), "44");
}

TEST_F(LMListViewControllerTest, AfterAFailedRefreshALeftOverRowOpensNothing) {
  portal.replyJSON(apiPath("getsublmbyid.php"), kLMListColumnsReply);
  auto list = openColumnList();
  ASSERT_TRUE(list);
  // From here on the portal answers 500, so the pull-to-refresh fails.
  portal.replyStatus(apiPath("getsublmbyid.php"), 500);
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  ASSERT_TRUE(portal.waitForRequests(apiPath("getsublmbyid.php"), 2));
  // The refresh asks for the same lmid, 42, as the first load did.
  EXPECT_TRUE(portal.lastRequest(apiPath("getsublmbyid.php"))->query.at("lmid") == "42");
  EXPECT_TRUE(waitForTouchOverlaysToLeave());  // the overlay goes after a failure too
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->lastError() != nullptr; }));
  driver.runUntilIdle();
  // Both earlier rows are still on screen after the failure. Tapping one leaves the list on top of
  // the stack.
  EXPECT_EQ(list->tableView()->visibleCells().size(), 2u);
  tapColumn(list, 0);
  EXPECT_EQ(topController(), list);
}

}  // namespace
