/*
 * Tests the home page: banners and index sections loaded into the header and table, header
 * geometry per screen size, failure and retry paths, row and banner taps, and grid entries. Each
 * test serves the portal replies it needs, launches through the HomePageTest helpers, and then
 * drives the page through the UI test driver or its table and ad-view callbacks. Parameterised
 * suites give every case a fresh application. Row taps are checked for read marks, table reloads,
 * the pushed article and the shared radio player's state.
 */
#include "VQMainViewControllerTest.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Base/KDBaseViewController.h"
#include "account/VQLoginViewController.h"
#include "account/VQSubjectVoteListViewController.h"
#include "broadcast/CustomPlayer.h"
#include "broadcast/LiveWebViewPlayerViewController.h"
#include "broadcast/NQBroadcastViewController.h"
#include "framework/FMPAImageView.h"
#include "foundation/NSURL.h"
#include "framework/AdView.h"
#include "framework/XBListFetcher.h"
#include "graphics/UIColor.h"
#include "kits/PullToRefresh.h"
#include "news/GWebViewController.h"
#include "news/VQNewsListViewController.h"
#include "portal/FCUser.h"
#include "portal/Settings.h"
#include "portal/UIColor+QELA.h"
#include "portal/VQImageObj.h"
#include "portal/VQIndexModel.h"
#include "shell/HomeItemView.h"
#include "shell/MainPageLargeCell.h"
#include "shell/MainPageSmallCell.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/VQMainViewController.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarItem.h"

namespace {

class VQMainViewControllerTest : public HomePageTest {
 protected:
  std::shared_ptr<UIViewController> topController() const {
    auto nav = navigation();
    return nav ? nav->topViewController() : nullptr;
  }
  // Searches the table header's subviews two levels deep for the HomeItemView with that tag, and
  // returns null if there is none.
  std::shared_ptr<HomeItemView> gridItem(const std::shared_ptr<VQMainViewController>& page, long tag) {
    for (auto& part : page->tableView()->tableHeaderView()->subviews()) {
      for (auto& view : part->subviews()) {
        auto item = std::dynamic_pointer_cast<HomeItemView>(view);
        if (item && item->tag() == tag) return item;
      }
    }
    return nullptr;
  }
  void tapGridItem(const std::shared_ptr<VQMainViewController>& page, long tag) {
    // Waits first for overlays that take touches to leave, because a tap made while one shows
    // would reach the overlay instead of the item.
    ASSERT_TRUE(waitForTouchOverlaysToLeave());
    auto item = gridItem(page, tag);
    ASSERT_TRUE(item);
    ASSERT_TRUE(driver.tap(item)) << tag;
    driver.runUntilIdle();
  }
  void tapRow(const std::shared_ptr<VQMainViewController>& page, long section, long row) {
    // Selects through the table's user selection path, as a touch would, then runs the loop so the
    // push finishes before the caller checks the top controller.
    page->tableView()->userSelectRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, section));
    driver.runUntilIdle();
  }
};

