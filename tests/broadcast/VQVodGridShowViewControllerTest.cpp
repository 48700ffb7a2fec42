/*
 * Tests the three-column on-demand grid screen, which pages through xwlist.php for the column id
 * given as its first argument and shows the second as its title, together with the VideoLMCell row
 * for a column. vodGridReply builds the JSON replies, the fixture pins the default time zone so
 * dates render in one zone, and openGrid counts xwlist requests before opening so it can wait for
 * exactly one more and for the loading overlay to leave. The tests cover tile layout, paging,
 * tapping into an article, a failed refresh, a grid let go before its reply, and the row's layout
 * and reuse.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "broadcast/VQVodGridShowViewController.h"
#include "foundation/NSTimeZone.h"
#include "foundation/NSURL.h"
#include "framework/XBListFetcher.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/GridView.h"
#include "kits/ImageLoader.h"
#include "kits/PullToRefresh.h"
#include "news/GWebViewController.h"
#include "news/NewsScreenTest.h"
#include "news/VideoLMCell.h"
#include "portal/LMObject.h"
#include "portal/VQNewsObj.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

using VodGridQuery = std::map<std::string, std::string>;

// 2015-03-10 00:30 in Shanghai, still 03-09 in UTC.
constexpr const char* kVodGridPostTime = "1425918600";

// A "status"/"list" reply of on-demand items: an id ending in "v" is a video
// item, one ending in "n" has no picture.
std::string vodGridReply(const std::vector<std::string>& ids, int status = 1) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& id : ids) {
    nlohmann::json item = {{"id", id}, {"title", "节目" + id}, {"posttime", kVodGridPostTime}};
    // Suffix rules by example: "12n" gets neither vodid nor picture, "13v" gets a vodid and a
    // picture, and a plain id such as "11" gets only a picture.
    if (id.back() == 'v') item["vodid"] = "vod" + id;
    // picurl is an array holding one URL, not a plain string.
    if (id.back() != 'n') item["picurl"] = nlohmann::json::array({"http://127.0.0.1:1/vod/" + id + ".png"});
    list.push_back(item);
  }
  // status defaults to 1; passing another value builds a failure reply carrying the same items.
  return nlohmann::json{{"status", status}, {"list", list}}.dump();
}

class VQVodGridShowViewControllerTest : public NewsScreenTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp and cleared with a null zone after the base TearDown, so
    // everything the test drives runs in this zone.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    NewsScreenTest::SetUp();
  }
  void TearDown() override {
    NewsScreenTest::TearDown();
    NSTimeZone::setDefaultTimeZone(nullptr);
  }

  std::shared_ptr<VQVodGridShowViewController> openGrid(const std::vector<std::string>& arguments = {"43",
                                                                                                     "兰维故事"}) {
    // Counting first makes the wait below mean one request from this open, even when earlier steps
    // already asked xwlist.php.
    const std::size_t before = portal.requestCount(apiPath("xwlist.php"));
    auto grid =
        std::dynamic_pointer_cast<VQVodGridShowViewController>(openScreen("VQVodGridShowViewController", arguments));
    if (!grid) return nullptr;
    waitForGrid(before + 1);
    return grid;
  }
  // requests is the total xwlist.php count to reach, not an increment; after one open and two
  // refreshes a caller passes 3.
  void waitForGrid(std::size_t requests) {
    EXPECT_TRUE(portal.waitForRequests(apiPath("xwlist.php"), requests));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.runUntilIdle();
  }
  static std::vector<std::shared_ptr<UIView>> tileViews(const std::shared_ptr<VQVodGridShowViewController>& grid,
                                                        long index) {
    // An index without a cell gives an empty vector, so a size check fails instead of touching a
    // null cell.
    auto cell = grid->gridView()->cellForItemAtIndex(index);
    return cell ? cell->contentView()->subviews() : std::vector<std::shared_ptr<UIView>>{};
  }
};

TEST_F(VQVodGridShowViewControllerTest, ThreeTilesARowOfPictureTitleAndDate) {
  portal.replyJSON(apiPath("xwlist.php"), vodGridReply({"11", "12n", "13v", "14"}));
  auto grid = openGrid();
  ASSERT_TRUE(grid);
  EXPECT_EQ(portal.lastRequest(apiPath("xwlist.php"))->query, (VodGridQuery{{"lmid", "43"}, {"id", "0"}}));
  EXPECT_EQ(grid->title(), "兰维故事");

  // 320 wide: (320 − 40) / 3 across, a picture 3 / 4 of that, 50 under it.
  auto view = grid->gridView();
  EXPECT_DOUBLE_EQ(grid->itemWidth(), 280.0 / 3);
  // Picture height 70 is three quarters of 280/3; the tile's 120 is 70 picture, 2 gap, 36 title, 2
  // gap and 10 date, as the label frames below show.
  EXPECT_DOUBLE_EQ(grid->itemHeight(), 70);
  EXPECT_EQ(grid->sizeForItemsInGridView(view), CGSizeMake(280.0 / 3, 120));
  EXPECT_EQ(view->numberOfColumns(), 3);
  EXPECT_EQ(view->numberOfItems(), 4);
  EXPECT_FALSE(grid->gridView_canDeleteItemAtIndex(view, 0));

  const auto views = tileViews(grid, 0);
  ASSERT_EQ(views.size(), 3u);
  auto picture = std::dynamic_pointer_cast<UIImageView>(views[0]);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame(), CGRectMake(0, 0, 280.0 / 3, 70));
  EXPECT_TRUE(picture->clipsToBounds());
  EXPECT_DOUBLE_EQ(picture->layer()->borderWidth(), 1);
  EXPECT_TRUE(UIColorEqual(picture->layer()->borderColor(), UIColor::lightGrayColor()));
  // The picture's URL is the only element of the item's picurl array.
  EXPECT_EQ(ImageLoader::imageURL(picture)->absoluteString(), "http://127.0.0.1:1/vod/11.png");
  auto title = std::dynamic_pointer_cast<UILabel>(views[1]);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->frame(), CGRectMake(0, 72, 280.0 / 3, 36));
  EXPECT_EQ(title->text(), "节目11");
  EXPECT_EQ(title->numberOfLines(), 2);
  EXPECT_DOUBLE_EQ(title->font()->pointSize(), 14);
  auto date = std::dynamic_pointer_cast<UILabel>(views[2]);
  ASSERT_TRUE(date);
  // The date takes the last 10 points of the 120-point tile, from 110 down.
  EXPECT_EQ(date->frame(), CGRectMake(0, 110, 280.0 / 3, 10));
  EXPECT_EQ(date->textAlignment(), NSTextAlignmentCenter);
  EXPECT_EQ(date->text(), "2015-03-10");  // the device's day, not UTC's

  // No picture: the placeholder.
  auto plain = std::dynamic_pointer_cast<UIImageView>(tileViews(grid, 1)[0]);
  ASSERT_TRUE(plain && plain->image());
  EXPECT_EQ(plain->image()->name(), "defaultimg");

  // Reloads hand tiles out again; none keeps views of an earlier item.
  for (int i = 0; i < 3; ++i) {
    // Three reload and layout passes over four items; each tile must still hold three views
    // afterwards, not six or nine.
    view->reloadData();
    view->layoutSubviews();
  }
  for (long index = 0; index < 4; ++index) EXPECT_EQ(tileViews(grid, index).size(), 3u) << index;
  EXPECT_TRUE(driver.findViewWithText("节目14"));
}

TEST_F(VQVodGridShowViewControllerTest, NextPagesFollowTheLastItemHeld) {
  portal.replyJSON(apiPath("xwlist.php"), vodGridReply({"11", "12"}));
  auto grid = openGrid();
  ASSERT_TRUE(grid);
  portal.replyJSON(apiPath("xwlist.php"), vodGridReply({"13", "14"}));
  // Infinite scrolling asks for the page after "12", the last item held, and appends it, giving
  // four items.
  PullToRefresh::triggerInfiniteScrolling(*grid->gridView());
  ASSERT_TRUE(waitFor([&] { return grid->listFetcher()->list().size() == 4; }));
  driver.runUntilIdle();
  EXPECT_EQ(portal.lastRequest(apiPath("xwlist.php"))->query, (VodGridQuery{{"lmid", "43"}, {"id", "12"}}));
  EXPECT_EQ(grid->gridView()->numberOfItems(), 4);

  portal.replyJSON(apiPath("xwlist.php"), vodGridReply({"21"}));
  // Pull to refresh starts again from id "0" and replaces the held list, leaving one item; this is
  // the third xwlist request overall.
  PullToRefresh::triggerPullToRefresh(*grid->gridView());
  waitForGrid(3);
  EXPECT_EQ(portal.lastRequest(apiPath("xwlist.php"))->query, (VodGridQuery{{"lmid", "43"}, {"id", "0"}}));
  EXPECT_EQ(grid->gridView()->numberOfItems(), 1);
  EXPECT_EQ(grid->listFetcher()->pageSize(), 10);
}

TEST_F(VQVodGridShowViewControllerTest, ATapOpensTheArticleOfTheItemShown) {
  struct Case {
    const char* name;
    const char* id;
    long collectionType;
  };
  // A plain id opens with collection type 0 and a "v" id, which carries a vodid, with type 1; both
  // open the showplay.php URL built from the item id.
  const Case cases[] = {{"news item", "11", 0}, {"video item", "12v", 1}};
  portal.replyJSON(apiPath("xwlist.php"), vodGridReply({"11", "12v"}));
  auto grid = openGrid();
  ASSERT_TRUE(grid);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(driver.tapText(std::string("节目") + c.id));
    driver.runUntilIdle();
    auto page = std::dynamic_pointer_cast<GWebViewController>(topController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->dataObj()->mid, c.id);
    EXPECT_EQ(page->collectionType(), c.collectionType);
    EXPECT_EQ(page->URL()->absoluteString(), portal.rootURL() + "wap/showplay.php?aid=" + c.id);
    // Popping back to the grid lets the next case tap a tile again.
    navigation()->popToViewController_animated(grid, false);
    driver.runUntilIdle();
  }
  EXPECT_EQ(readMarkCount(), 0);  // opening writes no read mark

  // An index the loader does not hold opens nothing.
  grid->gridView_didTapOnItemAtIndex(grid->gridView(), 5);
  driver.runUntilIdle();
  EXPECT_EQ(topController(), grid);
}

// Only a reply with items reloads the grid: a failed refresh leaves the tiles
// of the last good reply (the loader holds none, so a tap opens nothing),
// and the next good reply replaces them.
TEST_F(VQVodGridShowViewControllerTest, AFailedRefreshKeepsTheTilesShown) {
  portal.replyJSON(apiPath("xwlist.php"), vodGridReply({"11", "12"}));
  auto grid = openGrid();
  ASSERT_TRUE(grid);
  ASSERT_TRUE(driver.findViewWithText("节目11"));
  // The refresh fails with HTTP 500; waitForGrid(2) waits for this second request, after which the
  // two earlier tiles still show.
  portal.replyStatus(apiPath("xwlist.php"), 500);
  PullToRefresh::triggerPullToRefresh(*grid->gridView());
  waitForGrid(2);
  EXPECT_EQ(grid->gridView()->numberOfItems(), 2);
  EXPECT_TRUE(driver.findViewWithText("节目12"));
  EXPECT_TRUE(driver.tapText("节目11"));
  driver.runUntilIdle();
  EXPECT_EQ(topController(), grid);

  portal.replyJSON(apiPath("xwlist.php"), vodGridReply({"13"}));
  PullToRefresh::triggerPullToRefresh(*grid->gridView());
  waitForGrid(3);
  EXPECT_EQ(grid->gridView()->numberOfItems(), 1);
  EXPECT_TRUE(driver.findViewWithText("节目13"));
  EXPECT_FALSE(driver.findViewWithText("节目11"));
}

TEST_F(VQVodGridShowViewControllerTest, AGridGoneBeforeItsReplyTakesItsOverlayOff) {
  // The held reply keeps the grid's loading overlay up, so the short wait below is expected to
  // time out.
  portal.hold(apiPath("xwlist.php"));
  auto grid = openScreen("VQVodGridShowViewController", {"43", "兰维故事"});
  ASSERT_TRUE(portal.waitForRequests(apiPath("xwlist.php")));
  EXPECT_FALSE(waitForTouchOverlaysToLeave(0.3));
  navigation()->popToRootViewControllerAnimated(false);
  // The pop and dropping the test's own reference happen while the request is still held; the
  // overlay must leave within a second regardless.
  grid.reset();
  driver.runUntilIdle();
  driver.advance(1);
  EXPECT_TRUE(waitForTouchOverlaysToLeave(1));
  // The reply is released only after the check, so the overlay's removal cannot come from it.
  portal.release(apiPath("xwlist.php"));
}

// --- The column row ---

class VideoLMCellTest : public NewsScreenTest {
 protected:
  // Builds a column whose name and description are fixed words followed by the id; a null logo
  // gives no picture URL.
  static std::shared_ptr<LMObject> videoLMColumn(const std::string& id, std::shared_ptr<NSURL> logo) {
    auto column = std::make_shared<LMObject>();
    column->mid = id;
    column->name = "栏目" + id;
    column->desc = "介绍" + id;
    column->logo = std::move(logo);
    return column;
  }
};

TEST_F(VideoLMCellTest, LogoNameAndTwoLinesOfDescriptionInARowOf70) {
  auto cell = std::make_shared<VideoLMCell>(UITableViewCellStyleDefault, "VideoLMCell");
  cell->setFrame(CGRectMake(0, 0, 320, 70));
  cell->setLiveObj(videoLMColumn("1", NSURL::URLWithString("http://127.0.0.1:1/lm1.png")));
  cell->layoutIfNeeded();
  cell->contentView()->layoutIfNeeded();

  // In a 320 × 70 row the logo sits at 10,10 sized 80 × 50; the name starts at 94, 4 past the
  // logo's right edge at 90, and ends at 316, 4 short of the row's edge.
  EXPECT_EQ(cell->imgView()->frame(), CGRectMake(10, 10, 80, 50));
  EXPECT_EQ(cell->imgView()->image()->name(), "defaultimg");  // until the logo arrives
  EXPECT_EQ(ImageLoader::imageURL(cell->imgView())->absoluteString(), "http://127.0.0.1:1/lm1.png");
  EXPECT_EQ(cell->nameLabel()->text(), "栏目1");
  EXPECT_DOUBLE_EQ(cell->nameLabel()->font()->pointSize(), 16);
  EXPECT_DOUBLE_EQ(cell->nameLabel()->frame().origin.x, 94);
  EXPECT_DOUBLE_EQ(cell->nameLabel()->frame().origin.y, 8);
  EXPECT_DOUBLE_EQ(CGRectGetMaxX(cell->nameLabel()->frame()), 316);
  EXPECT_EQ(cell->contentLabel()->text(), "介绍1");
  EXPECT_EQ(cell->contentLabel()->numberOfLines(), 2);
  // The description wraps by character over at most two lines and starts 4 points below the name.
  EXPECT_EQ(cell->contentLabel()->lineBreakMode(), NSLineBreakByCharWrapping);
  EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().origin.y, CGRectGetMaxY(cell->nameLabel()->frame()) + 4);
  // The bottom line is half a point tall, on the last half point of the 70-point row.
  EXPECT_EQ(cell->btLine()->frame(), CGRectMake(0, 69.5, 320, 0.5));
}

TEST_F(VideoLMCellTest, AReusedRowWithoutALogoShowsThePlaceholder) {
  TestPortal::Reply png;
  png.contentType = "image/png";
  png.body = UIImagePNGRepresentation(UIImage::imageNamed("defaultimaglarge"));
  // A real PNG is served for the old logo but held, so it arrives only after the cell has been
  // reused.
  portal.reply("/lm/old.png", png);
  portal.hold("/lm/old.png");

  auto cell = std::make_shared<VideoLMCell>(UITableViewCellStyleDefault, "VideoLMCell");
  cell->setLiveObj(videoLMColumn("1", NSURL::URLWithString(portal.url("/lm/old.png"))));
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/lm/old.png") > 0; }));
  // The cell is reused for a column without a logo while the old request is open; once released,
  // the late image must not replace the placeholder.
  cell->setLiveObj(videoLMColumn("2", nullptr));
  portal.release("/lm/old.png");
  ASSERT_TRUE(waitUntilIdle());
  driver.runUntilIdle();
  ASSERT_TRUE(cell->imgView()->image());
  EXPECT_EQ(cell->imgView()->image()->name(), "defaultimg");
  EXPECT_EQ(cell->nameLabel()->text(), "栏目2");
  EXPECT_EQ(cell->liveObj()->mid, "2");
}

}  // namespace
