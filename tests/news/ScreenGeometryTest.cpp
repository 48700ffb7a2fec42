// Where pushed screens put their bars, tables, pages and panels once they
// show: each screen lays itself out from the full screen when its view
// loads, and the navigation controller then places the view under the
// status and navigation bars. Checked in window coordinates after the push
// has finished, on two screen sizes.

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "account/VQBLViewController.h"
#include "account/VQLoginViewController.h"
#include "broadcast/NQBroadcastViewController.h"
#include "broadcast/NQPageVideoViewController.h"
#include "broadcast/VQBroadcastViewController.h"
#include "broadcast/VQLiveListViewController.h"
#include "broadcast/VQPagedVideoViewController.h"
#include "broadcast/VQTabedLiveViewController.h"
#include "foundation/NSURL.h"
#include "framework/RUVKLazyloadPageViewController.h"
#include "framework/RUVKTextView.h"
#include "framework/XBScrollSegmentControl.h"
#include "kits/FormScrollView.h"
#include "kits/ProgressHUD.h"
#include "news/GWebViewController.h"
#include "news/VQCommentCell.h"
#include "news/VQCommentListViewController.h"
#include "news/VQOtherViewController.h"
#include "news/VQPagePicViewController.h"
#include "news/VQPagedCollectionViewConroller.h"
#include "portal/FCHTTPClient.h"
#include "portal/FCUtil.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "portal/VQActiveVoeteObj.h"
#include "shell/AppDelegate.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/ShellTest.h"
#include "shell/VQErWeiMaViewController.h"
#include "shell/VQSettingViewController.h"
#include "support/TestPortal.h"
#include "graphics/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"
#include "uikit/UIWebView.h"
#include "uikit/ViewRenderer.h"

namespace {

// Converts the view's bounds to window coordinates through a null target view, so frames compare
// the same however deeply a view is nested.
CGRect inWindow(const std::shared_ptr<UIView>& view) { return view->convertRect_toView(view->bounds(), nullptr); }
// The y of a frame's top edge.
double top(const CGRect& r) { return r.origin.y; }
// The y of a frame's bottom edge, origin plus height.
double bottom(const CGRect& r) { return r.origin.y + r.size.height; }

// Makes the shell fixture's app, driver and navigation public, so the case lambdas, which receive
// a ScreenGeometryTest reference, can use them.
class ScreenGeometryTest : public ShellTest {
 public:
  using ShellTest::app;
  using ShellTest::driver;
  using ShellTest::navigation;

 protected:
  // After the base teardown, the shared HTTP client and the screen size are reset so the next test
  // starts on the default screen, not on this test's size or portal.
  void TearDown() override {
    ShellTest::TearDown();
    FCHTTPClient::resetSharedClientForTesting();
    UIScreen::mainScreen()->resetToSetting();
  }

  // A fresh application on a screen of that size.
  void launchOn(CGSize size) {
    // The size is set before launch so the app lays out on it from the start. The client is reset
    // after the server root changes so the new client uses the portal.
    UIScreen::mainScreen()->setSize(size);
    Settings::setServerRoot(portal.rootURL());
    FCHTTPClient::resetSharedClientForTesting();
    launch();
  }

 public:
  // Pushes the screen (animated, as the screens do) and lets the push end.
  template <class Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    // An animated push, then one second for the animation to end and an idle run for the layout
    // that follows. Returns the same screen so calls can be chained.
    navigation()->pushViewController_animated(screen, true);
    driver.advance(1);
    driver.runUntilIdle();
    return screen;
  }

  // A model with the given mid and a fixed name. The comment and article cases use mid "5".
  static std::shared_ptr<RUVKModel> record(const std::string& mid) {
    auto r = std::make_shared<RUVKModel>();
    r->mid = mid;
    r->name = "台风预警";
    return r;
  }