TEST_F(VQMainViewControllerTest, LoadsBannersAndSectionsIntoHeaderAndTable) {
  serveHome();
  auto page = launchHome();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->isGetData());

  // The index is fetched with a GET and no query string, and the fetcher's page size is 30.
  auto request = portal.lastRequest(apiPath("index.php"));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "GET");
  EXPECT_EQ(request->queryString, "");
  EXPECT_EQ(page->listFetcher()->pageSize(), 30);

  ASSERT_EQ(page->banners().size(), 3u);
  EXPECT_EQ(page->adView()->imageCount(), 3u);
  EXPECT_EQ(page->adView_infoTextForIndex(page->adView(), 1), "美食节开幕");
  // Index 3 is past the three banners, so no image comes back.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(page->imageForAdViewe_atIndex(page->adView(), 3)));

  auto table = page->tableView();
  ASSERT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);
  // Section headers: title, alternating bar colours, 34 high; a band under
  // every section but the last.
  const std::vector<std::string> titles{"要闻", "视听"};
  for (long s = 0; s < 2; ++s) {
    auto header = page->tableView_viewForHeaderInSection(table, s);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().size.height, 34);
    EXPECT_TRUE(UIColorEqual(header->backgroundColor(), UIColor_QELA::bgSegmentGrayColor()));
    auto bar = header->subviews().at(0);
    EXPECT_EQ(bar->frame(), CGRectMake(0, 0, 5, 34));
    // The bar is the main colour in section 0 and RGB(228, 0, 255) in section 1.
    EXPECT_TRUE(UIColorEqual(bar->backgroundColor(), s == 0 ? UIColor_QELA::mainColor() : UIColorRGB255(228, 0, 255)));
    auto label = std::dynamic_pointer_cast<UILabel>(header->subviews().at(1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), titles[s]);
    EXPECT_EQ(page->tableView_heightForHeaderInSection(table, s), 34);
  }
  // A 5-high band sits under section 0 only; section 1 is the last and has neither height nor
  // view.
  EXPECT_EQ(page->tableView_heightForFooterInSection(table, 0), 5);
  EXPECT_TRUE(page->tableView_viewForFooterInSection(table, 0));
  EXPECT_EQ(page->tableView_heightForFooterInSection(table, 1), 0);
  EXPECT_FALSE(page->tableView_viewForFooterInSection(table, 1));

  // Row 0 large (banner height), the others small (60).
  auto first = NSIndexPath::indexPathForRow_inSection(0, 1);
  auto second = NSIndexPath::indexPathForRow_inSection(1, 1);
  // Section 1 row 0 is the video item 2101. The first row of a section takes the banner height,
  // and later rows are 60 high.
  auto large = std::dynamic_pointer_cast<MainPageLargeCell>(page->tableView_cellForRowAtIndexPath(table, first));
  ASSERT_TRUE(large);
  EXPECT_EQ(large->selectionStyle(), UITableViewCellSelectionStyleNone);
  EXPECT_EQ(large->obj()->mid, "2101");
  EXPECT_TRUE(std::dynamic_pointer_cast<MainPageSmallCell>(page->tableView_cellForRowAtIndexPath(table, second)));
  EXPECT_EQ(page->tableView_heightForRowAtIndexPath(table, first), page->firstCellHeight());
  EXPECT_EQ(page->tableView_heightForRowAtIndexPath(table, second), 60);
}

// A home index of 10,000 items (a broken or hostile portal) shows with rows
// made only for what shows, and the table loaded a few times, not once an
// item: the work is counted, not timed (it once took a minute).
TEST_F(VQMainViewControllerTest, AnIndexOfTenThousandItemsMakesRowsOnlyForWhatShows) {
  constexpr int kItems = 10000;
  serveHome();
  std::string items;
  // Builds items with ids 30000 to 39999. Their reply replaces the index reply queued by
  // `serveHome`, leaving a single section.
  for (int i = 0; i < kItems; ++i) {
    if (i) items += ',';
    items += R"({"id":")" + std::to_string(30000 + i) + R"(","title":"条目 )" + std::to_string(i) + R"("})";
  }
  portal.replyJSON(apiPath("index.php"),
                   R"({"status":1,"list":[{"id":"11","name":"要闻","listdata":[)" + items + "]}]}");
  auto page = launchHome();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->isGetData());
  auto table = page->tableView();
  ASSERT_EQ(table->numberOfRowsInSection(0), kItems);
  // The limits count work rather than time it: fewer than 40 visible cells, fewer than 100 cell
  // requests and fewer than 10 reloads for 10,000 rows.
  EXPECT_LT(table->visibleCells().size(), 40u) << "rows only for what shows";
  EXPECT_LT(table->cellRequestCount(), 100u) << "rows made";
  EXPECT_LT(table->reloadCount(), 10u) << "loads of the table";
}

// Each screen size in a fresh application, sandbox and run loop.
class VQMainHeaderGeometryTest : public VQMainViewControllerTest,
                                 public ::testing::WithParamInterface<std::size_t> {};
// Must equal the number of rows in `cases`; the test asserts this, so a row added without raising
// the count fails instead of never running.
constexpr std::size_t kVQMainHeaderGeometryTestCount = 3;

