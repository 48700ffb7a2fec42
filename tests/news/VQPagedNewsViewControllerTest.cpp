/*
 * Tests for the paged news tab `VQPagedNewsViewController`: after it is shown with a width, it
 * asks `getsublmbyid.php` for the sub-columns of its column and builds a segment bar and a pager
 * of news lists from the reply. The tests check how the segment width is chosen, the refresh
 * button shown after a failure and how its tap retries, the empty-list case, and that pages are
 * made only when shown with at most three kept alive. Each test stubs the sub-column reply before
 * `openTab`, which waits for exactly one new request.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NewsScreenTest.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "news/VQNewsListViewController.h"
#include "news/VQPagedNewsViewController.h"
#include "portal/RUVKModel.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"

namespace {

// Title width at the 14-point system font, the size the tab's width rule is checked against.
double pagedTitleWidth(const std::string& title) {
  return TextMeasure::sizeOfText(title, UIFont::systemFontOfSize(14)).width;
}

// Builds a successful sub-column reply whose ids count up from 2, so the first sub-column is "2",
// the second "3" and so on.
std::string pagedColumnsReply(const std::vector<std::string>& names) {
  nlohmann::json list = nlohmann::json::array();
  // The i-th title gets id i + 2, so five titles map to ids 2 through 6.
  for (std::size_t i = 0; i < names.size(); ++i) list.push_back({{"id", std::to_string(i + 2)}, {"name", names[i]}});
  return nlohmann::json{{"status", 1}, {"list", list}}.dump();
}

class VQPagedNewsViewControllerTest : public NewsScreenTest {
 protected:
  void SetUp() override {
    NewsScreenTest::SetUp();
    portal.replyJSON(apiPath("xwlist.php"), newsReply({"11"}));
  }
  // A news tab of the given width pushed on the root navigation controller;
  // waits for its sub-column reply.
  std::shared_ptr<VQPagedNewsViewController> openTab(double width) {
    // The request count before the push lets `waitForReply` wait for the one request this tab
    // sends.
    const std::size_t before = portal.requestCount(apiPath("getsublmbyid.php"));
    auto tab = std::make_shared<VQPagedNewsViewController>();
    tab->setTypeLmid("1");
    navigation()->pushViewController_animated(tab, false);
    // The frame is set after the push and before the reply is handled, so the segment width is
    // worked out against this width.
    tab->view()->setFrame(CGRectMake(0, 0, width, 504));
    driver.runUntilIdle();
    waitForReply(before + 1);
    return tab;
  }
  void waitForReply(std::size_t requests) {
    EXPECT_TRUE(portal.waitForRequests(apiPath("getsublmbyid.php"), requests));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.runUntilIdle();
  }
  // Counts `xwlist.php` requests whose `lmid` equals the given sub-column id, the measure of how
  // often a list asked for its first page.
  std::size_t listRequestsFor(const std::string& lmid) {
    std::size_t count = 0;
    for (const auto& request : portal.requestsTo(apiPath("xwlist.php"))) {
      if (request.query.count("lmid") && request.query.at("lmid") == lmid) ++count;
    }
    return count;
  }
};

// When the titles leave more than 20 points of the width free, the slots split the width equally;
// otherwise every slot takes the first title's width plus 20 and the bar scrolls.
TEST_F(VQPagedNewsViewControllerTest, SegmentWidthIsFixedByTheFirstListThatFits) {
  const std::vector<std::string> few = {"本地", "民生", "经济"};
  std::vector<std::string> many;
  double manyWidth = 0;
  // Adds numbered titles until their total width passes 320, so the `many` list cannot fit the
  // tab.
  for (int i = 0; manyWidth <= 320; ++i) {
    many.push_back("兰维新闻" + std::to_string(i));
    manyWidth += pagedTitleWidth(many.back());
  }
  double fewWidth = 0;
  for (const auto& name : few) fewWidth += pagedTitleWidth(name);

  struct Case {
    const char* name;
    std::vector<std::string> titles;
    double width;
    double expected;
    bool scrolls;
  };
  // With 20 points free the first-title rule still applies, while 21 points free gives equal
  // slots: `(fewWidth + 21) / 3` each.
  const Case cases[] = {
      {"room left: equal slots", few, 320, 320.0 / 3, false},
      {"no room: first title + 20", many, 320, pagedTitleWidth(many[0]) + 20, true},
      {"exactly 20 left: first title + 20", few, fewWidth + 20, pagedTitleWidth(few[0]) + 20, true},
      {"21 left: equal slots", few, fewWidth + 21, (fewWidth + 21) / 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON(apiPath("getsublmbyid.php"), pagedColumnsReply(c.titles));
    auto tab = openTab(c.width);
    EXPECT_DOUBLE_EQ(tab->segmentwidth(), c.expected);
    const auto& items = tab->segment()->segItems();
    ASSERT_EQ(items.size(), c.titles.size());
    for (const auto& item : items) EXPECT_DOUBLE_EQ(item->frame().size.width, c.expected);
    if (c.scrolls) {
      // Only the first-title cases are checked for scrolling, since equal slots fill the width
      // exactly.
      EXPECT_GT(tab->segment()->contentView()->contentSize().width, c.width);
    }
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

// A 500 reply leaves the refresh button shown, no segments or pages and a width of 0; tapping the
// button requests again and builds the tab from the new reply.
TEST_F(VQPagedNewsViewControllerTest, AFailedRequestShowsTheImageAndItsTapAsksAgain) {
  portal.replyStatus(apiPath("getsublmbyid.php"), 500);
  auto tab = openTab(320);
  EXPECT_EQ(portal.lastRequest(apiPath("getsublmbyid.php"))->query.at("lmid"), "1");
  EXPECT_FALSE(tab->refreshBtn()->isHidden());
  EXPECT_TRUE(tab->segment()->segItems().empty());
  EXPECT_EQ(tab->pageViewController()->totalPages(), 0u);
  // The width stays 0 until a list arrives.
  EXPECT_EQ(tab->segmentwidth(), 0);

  // The retry's list fixes the width.
  std::vector<std::string> names = {"本地", "民生"};
  portal.replyJSON(apiPath("getsublmbyid.php"), pagedColumnsReply(names));
  ASSERT_TRUE(driver.tap(tab->refreshBtn()));
  waitForReply(2);
  EXPECT_TRUE(tab->refreshBtn()->isHidden());
  // Two short titles leave far more than 20 points of 320 free, so each slot is 320 / 2 = 160.
  EXPECT_DOUBLE_EQ(tab->segmentwidth(), 160);
  ASSERT_TRUE(waitFor([&] { return listRequestsFor("2") == 1; }));
  auto first = std::dynamic_pointer_cast<VQNewsListViewController>(tab->pageViewController()->visibleController());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->model()->mid, "2");
  EXPECT_FALSE(first->colTitle());
}

// An empty but successful reply hides the refresh button and builds no segments, no page and no
// list request.
TEST_F(VQPagedNewsViewControllerTest, AnEmptyListHidesTheImageAndMakesNoPage) {
  portal.replyStatus(apiPath("getsublmbyid.php"), 500);
  auto tab = openTab(320);
  ASSERT_FALSE(tab->refreshBtn()->isHidden());
  portal.replyJSON(apiPath("getsublmbyid.php"), R"({"status":1,"list":[]})");
  ASSERT_TRUE(driver.tap(tab->refreshBtn()));
  waitForReply(2);
  EXPECT_TRUE(tab->refreshBtn()->isHidden());
  EXPECT_TRUE(tab->segment()->segItems().empty());
  EXPECT_FALSE(tab->pageViewController()->visibleController());
  EXPECT_EQ(portal.requestCount(apiPath("xwlist.php")), 0u);
}

// Pages are made only when shown, at most three stay alive, and a swipe selects the matching
// segment.
TEST_F(VQPagedNewsViewControllerTest, PagesAreMadeWhenShownAtMostThreeLiveAndSwipesSelectSegments) {
  portal.replyJSON(apiPath("getsublmbyid.php"), pagedColumnsReply({"本地", "民生", "经济", "文体", "教育"}));
  auto tab = openTab(320);
  auto pages = tab->pageViewController();
  ASSERT_TRUE(waitFor([&] { return listRequestsFor("2") == 1; }));
  // Right after opening, only the first page exists and only one list has been requested.
  EXPECT_EQ(pages->indexForControllers().size(), 1u);
  EXPECT_EQ(portal.requestCount(apiPath("xwlist.php")), 1u);

  // A swipe selects the segment; the page stays the one swiped to.
  ASSERT_TRUE(driver.swipe(pages->scrollView(), CGPointMake(-320, 0)));
  driver.runUntilIdle();
  EXPECT_EQ(pages->currentPage(), 1u);
  EXPECT_EQ(tab->segment()->selectedIndex(), 1u);
  ASSERT_TRUE(waitFor([&] { return listRequestsFor("3") == 1; }));

  // Segment taps walk the pages; no more than three lists live.
  for (const char* title : {"经济", "文体", "教育"}) {
    ASSERT_TRUE(waitForTouchOverlaysToLeave());
    ASSERT_TRUE(driver.tapText(title)) << title;
    driver.runUntilIdle();
    // While segment taps walk to the last page, no more than three page controllers are alive at
    // any time.
    EXPECT_LE(pages->indexForControllers().size(), 3u) << title;
  }
  EXPECT_EQ(pages->currentPage(), 4u);
  // At page 4 the first page, index 0, has been dropped.
  EXPECT_EQ(pages->indexForControllers().count(0), 0u);
  ASSERT_TRUE(waitFor([&] { return listRequestsFor("6") == 1; }));

  // The dropped first page is a new list that asks for its first page again.
  ASSERT_TRUE(waitForTouchOverlaysToLeave());
  ASSERT_TRUE(driver.tapText("本地"));
  driver.runUntilIdle();
  ASSERT_TRUE(waitFor([&] { return listRequestsFor("2") == 2; }));
  // The remade first page asks again with id "0", which the same test reads as asking for its
  // first page again.
  EXPECT_EQ(portal.lastRequest(apiPath("xwlist.php"))->query.at("id"), "0");
  EXPECT_EQ(listRequestsFor("3"), 1u);
}

}  // namespace
