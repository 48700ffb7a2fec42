/*
 * Tests the list screen of one news column and, in a second fixture, its row cell. openList pushes
 * the screen with a column id, an optional name and an optional kind, then waits for the
 * "xwlist.php" request and its overlay. The tests cover the paging queries and banner header, how
 * long unbroken titles are shaped, a refresh racing a held next page, replies without a list
 * array, read marks, the favourite type by column kind, failed refreshes, a column without an id,
 * and a screen dropped before its reply. VQNewsCellTest checks that a reused cell keeps nothing of
 * its old item and how post times read.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NewsScreenTest.h"
#include "foundation/NSURL.h"
#include "framework/AdView.h"
#include "framework/XBListFetcher.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/PullToRefresh.h"
#include "news/GWebViewController.h"
#include "news/VQNewsCell.h"
#include "news/VQNewsListViewController.h"
#include "portal/VQNewsObj.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/ViewRenderer.h"

namespace {

using Query = std::map<std::string, std::string>;

class VQNewsListViewControllerTest : public NewsScreenTest {
 protected:
  // Opens the list of a column and waits for its first reply.
  std::shared_ptr<VQNewsListViewController> openList(const std::vector<std::string>& arguments) {
    const std::size_t before = portal.requestCount(apiPath("xwlist.php"));
    auto list = std::dynamic_pointer_cast<VQNewsListViewController>(openScreen("VQNewsListViewController", arguments));
    if (!list) return nullptr;
    // before + 1 counts from what was already recorded, so reopening a list in a loop still waits
    // for its own request.
    waitForList(list, before + 1);
    return list;
  }
  // Waits until the list has had `requests` replies in all and the overlay left.
  void waitForList(const std::shared_ptr<VQNewsListViewController>& list, std::size_t requests) {
    EXPECT_TRUE(portal.waitForRequests(apiPath("xwlist.php"), requests));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.runUntilIdle();
  }
  void tapRow(const std::shared_ptr<VQNewsListViewController>& list, long row) {
    list->tableView()->userSelectRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    driver.runUntilIdle();
  }
  std::shared_ptr<VQNewsCell> rowCell(const std::shared_ptr<VQNewsListViewController>& list, long row) {
    return std::dynamic_pointer_cast<VQNewsCell>(
        list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0)));
  }
  // Pops back to the list when a page was pushed over it; answers the page.
  std::shared_ptr<GWebViewController> takePushedPage(const std::shared_ptr<VQNewsListViewController>& list) {
    auto page = std::dynamic_pointer_cast<GWebViewController>(topController());
    if (page) {
      // Popping straight to the list removes whatever page a tap pushed, so the next tap starts
      // from the list.
      navigation()->popToViewController_animated(list, false);
      driver.runUntilIdle();
    }
    return page;
  }
  long rows(const std::shared_ptr<VQNewsListViewController>& list) {
    return list->tableView()->numberOfRowsInSection(0);
  }
};

TEST_F(VQNewsListViewControllerTest, PagesAreAskedByColumnAndLastIdNeverByPageSize) {
  portal.replyJSON(apiPath("xwlist.php"), newsReply({"11", "12"}));
  portal.replyJSON(apiPath("xwimg.php"),
                   R"({"status":1,"list":[{"id":"9","title":"横幅","picurl":"http://127.0.0.1:1/b.png"}]})");
  auto list = openList({"65", "美食"});
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "美食");
  // The first page sends id 0 along with the column id as "lmid"; no page size is sent.
  EXPECT_EQ(portal.lastRequest(apiPath("xwlist.php"))->query, (Query{{"lmid", "65"}, {"id", "0"}}));
  ASSERT_TRUE(waitFor([&] { return list->banners().size() == 1; }));
  // Banners are asked with the column id under the key "id".
  EXPECT_EQ(portal.lastRequest(apiPath("xwimg.php"))->query, (Query{{"id", "65"}}));
  EXPECT_EQ(rows(list), 2);

  PullToRefresh::triggerInfiniteScrolling(*list->tableView());
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() == 4; }));
  driver.runUntilIdle();
  // The next page's "id" is the last loaded item, 12 here.
  EXPECT_EQ(portal.lastRequest(apiPath("xwlist.php"))->query, (Query{{"lmid", "65"}, {"id", "12"}}));
  EXPECT_EQ(rows(list), 4);

  // The header is a 16:9 band of the width, banners or not.
  auto header = list->tableView()->tableHeaderView();
  ASSERT_TRUE(header);
  // 320 wide times 9/16 gives the 180 height.
  EXPECT_EQ(header->frame(), CGRectMake(0, 0, 320, 180));
}

// A title of one word of 100,000 characters (no place to break) is laid out
// and drawn in the row as the same characters in words are: about as many
// bytes are shaped, and the word reaches pango in pieces no longer than a
// line (pango's cost for one grows with its square: wrapped
// whole, the word took minutes). The shaping is counted, not timed.
TEST_F(VQNewsListViewControllerTest, ATitleOfOneHugeWordIsShapedAsWordsAre) {
  const std::string word(100000, 'W');
  std::string words;
  while (words.size() < word.size()) words += "WWWWWWWWW ";
  TextMeasure::LayoutWork work[2];
  std::string shown[2];
  for (int i = 0; i < 2; ++i) {
    nlohmann::json reply = nlohmann::json::parse(newsReply({"11", "12"}));
    reply["list"][0]["title"] = i == 0 ? word : words;
    portal.replyJSON(apiPath("xwlist.php"), reply.dump());
    {
      // The counter lives only inside this block, so the work counted covers this open and render
      // and nothing else.
      TextMeasure::LayoutWorkCounter counter;
      auto list = openList({"65", "美食"});
      ASSERT_TRUE(list);
      ASSERT_TRUE(ViewRenderer::renderView(navigation()->view()));
      // Rendering the whole navigation view makes the row's title get drawn as well as measured.
      work[i] = counter.work();
      auto cell = rowCell(list, 0);
      ASSERT_TRUE(cell);
      shown[i] = cell->nameLabel()->text();
      // The row below keeps its own title, where it was.
      auto next = rowCell(list, 1);
      ASSERT_TRUE(next);
      EXPECT_EQ(next->nameLabel()->text(), "新闻12");
      EXPECT_LE(CGRectGetMaxY(cell->nameLabel()->frame()), cell->bounds().size.height);
    }
    // Each pass pops back so the next opens a fresh list.
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
  EXPECT_EQ(shown[0], word);
  EXPECT_LE(work[0].longestUnbrokenRun, 200u) << "more characters than a row's line holds";
  // Each character of the word with its break opportunity: a few times the
  // bytes of the words, no more.
  EXPECT_LE(work[0].bytes, 5 * work[1].bytes);
}

TEST_F(VQNewsListViewControllerTest, RefreshDuringAHeldNextPageReplacesTheList) {
  portal.replyJSON(apiPath("xwlist.php"), newsReply({"11", "12"}));
  auto list = openList({"65"});
  ASSERT_TRUE(list);

  // Holding the list endpoint keeps the next page in flight while the refresh starts.
  portal.hold(apiPath("xwlist.php"));
  PullToRefresh::triggerInfiniteScrolling(*list->tableView());
  ASSERT_TRUE(portal.waitForRequests(apiPath("xwlist.php"), 2));
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  ASSERT_TRUE(portal.waitForRequests(apiPath("xwlist.php"), 3));
  // The refresh asks for the first page again, id 0.
  EXPECT_EQ(portal.lastRequest(apiPath("xwlist.php"))->query.at("id"), "0");
  // The reply is swapped before the release, so the single item 21 is what the list must end with.
  portal.replyJSON(apiPath("xwlist.php"), newsReply({"21"}));
  portal.release(apiPath("xwlist.php"));
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() == 1; }));
  ASSERT_TRUE(waitUntilIdle());
  // One row only: nothing of the held next page is added after the refresh.
  ASSERT_EQ(rows(list), 1);
  EXPECT_EQ(list->itemAtIndex(0)->mid, "21");
}

TEST_F(VQNewsListViewControllerTest, AReplyWithoutAListArrayShowsNoRows) {
  // A missing list, an object, a string, and null: none of them is an array, and each gives zero
  // rows.
  const char* replies[] = {R"({"status":1})", R"({"status":1,"list":{"id":"1"}})", R"({"status":1,"list":"1"})",
                           R"({"status":1,"list":null})"};
  for (const char* body : replies) {
    SCOPED_TRACE(body);
    portal.replyJSON(apiPath("xwlist.php"), body);
    auto list = openList({"65"});
    ASSERT_TRUE(list);
    EXPECT_EQ(rows(list), 0);
    EXPECT_TRUE(list->listFetcher()->list().empty());
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

TEST_F(VQNewsListViewControllerTest, ReadMarksGreyRowsHereAndFromTheHomePage) {
  // Mark for item 12 written before the list opens, as the home page would.
  ASSERT_TRUE(insertReadMark("12"));  // opened on the home page
  portal.replyJSON(apiPath("xwlist.php"), newsReply({"11", "12", "13"}));
  auto list = openList({"65"});
  ASSERT_TRUE(list);
  // Read rows use grey 170, 170, 170; unread rows use black.
  auto grey = UIColorRGB255(170, 170, 170);
  EXPECT_TRUE(UIColorEqual(rowCell(list, 0)->nameLabel()->textColor(), UIColor::blackColor()));
  EXPECT_TRUE(UIColorEqual(rowCell(list, 1)->nameLabel()->textColor(), grey));

  const long before = readMarkCount();
  tapRow(list, 0);
  // A first tap on an unread item writes exactly one mark.
  EXPECT_EQ(readMarkCount(), before + 1);
  auto page = takePushedPage(list);
  ASSERT_TRUE(page);
  EXPECT_TRUE(list->itemAtIndex(0)->isRead);
  EXPECT_TRUE(UIColorEqual(rowCell(list, 0)->nameLabel()->textColor(), grey));
  // The pushed page is handed the list's own item object, not a copy with equal fields.
  EXPECT_EQ(page->dataObj().get(), list->itemAtIndex(0).get());
  EXPECT_EQ(page->URL()->absoluteString(), portal.rootURL() + "wap/showplay.php?aid=11");

  // Read already: a second tap and a tap on the home page's item write nothing.
  tapRow(list, 0);
  tapRow(list, 1);
  // Neither a repeat tap nor a tap on the item read elsewhere writes another mark.
  EXPECT_EQ(readMarkCount(), before + 1);
  EXPECT_TRUE(takePushedPage(list));
}

TEST_F(VQNewsListViewControllerTest, AnItemWithoutAnIdOpensItsPageAndWritesNoMark) {
  portal.replyJSON(apiPath("xwlist.php"), R"({"status":1,"list":[{"title":"无编号"}]})");
  auto list = openList({"65"});
  ASSERT_TRUE(list);
  ASSERT_EQ(rows(list), 1);
  const long before = readMarkCount();
  tapRow(list, 0);
  // Without an id no mark is written and the item stays unread, but its page still opens.
  EXPECT_EQ(readMarkCount(), before);
  EXPECT_FALSE(list->itemAtIndex(0)->isRead);
  EXPECT_TRUE(takePushedPage(list));
}

TEST_F(VQNewsListViewControllerTest, FavouriteTypeByColumnKindAndVideoId) {
  portal.replyJSON(apiPath("xwlist.php"), newsReply({"11", "12v"}));
  portal.replyJSON(apiPath("xwimg.php"), R"({"status":1,"list":[{"id":"31","title":"新闻横幅"},
      {"id":"32","title":"视频横幅","vodid":"v32"}]})");
  struct Case {
    long nType;
    long news;
    long video;
  };
  // Each case gives the kind, then the type expected for a plain item and for a video. Kinds 0 and
  // 5 give 0 and 1; kinds 1 to 4 give 4 to 7 for both.
  const Case cases[] = {{0, 0, 1}, {1, 4, 4}, {2, 5, 5}, {3, 6, 6}, {4, 7, 7}, {5, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nType);
    auto list = openList({"65", "栏目", std::to_string(c.nType)});
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list->banners().size() == 2; }));
    const long marks = readMarkCount();
    for (long row = 0; row < 2; ++row) {
      tapRow(list, row);
      auto page = takePushedPage(list);
      ASSERT_TRUE(page) << row;
      // Row 0 expects the plain type and row 1 the video one.
      EXPECT_EQ(page->collectionType(), row == 0 ? c.news : c.video) << row;
    }
    for (std::size_t banner = 0; banner < 2; ++banner) {
      // The banner tap is called directly on the delegate method, as the ad view would on a click.
      list->adView_clickedAtIndex(list->adView(), banner);
      driver.runUntilIdle();
      auto page = takePushedPage(list);
      ASSERT_TRUE(page) << banner;
      EXPECT_EQ(page->collectionType(), banner == 0 ? c.news : c.video) << banner;
      EXPECT_EQ(page->URL()->absoluteString(),
                portal.rootURL() + "wap/showplay.php?aid=" + (banner == 0 ? "31" : "32"));
    }
    // Banners write no marks; the two rows' marks were written by the first case.
    EXPECT_EQ(readMarkCount(), c.nType == 0 ? marks + 2 : marks);
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

TEST_F(VQNewsListViewControllerTest, AfterAFailedRefreshALeftOverRowOpensNothing) {
  portal.replyJSON(apiPath("xwlist.php"), newsReply({"11", "12"}));
  auto list = openList({"65"});
  ASSERT_TRUE(list);
  portal.replyStatus(apiPath("xwlist.php"), 500);
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  waitForList(list, 2);
  // The fetcher keeps the 500 error.
  ASSERT_TRUE(list->listFetcher()->lastError());
  EXPECT_EQ(list->tableView()->visibleCells().size(), 2u);  // the old rows stay on screen
  const long marks = readMarkCount();
  tapRow(list, 0);
  // The tap pushes nothing, so the list stays on top and no mark is written.
  EXPECT_EQ(topController(), list);
  EXPECT_EQ(readMarkCount(), marks);
  // Filled again, a left-over row shows nothing of its old item.
  auto cell = list->tableView_cellForRowAtIndexPath(list->tableView(), NSIndexPath::indexPathForRow_inSection(0, 0));
  EXPECT_FALSE(std::dynamic_pointer_cast<VQNewsCell>(cell));
}

TEST_F(VQNewsListViewControllerTest, AColumnWithoutAnIdAsksForNothing) {
  auto list = std::make_shared<VQNewsListViewController>();
  // A bare model gives the screen no column id.
  list->setModel(std::make_shared<RUVKModel>());
  navigation()->pushViewController_animated(list, false);
  driver.runUntilIdle();
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(apiPath("xwlist.php")), 0u);
  EXPECT_EQ(portal.requestCount(apiPath("xwimg.php")), 0u);
  EXPECT_EQ(rows(list), 0);
  // No overlay is left behind even though no request was made.
  EXPECT_TRUE(waitForTouchOverlaysToLeave(0.5));
}

TEST_F(VQNewsListViewControllerTest, AListGoneBeforeItsReplyTakesItsOverlayOff) {
  portal.hold(apiPath("xwlist.php"));
  auto list = openScreen("VQNewsListViewController", {"65"});
  ASSERT_TRUE(portal.waitForRequests(apiPath("xwlist.php")));
  // The overlay is still up while the reply is held.
  EXPECT_FALSE(waitForTouchOverlaysToLeave(0.3));
  navigation()->popToRootViewControllerAnimated(false);
  // The test's reference is dropped, so nothing keeps the screen alive apart from the pending
  // request.
  list.reset();
  driver.runUntilIdle();
  driver.advance(1);
  // The overlay goes within 1 even though the reply is still held.
  EXPECT_TRUE(waitForTouchOverlaysToLeave(1));
  // Released at the end so the portal is not left holding a request.
  portal.release(apiPath("xwlist.php"));
}

// --- The row ---

class VQNewsCellTest : public NewsScreenTest {
 protected:
  static std::shared_ptr<VQNewsObj> newsCellItem(const std::string& id, bool video, std::shared_ptr<NSURL> picture) {
    auto item = std::make_shared<VQNewsObj>();
    item->mid = id;
    item->name = "标题" + id;
    item->hits = "42";
    if (video) item->vodid = "v" + id;
    if (picture) item->imgURLs = std::vector<std::shared_ptr<NSURL>>{picture};
    return item;
  }
};

TEST_F(VQNewsCellTest, AReusedRowKeepsNothingOfItsPreviousItem) {
  TestPortal::Reply png;
  png.contentType = "image/png";
  png.body = UIImagePNGRepresentation(UIImage::imageNamed("defaultimaglarge"));
  portal.reply("/pic/old.png", png);
  // The old picture is held, so it arrives after the cell has been given a new item.
  portal.hold("/pic/old.png");

  auto cell = std::make_shared<VQNewsCell>(UITableViewCellStyleDefault, "VQNewsCell");
  cell->setObj(newsCellItem("1", true, NSURL::URLWithString(portal.url("/pic/old.png"))));
  // A video item with a picture puts the mask layer on the image view's layer.
  EXPECT_EQ(cell->maskLayer()->superlayer(), cell->imgView()->layer().get());
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/pic/old.png") > 0; }));

  cell->setObj(newsCellItem("2", false, nullptr));
  // The next item has no video and no picture, so the mask is taken off.
  EXPECT_EQ(cell->maskLayer()->superlayer(), nullptr);
  EXPECT_EQ(cell->nameLabel()->text(), "标题2");
  portal.release("/pic/old.png");
  ASSERT_TRUE(waitUntilIdle());
  driver.runUntilIdle();
  ASSERT_TRUE(cell->imgView()->image());
  // After the late old picture is released the cell still shows the placeholder, so the late reply
  // never replaces it.
  EXPECT_EQ(cell->imgView()->image()->name(), "defaultimg");
  EXPECT_EQ(cell->hitsLabel()->text(), "42");
  EXPECT_EQ(cell->tagView()->image()->name(), "vod_click_count.png");
}

TEST_F(VQNewsCellTest, PostTimeReadsAsSecondsAndAnythingElseAsZero) {
  const std::string epoch = VQNewsCell::dateText(std::string("0"));
  // Missing, unreadable and empty times all read like "0". The fraction in "1700000000.9" is
  // dropped, so it reads the same as the whole seconds.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, epoch},
      {std::string("abc"), epoch},
      {std::string(""), epoch},
      {std::string("1700000000"), VQNewsCell::dateText(std::string("1700000000.9"))},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(VQNewsCell::dateText(text), expected) << text.value_or("(none)");
  }
  EXPECT_NE(VQNewsCell::dateText(std::string("1700000000")), epoch);
  // The text is a bare date of ten characters, with no time part.
  EXPECT_EQ(epoch.size(), 10u);  // yyyy-MM-dd
}

}  // namespace