TEST_P(VQMainHeaderGeometryTest, HeaderGeometryFollowsTheScreen) {
  struct Case {
    double width, height;
    double banner, itemWidth, grid, header;
    double firstItemY, secondRowY;
  };
  // The banner is width × 9 / 16 (320 gives 180, 375 gives 210.9375). The header is banner + grid
  // + 5.5 (180 + 176 + 5.5 = 361.5). The item width is floor((width − 155) / 4): 320 gives 41.25,
  // floored to 41.
  const Case cases[] = {
      {320, 480, 180, 41, 176, 361.5, 22, 93},
      {375, 667, 210.9375, 55, 215, 431.4375, 25, 115},
      {414, 736, 232.875, 64, 237, 475.375, 27, 126},
  };
  ASSERT_EQ(std::size(cases), kVQMainHeaderGeometryTestCount) << "each case runs as a test of its own";
  const auto& c = cases[GetParam()];
  SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
  UIScreen::mainScreen()->setSize(CGSizeMake(c.width, c.height));
  launch();
  auto page = home();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->view()->bounds().size.width, c.width);
  auto header = page->tableView()->tableHeaderView();
  EXPECT_DOUBLE_EQ(page->firstCellHeight(), c.banner);
  EXPECT_DOUBLE_EQ(page->adView()->frame().size.height, c.banner);
  EXPECT_DOUBLE_EQ(header->frame().size.height, c.header);
  auto one = gridItem(page, 1);
  auto five = gridItem(page, 5);
  auto eight = gridItem(page, 8);
  ASSERT_TRUE(one && five && eight);
  // Items are itemWidth + 20 high and start 25 from the left. Item 8 is in the fourth column, so
  // its x is 25 + 3 × (itemWidth + 35), which is 253 at a width of 320.
  EXPECT_EQ(one->frame(), CGRectMake(25, c.firstItemY, c.itemWidth, c.itemWidth + 20));
  EXPECT_EQ(five->frame().origin, CGPointMake(25, c.secondRowY));
  EXPECT_EQ(eight->frame().origin.x, 25 + 3 * (c.itemWidth + 35));
  auto grid = one->superview();
  EXPECT_DOUBLE_EQ(grid->frame().origin.y, c.banner);
  EXPECT_DOUBLE_EQ(grid->frame().size.height, c.grid);
  // Until a section reply arrives the table has no sections.
  EXPECT_EQ(page->tableView()->numberOfSections(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachCase, VQMainHeaderGeometryTest, ::testing::Range<std::size_t>(0, kVQMainHeaderGeometryTestCount));

TEST_F(VQMainViewControllerTest, IndexFailureShowsTheFailImageAndItsTapReloadsBoth) {
  serveHome();
  portal.replyStatus(apiPath("index.php"), 500);
  launch();
  auto page = home();
  ASSERT_TRUE(page);
  // Index replies 500 while banners still arrive, so the wait needs both the fetcher's error and
  // all three banners.
  ASSERT_TRUE(waitFor([&] { return page->listFetcher()->lastError() && page->banners().size() == 3; }));
  driver.runUntilIdle();
  EXPECT_FALSE(page->isGetData());
  EXPECT_EQ(page->tableView()->numberOfSections(), 0);  // banners came, sections did not
  auto failImage = page->refreshBtn();
  ASSERT_TRUE(driver.isShowing(failImage));

  serveHome();
  // Clearing the recorded requests makes the counts below count only the retry.
  portal.clearRequests();
  ASSERT_TRUE(driver.tap(failImage));
  // The fail image is highlighted at once on the tap and unhighlighted after the reload succeeds.
  EXPECT_TRUE(failImage->isHighlighted());
  ASSERT_TRUE(waitFor([&] { return page->isGetData(); }));
  driver.runUntilIdle();
  EXPECT_EQ(portal.requestCount(apiPath("index.php")), 1u);
  EXPECT_TRUE(portal.waitForRequests(apiPath("index_top.php")));
  EXPECT_EQ(portal.requestCount(apiPath("index_top.php")), 1u);
  EXPECT_FALSE(failImage->isHighlighted());
  EXPECT_FALSE(driver.isShowing(failImage));
  EXPECT_EQ(page->tableView()->numberOfSections(), 2);
}

TEST_F(VQMainViewControllerTest, BannerFailureKeepsTheBannersAndPullReloadsBoth) {
  serveHome();
  auto page = launchHome();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->banners().size(), 3u);
  portal.replyStatus(apiPath("index_top.php"), 500);
  portal.replyJSON(apiPath("index.php"),
                   R"({"status":1,"list":[{"id":"11","name":"要闻","listdata":[{"id":"2001","title":"民生实事"}]}]})");
  portal.clearRequests();
  PullToRefresh::triggerPullToRefresh(*page->tableView());
  // Waits in order for the new single section, the banner request, and its failed reply being
  // handed over, so the three banners checked below are the ones kept from before.
  ASSERT_TRUE(waitFor([&] { return page->tableView()->numberOfSections() == 1; }));
  ASSERT_TRUE(portal.waitForRequests(apiPath("index_top.php")));
  ASSERT_TRUE(waitForPortalReplies());
  EXPECT_EQ(page->banners().size(), 3u);
  EXPECT_EQ(page->adView()->imageCount(), 3u);
  // With one section, section 0 is the last one and gets no footer band.
  EXPECT_EQ(page->tableView_heightForFooterInSection(page->tableView(), 0), 0);
}