  // Pushes the comments of an item whose reply holds two comments and waits
  // for their rows.
  std::shared_ptr<VQCommentListViewController> pushComments() {
    // Serves two comments, the second spanning two lines. EXPECT rather than ASSERT is used
    // because the helper returns a value.
    portal.replyJSON("/do/myapi/conmmentlist.php", R"({"status":1,"list":[
        {"id":"2","content":"支持","username":"lanvey","posttime":"1700000000"},
        {"id":"1","content":"第一行\n第二行","username":"13812345678","posttime":"1700000000"}]})");
    auto comments = std::make_shared<VQCommentListViewController>();
    comments->setObj(record("5"));
    push(comments);
    EXPECT_TRUE(driver.runUntil([&] { return comments->tableView()->numberOfRowsInSection(0) == 2; }));
    driver.runUntilIdle();
    return comments;
  }
  std::shared_ptr<UIImage> screenPicture() {
    // Renders all visible windows at scale 1.0, so pixel coordinates equal points, as the keyboard
    // check indexes them.
    return ViewRenderer::renderScreen(driver.visibleWindows(), UIScreen::mainScreen()->bounds(), {1.0, nullptr});
  }

  TestPortal portal;
};

// The visible area of a pushed screen: from under the navigation bar (64) to
// the bottom edge of the screen.
// Each screen on each size in a fresh application, sandbox and run loop.
class ScreenGeometryCaseTest : public ScreenGeometryTest,
                               public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {};
// These counts must match the tables in the test body, which checks them before running.
constexpr std::size_t kScreenGeometrySizes = 2;
constexpr std::size_t kScreenGeometryCases = 16;

