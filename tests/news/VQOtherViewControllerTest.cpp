/*
 * Tests for the column pager opened as "VQOtherViewController": how its segment bar lays out
 * sub-column titles, which list kind each column gives its pages, how column 87 opens articles,
 * and what happens with no column or a failed reply. Each test stubs the sub-column reply on
 * `xwlm.php` before calling `openPager`, because the pager requests it as soon as it opens.
 * `openPager`, `firstPage` and `closePager` are used in that order, and `closePager` pops back to
 * the root so the next case starts from a fresh pager.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NewsScreenTest.h"
#include "framework/VQTitleBaseView.h"
#include "framework/XBListFetcher.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "news/GWebViewController.h"
#include "news/VQNewsListViewController.h"
#include "news/VQOtherViewController.h"
#include "portal/RUVKModel.h"
#include "uikit/UIControl.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"

namespace {

// Measures a title in the system font at the given point size, so the expected frames follow the
// same text metrics the bar uses.
double otherTitleWidth(const std::string& title, double size) {
  return TextMeasure::sizeOfText(title, UIFont::systemFontOfSize(size)).width;
}

// Builds a successful sub-column reply whose ids count up from 50, so the first sub-column always
// has id "50".
std::string otherColumnsReply(const std::vector<std::string>& names) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < names.size(); ++i) list.push_back({{"id", std::to_string(i + 50)}, {"name", names[i]}});
  return nlohmann::json{{"status", 1}, {"list", list}}.dump();
}

// Every page list gets the same two-article reply from `xwlist.php`, so `firstPage` can wait for
// exactly two rows.
class VQOtherViewControllerTest : public NewsScreenTest {
 protected:
  void SetUp() override {
    NewsScreenTest::SetUp();
    portal.replyJSON(apiPath("xwlist.php"), newsReply({"11", "12v"}));
  }
  // Opens the pager of a column and waits for its sub-column reply.
  std::shared_ptr<VQOtherViewController> openPager(const std::string& lmid, const std::string& title = "便民服务") {
    // The count is taken before opening so the wait below asks for one new request rather than any
    // earlier one.
    const std::size_t before = portal.requestCount(apiPath("xwlm.php"));
    auto pager = std::dynamic_pointer_cast<VQOtherViewController>(openScreen("VQOtherViewController", {lmid, title}));
    if (!pager) return nullptr;
    EXPECT_TRUE(portal.waitForRequests(apiPath("xwlm.php"), before + 1));
    EXPECT_TRUE(waitForPortalReplies());
    driver.runUntilIdle();
    return pager;
  }
  // Returns the page the pager shows, or null if it is not a news list, and waits until its two
  // articles have loaded.
  std::shared_ptr<VQNewsListViewController> firstPage(const std::shared_ptr<VQOtherViewController>& pager) {
    auto page = std::dynamic_pointer_cast<VQNewsListViewController>(pager->pageViewController()->visibleController());
    if (!page) return nullptr;
    EXPECT_TRUE(waitFor([&] { return page->listFetcher()->list().size() == 2; }));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.runUntilIdle();
    return page;
  }
  void closePager() {
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
};

// With four short titles the four slots share a width of 320 equally, 80 each; with six long
// titles each slot is sized from its own title and the bar scrolls.
TEST_F(VQOtherViewControllerTest, SegmentSlotsShareTheWidthUpToFourElseFollowTheirTitles) {
  portal.replyJSON(apiPath("xwlm.php"), otherColumnsReply({"政务", "交通", "医疗", "教育"}));
  auto pager = openPager("46", "便民 服务");
  ASSERT_TRUE(pager);
  EXPECT_EQ(portal.lastRequest(apiPath("xwlm.php"))->query, (std::map<std::string, std::string>{{"lmid", "46"}}));
  auto title = std::dynamic_pointer_cast<VQTitleBaseView>(pager->navigationItem()->titleView());
  ASSERT_TRUE(title);
  // The title view keeps this fixed size whatever the title text, here one that contains a space.
  EXPECT_EQ(title->frame().size, CGSizeMake(125, 44));
  EXPECT_EQ(title->sLabel()->text(), "便民 服务");
  const auto& four = pager->segment()->segItems();
  ASSERT_EQ(four.size(), 4u);
  for (std::size_t i = 0; i < four.size(); ++i) {
    // Slot i starts at 80 × i, so the fourth slot ends at 320, the full width.
    EXPECT_EQ(four[i]->frame().origin.x, 80.0 * i) << i;
    EXPECT_EQ(four[i]->frame().size.width, 80) << i;
    EXPECT_EQ(four[i]->frame().size.height, 32) << i;
  }
  closePager();

  const std::vector<std::string> six = {"政务服务", "交通出行", "医疗健康", "教育培训", "文化旅游", "社区服务中心"};
  portal.replyJSON(apiPath("xwlm.php"), otherColumnsReply(six));
  pager = openPager("72");
  ASSERT_TRUE(pager);
  const auto& items = pager->segment()->segItems();
  ASSERT_EQ(items.size(), six.size());
  double slotStart = 0;
  for (std::size_t i = 0; i < six.size(); ++i) {
    SCOPED_TRACE(six[i]);
    // Each slot is the title's width at 14 points plus 20, while the item inside it is as wide as
    // the title at 16 points and centred in the slot, e.g. a 40-point-wide slot holding a 30-point
    // item starts 5 points in.
    const double slot = otherTitleWidth(six[i], 14) + 20;
    const double width = otherTitleWidth(six[i], 16);
    EXPECT_DOUBLE_EQ(items[i]->frame().size.width, width);
    EXPECT_DOUBLE_EQ(items[i]->frame().origin.x, slotStart + (slot - width) / 2);
    slotStart += slot;
  }
  // The six slots must be wider than the bar together; otherwise the scrolling check below would
  // prove nothing.
  ASSERT_GT(slotStart, 320);
  EXPECT_DOUBLE_EQ(pager->segment()->contentView()->contentSize().width, slotStart);  // the bar scrolls
}

// Each listed column gives its first page a fixed nType, and any other column, here 65, gives 0.
TEST_F(VQOtherViewControllerTest, TheColumnChoosesTheKindOfItsPages) {
  portal.replyJSON(apiPath("xwlm.php"), otherColumnsReply({"政务", "交通"}));
  struct Case {
    const char* lmid;
    long nType;
  };
  const Case cases[] = {{"46", 1}, {"72", 2}, {"87", 3}, {"99", 4}, {"65", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lmid);
    auto pager = openPager(c.lmid);
    ASSERT_TRUE(pager);
    auto page = firstPage(pager);
    ASSERT_TRUE(page);
    // The page is built for the first sub-column, whose id is "50" from `otherColumnsReply`.
    EXPECT_EQ(page->model()->mid, "50");
    EXPECT_EQ(page->nType(), c.nType);
    closePager();
  }
}

// Both table rows and both banners of column 87 open as collection type 6, including the banner
// that carries a `vodid`.
TEST_F(VQOtherViewControllerTest, ArticlesOfColumn87OpenAsType6WhateverTheirVideoIds) {
  portal.replyJSON(apiPath("xwlm.php"), otherColumnsReply({"政务", "交通"}));
  portal.replyJSON(apiPath("xwimg.php"), R"({"status":1,"list":[{"id":"31","title":"新闻横幅"},
      {"id":"32","title":"视频横幅","vodid":"v32"}]})");
  auto pager = openPager("87");
  ASSERT_TRUE(pager);
  auto page = firstPage(pager);
  ASSERT_TRUE(page);
  ASSERT_TRUE(waitFor([&] { return page->banners().size() == 2; }));
  std::vector<long> types;
  // Records the type of the page on top, or -1 when the top is not an article page, then pops back
  // to the pager for the next tap.
  auto takePage = [&] {
    driver.runUntilIdle();
    auto article = std::dynamic_pointer_cast<GWebViewController>(topController());
    types.push_back(article ? article->collectionType() : -1);
    navigation()->popToViewController_animated(pager, false);
    driver.runUntilIdle();
  };
  for (long row = 0; row < 2; ++row) {
    page->tableView()->userSelectRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    takePage();
  }
  for (std::size_t banner = 0; banner < 2; ++banner) {
    page->adView_clickedAtIndex(page->adView(), banner);
    takePage();
  }
  EXPECT_EQ(types, (std::vector<long>{6, 6, 6, 6}));
}

// A pager pushed without a column id sends no request and leaves the bar empty; a 500 reply or a
// reply with status 0 also leaves it empty.
TEST_F(VQOtherViewControllerTest, WithoutAColumnOrAfterAFailureTheBarStaysEmpty) {
  auto pager = std::make_shared<VQOtherViewController>();
  pager->setCusTitle("便民服务");
  navigation()->pushViewController_animated(pager, false);
  driver.runUntilIdle();
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(apiPath("xwlm.php")), 0u);
  EXPECT_TRUE(pager->segment()->segItems().empty());
  closePager();

  // The empty body selects the HTTP 500 case below; the second body is well-formed but carries
  // status 0.
  const char* failures[] = {"", R"({"status":0,"list":[{"id":"50","name":"政务"}]})"};
  for (const char* body : failures) {
    SCOPED_TRACE(body);
    if (*body) {
      portal.replyJSON(apiPath("xwlm.php"), body);
    } else {
      portal.replyStatus(apiPath("xwlm.php"), 500);
    }
    const std::size_t before = portal.requestCount(apiPath("xwlm.php"));
    pager = openPager("46");
    ASSERT_TRUE(pager);
    ASSERT_TRUE(waitUntilIdle());
    // Moving the clock 5 seconds on gives any retry timer the chance to fire before the request
    // count is checked.
    driver.advance(5);
    EXPECT_EQ(portal.requestCount(apiPath("xwlm.php")), before + 1);  // no retry
    EXPECT_TRUE(pager->segment()->segItems().empty());
    EXPECT_EQ(pager->pageViewController()->totalPages(), 0u);
    EXPECT_EQ(portal.requestCount(apiPath("xwlist.php")), 0u);
    closePager();
  }
}

}  // namespace