struct RowTapCase {
  const char* name;
  long section, row;
  bool alreadyRead;
  bool radioPlaying;
  // Read marks the tap should insert: 1 for an unread item, 0 for one already read.
  long expectedInserts;
  long collectionType;
  // True where a video article should pause the radio that was playing.
  bool radioPausedAfter;
};

// Each row tap in a fresh application, sandbox and run loop.
class VQMainRowTapTest : public VQMainViewControllerTest,
                         public ::testing::WithParamInterface<std::size_t> {};
constexpr std::size_t kVQMainRowTapTestCount = 6;

TEST_P(VQMainRowTapTest, RowTapWritesTheReadMarkAndOpensTheArticle) {
  // Section 0 rows are news with collection type 0, and section 1 row 0 is a video with type 1.
  // Only an unread item adds a mark and a table reload, and only a video with the radio on pauses
  // it and clears the lock screen title.
  const RowTapCase cases[] = {
      {"unread news, radio off", 0, 1, false, false, 1, 0, false},
      {"unread news, radio on", 0, 1, false, true, 1, 0, false},
      {"read news", 0, 0, true, true, 0, 0, false},
      {"unread video, radio on", 1, 0, false, true, 1, 1, true},
      {"read video, radio on", 1, 0, true, true, 0, 1, true},
      {"unread video, radio off", 1, 0, false, false, 1, 1, false},
  };
  ASSERT_EQ(std::size(cases), kVQMainRowTapTestCount) << "each case runs as a test of its own";
  const auto& c = cases[GetParam()];
  SCOPED_TRACE(c.name);
  serveHome();
  auto page = launchHome();
  ASSERT_TRUE(page);
  auto item = page->itemAtIndexPath(NSIndexPath::indexPathForRow_inSection(c.row, c.section));
  ASSERT_TRUE(item);
  item->isRead = c.alreadyRead;
  auto radio = CustomPlayer::sharedInstance();
  radio->setPlayobj(radioStation("1", "兰维之声"));
  radio->setIsApplicationEnterBackground(true);
  if (c.radioPlaying) radio->play();
  // Baselines taken before the tap, so the checks count only what the tap adds.
  const long before = readMarkCount();
  const auto reloads = page->tableView()->reloadCount();

  tapRow(page, c.section, c.row);

  EXPECT_EQ(readMarkCount() - before, c.expectedInserts);
  EXPECT_TRUE(item->isRead);
  // Each inserted mark reloads the table once; a read item reloads nothing.
  EXPECT_EQ(page->tableView()->reloadCount() - reloads, static_cast<unsigned long>(c.expectedInserts));
  auto article = std::dynamic_pointer_cast<GWebViewController>(topController());
  ASSERT_TRUE(article);
  EXPECT_EQ(article->dataObj().get(), item.get());
  EXPECT_EQ(article->collectionType(), c.collectionType);
  ASSERT_TRUE(article->URL());
  // News and video alike open the portal root's wap/showplay.php with the item's mid as aid.
  EXPECT_EQ(article->URL()->absoluteString(), portal.rootURL() + "wap/showplay.php?aid=" + *item->mid);
  EXPECT_EQ(radio->isPlaying(), c.radioPlaying && !c.radioPausedAfter);
  EXPECT_EQ(lockScreenTitle().has_value(), c.radioPlaying && !c.radioPausedAfter);
}