// Each parameter pair builds both tables, picks one size and one case, and runs that case in an
// application launched fresh on that size.
TEST_P(ScreenGeometryCaseTest, PushedScreensFillTheAreaUnderTheBars) {
  struct Size {
    const char* name;
    CGSize size;
  };
  const Size sizes[] = {{"320 x 568", {320, 568}}, {"375 x 667", {375, 667}}};
  struct Case {
    const char* name;
    std::function<void(ScreenGeometryTest&, double W, double H)> check;
  };
  const std::vector<Case> cases = {
      {"article page: page, line and bar down to the bottom edge, font panel below it",
       [](ScreenGeometryTest& t, double W, double H) {
         auto page = std::make_shared<GWebViewController>();
         page->setDataObj(record("5"));
         page->setURL(NSURL::URLWithString(FCUtil::webUrlStringWithID(std::string("5"))));
         t.push(page);
         // The view holds the height left under the bars, for example 568 - 64 = 504.
         EXPECT_EQ(page->view()->bounds().size.height, H - 64);
         EXPECT_EQ(top(inWindow(page->webView())), 64);
         EXPECT_EQ(bottom(inWindow(page->webView())), H - 50) << "the page ends at the line above the bar";
         // The bar is 49 high on the bottom edge. The web view ends one point above it, which
         // leaves the 1-point line between them.
         EXPECT_EQ(inWindow(page->ctabBar()), CGRectMake(0, H - 49, W, 49));
         EXPECT_GE(top(inWindow(page->fontSetting())), H) << "the font panel starts hidden";
         // A tap at the bar's middle lands on the font button; the panel
         // then shows directly above the 1-point line.
         ASSERT_TRUE(t.driver.tapAtPoint(CGPointMake(W * 0.875, H - 25)));
         t.driver.advance(0.31);
         EXPECT_EQ(page->clickTimes(), 1);
         // The panel is 50 high and ends at H - 50, on top of the line. On 568 it starts at 468.
         EXPECT_EQ(inWindow(page->fontSetting()), CGRectMake(0, H - 100, W, 50));
       }},
      {"vote page: the same bar on the bottom edge",
       [](ScreenGeometryTest& t, double W, double H) {
         auto topic = std::make_shared<VQActiveVoeteObj>();
         topic->mid = "9";
         auto page = std::make_shared<GWebViewController>();
         page->setDataObj(topic);
         page->setURL(NSURL::URLWithString(FCUtil::activeVoteWebUrlStringWithID(std::string("9"))));
         t.push(page);
         EXPECT_EQ(inWindow(page->ctabBar()), CGRectMake(0, H - 49, W, 49));
         EXPECT_GE(top(inWindow(page->fontSetting())), H);
       }},
      {"comment list: the table ends at the input bar on the bottom edge",
       [](ScreenGeometryTest& t, double W, double H) {
         auto comments = std::make_shared<VQCommentListViewController>();
         comments->setObj(record("5"));
         t.push(comments);
         // The input bar is 40 high on the bottom edge, and the table ends exactly where the bar
         // begins.
         EXPECT_EQ(inWindow(comments->critiqueView()), CGRectMake(0, H - 40, W, 40));
         EXPECT_EQ(top(inWindow(comments->tableView())), 64);
         EXPECT_EQ(bottom(inWindow(comments->tableView())), H - 40);
       }},
      {"comment list: the line and grey band under each comment span its row",
       [](ScreenGeometryTest& t, double W, double) {
         auto comments = t.pushComments();
         for (long row = 0; row < 2; ++row) {
           SCOPED_TRACE(row);
           auto cell = std::dynamic_pointer_cast<VQCommentCell>(
               comments->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0)));
           ASSERT_TRUE(cell);
           const CGRect shown = inWindow(cell);
           // The cell is 10 points narrower than the screen.
           EXPECT_EQ(shown.size.width, W - 10);
           // The line and the band are the two subviews of btLine. Each must start and end with
           // the cell, and the band, the second one, must close the row at its bottom.
           const auto& parts = cell->btLine()->subviews();
           ASSERT_EQ(parts.size(), 2u) << "the line and the band";
           for (const auto& part : parts) {
             EXPECT_EQ(inWindow(part).origin.x, shown.origin.x);
             EXPECT_EQ(inWindow(part).size.width, shown.size.width);
           }
           EXPECT_EQ(bottom(inWindow(parts[1])), bottom(shown)) << "the band ends the row";
         }
       }},
      {"comment list with the keyboard up: the bar on the keyboard, the status bar left alone",
       [](ScreenGeometryTest& t, double W, double H) {
         auto comments = t.pushComments();
         // The picture taken before the keyboard opens is the reference for the status bar check.
         auto resting = t.screenPicture();
         ASSERT_TRUE(resting);
         ASSERT_TRUE(t.driver.tap(comments->textField()));
         t.driver.runUntilIdle();
         ASSERT_TRUE(UIKeyboard::isVisible());
         const double keyboardTop = UIKeyboard::frame().origin.y;
         // The keyboard is expected to be 216 points high on both sizes.
         EXPECT_EQ(keyboardTop, H - 216);
         EXPECT_EQ(bottom(inWindow(comments->critiqueView())), keyboardTop) << "no gap between the bar and the keyboard";
         EXPECT_LT(bottom(inWindow(comments->textField())), keyboardTop) << "the field shows above the keyboard";
         auto lifted = t.screenPicture();
         ASSERT_TRUE(lifted);
         // Just above the keyboard the bar's white shows, left of its field.
         for (int y = int(keyboardTop) - 5; y < int(keyboardTop); ++y) {
           // Masking off the top byte compares only the three colour bytes, which must all be full
           // white at x = 4 in the five rows just above the keyboard.
           EXPECT_EQ(lifted->pixelAt(4, y) & 0xFFFFFFu, 0xFFFFFFu) << "y " << y;
         }
         // The status bar shows as it did before the list moved up behind it.
         int changed = 0;
         // Every pixel in the top 20 rows, across the full width, must match the picture taken
         // before the lift.
         for (int y = 0; y < 20; ++y) {
           for (int x = 0; x < int(W); ++x) changed += lifted->pixelAt(x, y) != resting->pixelAt(x, y);
         }
         EXPECT_EQ(changed, 0) << "pixels of the status bar changed by the lift";
       }},
      {"other-services pager: bar under the navigation bar, pages down to the bottom edge",
       [](ScreenGeometryTest& t, double W, double H) {
         auto pager = std::make_shared<VQOtherViewController>();
         pager->setLmid(std::string("46"));
         pager->setCusTitle(std::string("便民服务"));
         t.push(pager);
         // The segment bar is 32 high at 64, so the pages start at 96 and run to the bottom edge.
         EXPECT_EQ(inWindow(pager->segment()), CGRectMake(0, 64, W, 32));
         EXPECT_EQ(inWindow(pager->pageViewController()->view()), CGRectMake(0, 96, W, H - 96));
       }},
      {"picture gallery",
       [](ScreenGeometryTest& t, double W, double H) {
         // The gallery, on-demand pager and favourites share the segment-and-pages layout of the
         // other-services pager.
         auto pager = t.push(std::make_shared<VQPagePicViewController>());
         EXPECT_EQ(inWindow(pager->segment()), CGRectMake(0, 64, W, 32));
         EXPECT_EQ(inWindow(pager->pageViewController()->view()), CGRectMake(0, 96, W, H - 96));
       }},
      {"on-demand pager",
       [](ScreenGeometryTest& t, double W, double H) {
         auto pager = t.push(std::make_shared<VQPagedVideoViewController>());
         EXPECT_EQ(inWindow(pager->segment()), CGRectMake(0, 64, W, 32));
         EXPECT_EQ(inWindow(pager->pageViewController()->view()), CGRectMake(0, 96, W, H - 96));
       }},
      {"favourites",
       [](ScreenGeometryTest& t, double W, double H) {
         auto pager = t.push(std::make_shared<VQPagedCollectionViewConroller>());
         EXPECT_EQ(inWindow(pager->segment()), CGRectMake(0, 64, W, 32));
         EXPECT_EQ(inWindow(pager->pageViewController()->view()), CGRectMake(0, 96, W, H - 96));
       }},
      {"直播: both pages fill the container to the bottom edge, the stations end at their band",
       [](ScreenGeometryTest& t, double W, double H) {
         auto live = t.push(std::make_shared<VQTabedLiveViewController>());
         EXPECT_EQ(inWindow(live->segment()), CGRectMake(0, 64, W, 32));
         EXPECT_EQ(inWindow(live->pageContorller()->view()), CGRectMake(0, 96, W, H - 96));
         // The container holds two pages: the TV list first, then the radio page, which is reached
         // by tapping its tab.
         const auto& pages = live->pageContorller()->viewControllers();
         ASSERT_EQ(pages.size(), 2u);
         auto tv = std::dynamic_pointer_cast<VQLiveListViewController>(pages[0]);
         auto radio = std::dynamic_pointer_cast<VQBroadcastViewController>(pages[1]);
         ASSERT_TRUE(tv && radio);
         EXPECT_EQ(inWindow(tv->view()), CGRectMake(0, 96, W, H - 96));
         EXPECT_EQ(bottom(inWindow(tv->tableView())), H) << "the TV list ends at the bottom edge";
         ASSERT_TRUE(t.driver.tapText("电台"));
         t.driver.advance(1);
         t.driver.runUntilIdle();
         EXPECT_EQ(inWindow(radio->view()), CGRectMake(0, 96, W, H - 96));
         // The radio band is 64 high on the bottom edge, and the station table fills the space
         // from 96 down to the band.
         EXPECT_EQ(inWindow(radio->viewPlayContent()), CGRectMake(0, H - 64, W, 64)) << "the band on the bottom edge";
         EXPECT_EQ(top(inWindow(radio->tableView())), 96);
         EXPECT_EQ(bottom(inWindow(radio->tableView())), H - 64) << "the stations end at the band";
       }},
      {"QR page: the code and its caption where the page puts them",
       [](ScreenGeometryTest& t, double W, double H) {
         auto qr = t.push(std::make_shared<VQErWeiMaViewController>());
         // On 320 x 568, y = (568 - 320 - 80) / 2 - 44 = 40, so the code sits at (80, 104, 160,
         // 160) and its caption at y 264. The max keeps y at least 5 on short screens.
         const double side = W / 2, y = std::max(5.0, (H - W - 80) / 2 - 44);
         EXPECT_EQ(inWindow(qr->iosEWMImg()), CGRectMake(W / 4, 64 + y, side, side));
         EXPECT_EQ(inWindow(qr->iosText()), CGRectMake(W / 4, 64 + y + side, side, 30));
         ASSERT_TRUE(qr->iosEWMImg()->image());
         EXPECT_EQ(qr->iosEWMImg()->image()->name().value_or(""), "ewm.png");
       }},
      {"log-in form right under the navigation bar",
       [](ScreenGeometryTest& t, double W, double) {
         auto login = t.push(std::make_shared<VQLoginViewController>());
         EXPECT_EQ(top(inWindow(login->scrollView())), 64);
         // The first field sits 10 points below the bar, inset 10 on each side and 40 high.
         EXPECT_EQ(inWindow(login->nameField()), CGRectMake(10, 74, W - 20, 40));
       }},
      {"log-in pushed from the comments: the title shows whole beside a shortened back button",
       [](ScreenGeometryTest& t, double W, double) {
         auto comments = std::make_shared<VQCommentListViewController>();
         auto item = record("5");
         // A long item name gives the back button a long title to shorten.
         item->name = "兰维市二〇二六年第十七号台风预警与全市防汛应急响应通知";
         comments->setObj(item);
         t.push(comments);
         t.push(std::make_shared<VQLoginViewController>());
         auto bar = t.navigation()->navigationBar();
         auto title = bar->titleLabel();
         ASSERT_TRUE(title);
         EXPECT_EQ(title->text(), "登录");
         // The title label is at least as wide as its text needs, so it is not cut. The back
         // button ends before the title begins and takes at most half the width.
         EXPECT_GE(title->frame().size.width, title->sizeThatFits(CGSizeZero).width);
         auto back = bar->backButton();
         ASSERT_TRUE(back);
         EXPECT_LE(back->frame().origin.x + back->frame().size.width, title->frame().origin.x);
         EXPECT_LE(back->frame().size.width, W / 2);
       }},
      {"news-tip form right under the navigation bar",
       [](ScreenGeometryTest& t, double W, double) {
         auto tip = t.push(std::make_shared<VQBLViewController>());
         EXPECT_EQ(top(inWindow(tip->scrollView())), 64);
         // The text view sits at the same inset as the log-in field, 125 high.
         EXPECT_EQ(inWindow(tip->textView()), CGRectMake(10, 74, W - 20, 125));
       }},
      {"personal centre: header, favourites button and settings, the section title over no row",
       [](ScreenGeometryTest& t, double W, double H) {
         ASSERT_TRUE(t.driver.tapText("我的"));
         t.driver.runUntilIdle();
         auto centre = std::dynamic_pointer_cast<VQSettingViewController>(
             t.app->mainvc()->pageViewController()->visibleController());
         ASSERT_TRUE(centre);
         // The header takes a quarter of the screen height, 142 on 568, followed by the 50-point
         // button. On 568 the table therefore starts at 64 + 142 + 50 = 256.
         EXPECT_EQ(inWindow(centre->topView()), CGRectMake(0, 64, W, H / 4));
         EXPECT_EQ(inWindow(centre->myCollection()), CGRectMake(0, 64 + H / 4, W, 50));
         const double tableTop = 64 + H / 4 + 50;
         EXPECT_EQ(top(inWindow(centre->tableView())), tableTop);
         auto title = t.driver.findViewWithText("系统设置");
         ASSERT_TRUE(title);
         auto firstRow = centre->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(0, 0));
         ASSERT_TRUE(firstRow);
         // The section title is 30 high, inset 15 on each side, with the first row directly under
         // it.
         EXPECT_EQ(inWindow(title), CGRectMake(15, tableTop, W - 30, 30));
         EXPECT_EQ(top(inWindow(firstRow)), tableTop + 30);
         // Row 4, the fifth row, must end above the 49-point tab bar.
         auto lastRow = centre->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(4, 0));
         ASSERT_TRUE(lastRow);
         EXPECT_LE(bottom(inWindow(lastRow)), H - 49) << "every row above the tab bar";
       }},
      {"radio page: the header band under the segment bar, the stations below it",
       [](ScreenGeometryTest& t, double W, double) {
         // Lists for both tabs are served before the video tab opens, so each page's first load
         // has an answer.
         t.portal.replyJSON(
             "/do/myapi/livelist.php",
             R"({"status":1,"list":[{"id":"1","title":"新闻综合","liveurl":"http://127.0.0.1:1/live/1.m3u8"}]})");
         t.portal.replyJSON("/do/myapi/radiolist.php", R"({"status":1,"list":[{"id":"1","title":"交通广播"}]})");
         ASSERT_TRUE(t.driver.tapText("视频"));
         t.driver.runUntilIdle();
         auto videos = std::dynamic_pointer_cast<NQPageVideoViewController>(
             t.app->mainvc()->pageViewController()->visibleController());
         ASSERT_TRUE(videos);
         // The TV page's first load puts its overlay over the tab for a moment.
         ASSERT_TRUE(t.driver.runUntil([&] {
           t.driver.advance(0.5);
           return ProgressHUD::visibleHUDs().empty();
         })) << ProgressHUD::describeVisibleHUDs();
         auto touched = t.driver.tapText("电台");
         ASSERT_TRUE(touched) << touched.reason;
         t.driver.advance(1);
         t.driver.runUntilIdle();
         auto radio =
             std::dynamic_pointer_cast<NQBroadcastViewController>(videos->pageViewController()->visibleController());
         ASSERT_TRUE(radio);
         const double pageTop = bottom(inWindow(videos->segment()));
         // The band keeps a 640 : 180 shape at full width, 90 high on a 320 screen.
         const double Hh = W * 180 / 640;
         EXPECT_EQ(inWindow(radio->viewPlayContent()), CGRectMake(0, pageTop, W, Hh));
         EXPECT_EQ(top(inWindow(radio->tableView())), pageTop + Hh);
         // Waits until the one served station fills the table's single row before looking for its
         // title.
         ASSERT_TRUE(t.driver.runUntil([&] {
           t.driver.advance(0.5);
           return radio->tableView()->numberOfRowsInSection(0) == 1;
         }));
         EXPECT_TRUE(t.driver.isShowing(radio->playButton()));
         EXPECT_TRUE(t.driver.findViewWithText("交通广播"));
       }},
  };
  // Catches a table that has grown or shrunk without the instantiation counts changing with it.
  ASSERT_EQ(std::size(sizes), kScreenGeometrySizes) << "each size runs as tests of its own";
  ASSERT_EQ(cases.size(), kScreenGeometryCases) << "each case runs as a test of its own";
  const auto& s = sizes[std::get<0>(GetParam())];
  const auto& c = cases[std::get<1>(GetParam())];
  SCOPED_TRACE(std::string(s.name) + ": " + c.name);
  // The size is applied and the app launched before the case runs. The case receives that size's
  // width and height.
  launchOn(s.size);
  c.check(*this, s.size.width, s.size.height);
}

// Combining the two ranges yields 2 x 16 = 32 tests, each with its own fixture and launch.
INSTANTIATE_TEST_SUITE_P(EachSizeAndCase, ScreenGeometryCaseTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, kScreenGeometrySizes),
                                            ::testing::Range<std::size_t>(0, kScreenGeometryCases)));

}  // namespace