INSTANTIATE_TEST_SUITE_P(EachCase, VQMainRowTapTest, ::testing::Range<std::size_t>(0, kVQMainRowTapTestCount));

// A radio page kept by the video tab's pager while the home page pauses the
// radio for a video article shows the pause at once: its disc stops and its
// button offers play, so a tap on it starts the radio, not pauses it.
TEST_F(VQMainViewControllerTest, PausingTheRadioForAVideoStopsTheRadioPages) {
  serveHome();
  auto home = launchHome();
  ASSERT_TRUE(home);
  auto radio = CustomPlayer::sharedInstance();
  radio->setPlayobj(radioStation("1", "兰维之声"));
  radio->setIsApplicationEnterBackground(true);
  radio->play();
  auto radioPage = std::make_shared<NQBroadcastViewController>();
  // Touching `view()` loads the radio page, and `UpdatePlayControle` sets its button to the
  // playing state before the video tap.
  radioPage->view();
  radioPage->UpdatePlayControle();
  const auto buttonImage = [&] {
    auto image = radioPage->playButton()->imageForState(UIControlStateNormal);
    return image ? image->name().value_or("") : "";
  };
  ASSERT_EQ(buttonImage(), "video_control_btn_pause.png");
  // A layer speed above 0 means the disc turns; 0 means it stopped.
  ASSERT_GT(radioPage->backImageView()->layer()->speed(), 0);

  tapRow(home, 1, 0);  // a video item

  EXPECT_FALSE(radio->isPlaying());
  EXPECT_EQ(buttonImage(), "video_control_btn_play.png");
  EXPECT_EQ(radioPage->backImageView()->layer()->speed(), 0);
}

TEST_F(VQMainViewControllerTest, DuplicateReadMarkLeavesTheItemUnreadButOpensThePage) {
  serveHome();
  auto page = launchHome();
  ASSERT_TRUE(page);
  auto item = page->itemAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0));
  ASSERT_TRUE(item);
  ASSERT_FALSE(item->isRead);
  // The mark already exists, so the tap's insert is a duplicate.
  ASSERT_TRUE(insertReadMark(*item->mid));  // marked elsewhere after the cell was shown
  const long before = readMarkCount();
  page->tableView()->userSelectRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0));
  // Checked before the loop runs: the insert was attempted during selection and left both the
  // count and the item's flag unchanged.
  EXPECT_EQ(readMarkCount(), before);
  EXPECT_FALSE(item->isRead);
  driver.runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<GWebViewController>(topController()));
}

TEST_F(VQMainViewControllerTest, BannerTapOpensTheArticleWithoutReadMarkOrPausingTheRadio) {
  serveHome();
  auto page = launchHome();
  ASSERT_TRUE(page);
  auto radio = CustomPlayer::sharedInstance();
  radio->setPlayobj(radioStation("1", "兰维之声"));
  radio->setIsApplicationEnterBackground(true);
  radio->play();
  const long before = readMarkCount();

  // Banner 1 is item 1002, which has a vodid, hence collection type 1. A banner tap writes no read
  // mark and leaves the radio and lock screen title as they were.
  page->adView_clickedAtIndex(page->adView(), 1);
  driver.runUntilIdle();
  auto article = std::dynamic_pointer_cast<GWebViewController>(topController());
  ASSERT_TRUE(article);
  EXPECT_EQ(article->dataObj()->mid, "1002");
  EXPECT_EQ(article->collectionType(), 1);
  EXPECT_EQ(article->URL()->absoluteString(), portal.rootURL() + "wap/showplay.php?aid=1002");
  EXPECT_EQ(readMarkCount(), before);
  EXPECT_FALSE(page->banners()[1]->isRead);
  EXPECT_TRUE(radio->isPlaying());
  EXPECT_TRUE(lockScreenTitle().has_value());

  const auto depth = navigation()->viewControllers().size();
  // Index 3 is past the last banner, so nothing is pushed.
  page->adView_clickedAtIndex(page->adView(), 3);  // outside the banners
  driver.runUntilIdle();
  EXPECT_EQ(navigation()->viewControllers().size(), depth);
}

// A failed refresh leaves the page as it was: the rows shown stay whole
// (scrolled back into view too) and still open their articles.
TEST_F(VQMainViewControllerTest, RowsShownBeforeAFailedRefreshStayAndOpen) {
  serveHome();
  auto page = launchHome();
  ASSERT_TRUE(page);
  auto shown = page->itemAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0));
  ASSERT_TRUE(shown);
  portal.replyStatus(apiPath("index.php"), 500);
  page->freshList();
  ASSERT_TRUE(waitFor([&] { return page->listFetcher()->lastError() != nullptr; }));
  driver.runUntilIdle();
  EXPECT_TRUE(driver.isShowing(page->refreshBtn()));
  // The fetcher's list is empty after the failure, while the page keeps its two sections and still
  // returns the row's earlier item.
  EXPECT_TRUE(page->listFetcher()->list().empty());
  EXPECT_TRUE(page->isGetData());
  EXPECT_EQ(page->tableView()->numberOfSections(), 2);
  auto cell = page->tableView_cellForRowAtIndexPath(page->tableView(), NSIndexPath::indexPathForRow_inSection(1, 0));
  auto small = std::dynamic_pointer_cast<MainPageSmallCell>(cell);
  ASSERT_TRUE(small);
  EXPECT_EQ(page->itemAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0)), shown);
  EXPECT_TRUE(page->tableView_viewForHeaderInSection(page->tableView(), 1));
  // Section 0 row 1 is the same row as `shown`, so the pushed article must hold that very object.
  tapRow(page, 0, 1);
  auto article = std::dynamic_pointer_cast<GWebViewController>(topController());
  ASSERT_TRUE(article);
  EXPECT_EQ(article->dataObj().get(), shown.get());
}

// The load-failure picture over a page that shows rows lies in the table, in
// front of the rows: a drag on it scrolls the page (and a pull loads again),
// a tap on it loads again.
TEST_F(VQMainViewControllerTest, TheFailurePictureOverRowsLetsThePageScrollAndPull) {
  serveHome();
  auto page = launchHome();
  ASSERT_TRUE(page);
  portal.replyStatus(apiPath("index.php"), 500);
  PullToRefresh::triggerPullToRefresh(*page->tableView());
  ASSERT_TRUE(waitFor([&] { return page->listFetcher()->lastError() != nullptr; }));
  driver.runUntilIdle();
  auto image = page->refreshBtn();
  ASSERT_TRUE(driver.isShowing(image));
  auto table = page->tableView();
  const auto& views = table->subviews();
  ASSERT_FALSE(views.empty());
  // The fail image is the table's last subview, in front of the rows and the header.
  EXPECT_EQ(views.back(), image) << "in front of the rows and the header";

  const CGRect onScreen = image->convertRect_toView(image->bounds(), nullptr);
  const CGPoint centre = CGPointMake(CGRectGetMidX(onScreen), CGRectGetMidY(onScreen));
  // Dragging 300 points up from the image's centre scrolls the table, and the image's y follows
  // the content offset.
  ASSERT_TRUE(driver.swipeAtScreenPoint(centre, CGPointMake(0, -300)));
  driver.runUntilIdle();
  EXPECT_GT(table->contentOffset().y, 0);
  EXPECT_EQ(image->frame().origin.y, table->contentOffset().y) << "it stays over the part that shows";
  EXPECT_EQ(table->subviews().back(), image);

  serveHome();
  // Dragging down by the offset plus 200 brings the table back to the top and 200 past it, which
  // is the pull that reloads; the new replies then hide the image and show two sections.
  ASSERT_TRUE(driver.swipeAtScreenPoint(centre, CGPointMake(0, table->contentOffset().y + 200)));
  ASSERT_TRUE(waitFor([&] { return image->isHidden(); }));
  EXPECT_EQ(page->tableView()->numberOfSections(), 2);
}

TEST_F(VQMainViewControllerTest, ForumEntryWithAndWithoutAUser) {
  serveHome();
  auto page = launchHome();
  ASSERT_TRUE(page);

  tapGridItem(page, 4);
  EXPECT_TRUE(std::dynamic_pointer_cast<VQLoginViewController>(topController()));
  // Without a saved user, item 4 opens the login screen with no login block.
  EXPECT_FALSE(std::dynamic_pointer_cast<VQLoginViewController>(topController())->loginBlock());
  EXPECT_TRUE(driver.findViewWithText("请登录"));
  navigation()->popViewControllerAnimated(false);
  driver.runUntilIdle();

  auto user = std::make_shared<FCUser>();
  user->mid = "7";
  user->name = "张 三&admin=1";
  user->pwd = "p&w=d#1+2";
  ASSERT_TRUE(FCUser::saveCurrentUser(user));
  tapGridItem(page, 4);
  auto forum = std::dynamic_pointer_cast<LiveWebViewPlayerViewController>(topController());
  ASSERT_TRUE(forum);
  EXPECT_EQ(forum->curtitle(), "论坛");
  ASSERT_TRUE(forum->URL());
  // Name and password are percent-encoded, so space becomes %20, & %26, = %3D, # %23 and + %2B,
  // and they cannot add query fields of their own.
  EXPECT_EQ(forum->URL()->absoluteString(), portal.rootURL() + "bbs/discuz_login_api.php?action=login&username=" +
                                                "%E5%BC%A0%20%E4%B8%89%26admin%3D1&password=p%26w%3Dd%231%2B2");
}

TEST_F(VQMainViewControllerTest, GridItemsSwitchTabsAndOpenTheirScreens) {
  serveHome();
  Settings::setValue(Settings::kTrafficSiteURL, "https://traffic.example.org/query");
  Settings::setValue(Settings::kHospitalSiteURL, "https://hospital.example.org/");
  auto page = launchHome();
  ASSERT_TRUE(page);
  auto container = app->mainvc();
  auto selectedTitle = [&] {
    auto item = container->tabBar()->selectedItem();
    return item ? item->title().value_or("") : std::string();
  };

  const std::pair<long, const char*> tabs[] = {{1, "视频"}, {6, "互动"}, {8, "资讯"}};
  for (const auto& [tag, title] : tabs) {
    // Each tap starts from tab 0, and `home()` is called again for every tap because the tab
    // switch changes what the pager shows.
    container->ChangeIndex(0);
    driver.runUntilIdle();
    tapGridItem(home(), tag);
    EXPECT_EQ(selectedTitle(), title) << tag;
  }
  container->ChangeIndex(0);
  driver.runUntilIdle();
  // The page is fetched again from the pager after the switches instead of reusing the earlier
  // pointer.
  page = home();
  ASSERT_TRUE(page);

  tapGridItem(page, 2);
  auto votes = std::dynamic_pointer_cast<VQSubjectVoteListViewController>(topController());
  ASSERT_TRUE(votes);
  EXPECT_EQ(votes->colTitle(), "活动专题");
  navigation()->popViewControllerAnimated(false);

  tapGridItem(page, 3);
  auto food = std::dynamic_pointer_cast<VQNewsListViewController>(topController());
  ASSERT_TRUE(food);
  EXPECT_EQ(food->colTitle(), "美食");
  EXPECT_EQ(food->model()->mid, "65");
  navigation()->popViewControllerAnimated(false);

  // Items 5 and 7 open web pages whose URLs come from the Settings values set before launch.
  const std::tuple<long, const char*, const char*> sites[] = {{5, "违章查询", "https://traffic.example.org/query"},
                                                              {7, "挂号", "https://hospital.example.org/"}};
  for (const auto& [tag, title, url] : sites) {
    tapGridItem(page, tag);
    auto web = std::dynamic_pointer_cast<LiveWebViewPlayerViewController>(topController());
    ASSERT_TRUE(web) << tag;
    EXPECT_EQ(web->curtitle(), title);
    ASSERT_TRUE(web->URL());
    EXPECT_EQ(web->URL()->absoluteString(), url);
    navigation()->popViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

}  // namespace
