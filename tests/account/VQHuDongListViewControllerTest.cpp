/*
 * Exercises the post list screen against the test portal. openList pushes the screen for a
 * category and waits for its first page request; the tests then check paging queries, row heights,
 * the publish button, what a tap on each kind of row opens, and the failure image. Replies are
 * built by huDongListReply, whose status field also tells the fetcher whether more pages follow.
 * Posts are built by huDongListPost and then changed field by field to give each kind of row. The
 * last test switches the server root to a demo portal and checks that its posts cover every kind
 * of row the screen handles.
 */
#include "account/VQHuDongListViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DemoPortal.h"
#include "ScopedScreenSize.h"
#include "account/VQBLViewController.h"
#include "account/VQHuDongCell.h"
#include "account/VQLoginViewController.h"
#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/SinglePlayerView.h"
#include "foundation/NSURL.h"
#include "framework/UIViewController+PhotoBrowser.h"
#include "framework/UIViewController+PopupViewController.h"
#include "framework/XBListFetcher.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/BrowserPhoto.h"
#include "kits/PhotoBrowser.h"
#include "kits/ProgressHUD.h"
#include "kits/PullToRefresh.h"
#include "news/GWebViewController.h"
#include "news/NewsScreenTest.h"
#include "portal/FCHTTPClient.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/HDModel.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

using nlohmann::json;
using HuDongListQuery = std::map<std::string, std::string>;

// A "status"/"list" reply of posts.
std::string huDongListReply(const std::vector<json>& posts, int status = 1) {
  // Status 1 is a normal page. The paging test sends 0 to say that no further page follows.
  return json{{"status", status}, {"list", posts}}.dump();
}

json huDongListPost(const std::string& id, const std::string& text = "小区门口的路灯坏了") {
  // posttime 0 and type img by default. Tests override type, picurl or vodid to get the other
  // kinds of row.
  return {{"id", id}, {"title", "江边人"}, {"description", text}, {"posttime", "0"}, {"type", "img"}};
}

class VQHuDongListViewControllerTest : public NewsScreenTest {
 protected:
  void TearDown() override {
    // Stills of video rows still being made would count in the row tests.
    EXPECT_TRUE(waitFor([] { return VQHuDongCell::stillsPendingForTesting() == 0; }));
    // Logs the user out, so the user saved by the publish test does not carry into later tests.
    FCUser::clearCurrentUser();
    NewsScreenTest::TearDown();
  }

  // Pushes the post list of a category and waits for its first reply.
  std::shared_ptr<VQHuDongListViewController> openList(const char* lmid = "71") {
    // Counting requests before the push lets the wait below catch this screen's own first request,
    // even when earlier steps already asked the same path.
    const std::size_t before = portal.requestCount(apiPath("baoliao.php"));
    auto category = std::make_shared<RUVKModel>();
    category->mid = lmid;
    category->name = "爆料";
    auto list = std::make_shared<VQHuDongListViewController>();
    list->setModel(category);
    navigation()->pushViewController_animated(list, false);
    driver.runUntilIdle();
    EXPECT_TRUE(portal.waitForRequests(apiPath("baoliao.php"), before + 1));
    // Waits out touch overlays so later taps reach the table rather than an overlay.
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.runUntilIdle();
    return list;
  }
  void tapRow(const std::shared_ptr<VQHuDongListViewController>& list, long row) {
    // Selects the row as a user tap would, then runs to idle so any push, popup or presentation
    // has finished.
    list->tableView()->userSelectRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    driver.runUntilIdle();
  }
  long rows(const std::shared_ptr<VQHuDongListViewController>& list) {
    return list->tableView()->numberOfRowsInSection(0);
  }
  // Measures text the way the row lays it out: Arial 15, 4 points of line spacing and a 280-point
  // cap. The results compare exactly with getTheHeight.
  static double textHeight(const std::string& text, double width) {
    TextStyle style;
    style.font = UIFont::fontWithName_size("Arial", 15);
    style.maxWidth = width;
    style.lineSpacing = 4;  // as the row draws it
    style.maxHeight = 280;
    return TextMeasure::layoutText(text, style).size.height;
  }
  static bool toastShows(const std::string& text) {
    for (const auto& hud : ProgressHUD::visibleHUDs()) {
      if (hud->labelText() == text) return true;
    }
    return false;
  }
};

TEST_F(VQHuDongListViewControllerTest, PagesAreAskedByCategoryAndTheLastPostsId) {
  portal.replyJSON(apiPath("baoliao.php"), huDongListReply({huDongListPost("5006"), huDongListPost("5005")}));
  auto list = openList("72");
  // The first page asks only by category, with no id.
  EXPECT_EQ(portal.lastRequest(apiPath("baoliao.php"))->query, (HuDongListQuery{{"lmid", "72"}}));
  EXPECT_EQ(rows(list), 2);
  auto cell = std::dynamic_pointer_cast<VQHuDongCell>(
      list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->obj()->mid, "5005");

  // Status 0 on this page tells the fetcher that no page follows.
  portal.replyJSON(apiPath("baoliao.php"), huDongListReply({huDongListPost("5004")}, 0));
  PullToRefresh::triggerInfiniteScrolling(*list->tableView());
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() == 3; }));
  driver.runUntilIdle();
  // The next page passes the id of the last post shown, 5005, as its cursor.
  EXPECT_EQ(portal.lastRequest(apiPath("baoliao.php"))->query, (HuDongListQuery{{"lmid", "72"}, {"id", "5005"}}));
  EXPECT_EQ(rows(list), 3);

  // The last reply said no more pages follow: scrolling asks for nothing.
  const std::size_t asked = portal.requestCount(apiPath("baoliao.php"));
  list->loadMore();
  driver.runUntilIdle();
  EXPECT_EQ(portal.requestCount(apiPath("baoliao.php")), asked);

  // Pulling down asks for the first page again, without a cursor.
  portal.replyJSON(apiPath("baoliao.php"), huDongListReply({huDongListPost("5007")}));
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() == 1; }));
  EXPECT_EQ(portal.lastRequest(apiPath("baoliao.php"))->query, (HuDongListQuery{{"lmid", "72"}}));
}

TEST_F(VQHuDongListViewControllerTest, RowHeightsFollowTheTextAndThePicture) {
  const std::string line = "今天早上的大雾";
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "周末带娃去了新开的科技馆，";
  json withPicture = huDongListPost("1", line);
  withPicture["picurl"] = json::array({"http://127.0.0.1:1/p.png"});
  json longWithPicture = huDongListPost("3", longText);
  longWithPicture["picurl"] = json::array({"http://127.0.0.1:1/q.png"});
  portal.replyJSON(apiPath("baoliao.php"), huDongListReply({withPicture, huDongListPost("2", line), longWithPicture,
                                                            huDongListPost("4", longText), huDongListPost("5", "")}));
  auto list = openList();
  ASSERT_EQ(rows(list), 5);
  // The text width is the view width less 20, for example 300 on a 320-point-wide view.
  const double width = list->view()->bounds().size.width;
  EXPECT_EQ(list->contentWidth(), width - 20);
  const double oneLine = textHeight(line, width - 20);
  ASSERT_GT(oneLine, 10);
  ASSERT_LT(oneLine, 25);
  // A row is the text height plus 51, plus 70 more for a picture, which makes 121. A one-line post
  // with a picture is therefore oneLine + 121 tall.
  EXPECT_EQ(list->getTheHeight(0), oneLine + 121);
  EXPECT_EQ(list->getTheHeight(1), oneLine + 51);
  // A long text counts the whole lines that fit in 280 points.
  EXPECT_GT(list->getTheHeight(2), 280 - 20 + 121);
  EXPECT_LE(list->getTheHeight(2), 280 + 121);
  // The same text without a picture is 70 points shorter.
  EXPECT_EQ(list->getTheHeight(3), list->getTheHeight(2) - 121 + 51);
  // Empty text adds nothing, leaving only the fixed 51.
  EXPECT_EQ(list->getTheHeight(4), 51);
  EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(0, 0)).size.height,
            oneLine + 121);
  // What a row draws stays inside it: the whole text (cut at 280 points)
  // above the picture, the picture above the row's bottom.
  for (long row : {0L, 1L, 2L, 3L}) {
    SCOPED_TRACE(row);
    auto cell = std::dynamic_pointer_cast<VQHuDongCell>(
        list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0)));
    // Rows off screen have no cell yet; scrolling each one to the top makes the table build it.
    if (!cell) {
      list->tableView()->scrollToRowAtIndexPath_atScrollPosition_animated(
          NSIndexPath::indexPathForRow_inSection(row, 0), UITableViewScrollPositionTop, false);
      driver.runUntilIdle();
      cell = std::dynamic_pointer_cast<VQHuDongCell>(
          list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0)));
    }
    ASSERT_TRUE(cell);
    cell->layoutIfNeeded();
    const double rowHeight = list->getTheHeight(row);
    const CGRect text = cell->contentLabel()->convertRect_toView(cell->contentLabel()->bounds(), cell);
    const CGRect picture = cell->imgView()->convertRect_toView(cell->imgView()->bounds(), cell);
    EXPECT_LE(text.size.height, 280);
    // Text is laid out at least as tall as measured, up to the 280-point cap, with half a point
    // allowed for rounding.
    EXPECT_GE(text.size.height, std::min(textHeight(row < 2 ? line : longText, width - 20), 280.0) - 0.5);
    // Even rows are the ones with pictures.
    if (row % 2 == 0) {
      EXPECT_LE(picture.origin.y + picture.size.height, rowHeight + 0.5);
    }
    EXPECT_LE(text.origin.y + text.size.height, rowHeight + 0.5);
  }

  // A large page is measured ahead on several threads: the same heights.
  std::vector<json> many;
  // Each text repeats a sentence 0 to 6 times by i % 7, so 150 rows span many line counts.
  for (int i = 0; i < 150; ++i) {
    std::string text = "第" + std::to_string(i) + "条";
    for (int part = 0; part < i % 7; ++part) text += "晚上回家黑漆漆的，希望有关部门尽快来修一修。";
    many.push_back(huDongListPost(std::to_string(1000 + i), text));
  }
  portal.replyJSON(apiPath("baoliao.php"), huDongListReply(many));
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() == many.size(); }));
  ASSERT_TRUE(waitForTouchOverlaysToLeave());
  for (long row = 0; row < static_cast<long>(many.size()); ++row) {
    const std::string text = many[static_cast<std::size_t>(row)]["description"];
    // Every row must match the single-threaded measure exactly, plus the fixed 51 of a row without
    // a picture.
    EXPECT_EQ(list->getTheHeight(row), std::min(textHeight(text, width - 20), 280.0) + 51) << row;
  }
}

TEST_F(VQHuDongListViewControllerTest, ThePublishButtonFollowsTheScreenHeight) {
  portal.replyJSON(apiPath("baoliao.php"), huDongListReply({}));
  struct Case {
    const char* name;
    CGSize screen;
    double inset, lift, side;
  };
  // The frame is (width - inset, height - lift, side, side). On 320 by 568 that gives x 272, y 369
  // and a 40-point square; on 375 by 667 it gives x 300, y 438 and a 60-point square.
  const Case cases[] = {{"568 points", {320, 568}, 48, 199, 40}, {"667 points", {375, 667}, 75, 229, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fakes the screen size at scale 2 for this loop pass only, so each case builds a fresh list.
    ScopedScreenSize size(c.screen, 2);
    auto list = std::make_shared<VQHuDongListViewController>();
    ASSERT_EQ(list->view()->bounds().size, c.screen);  // loads the view at the screen's size
    auto button = list->baoliaobtn();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), CGRectMake(c.screen.width - c.inset, c.screen.height - c.lift, c.side, c.side));
    EXPECT_EQ(button->superview(), list->view());
    ASSERT_TRUE(button->imageForState(UIControlStateNormal));
    EXPECT_EQ(button->imageForState(UIControlStateNormal)->name(), "publish.png");
    ASSERT_TRUE(waitForTouchOverlaysToLeave());
  }
}

TEST_F(VQHuDongListViewControllerTest, PublishOpensTheTipFormOrTheLogIn) {
  portal.replyJSON(apiPath("baoliao.php"), huDongListReply({huDongListPost("5001")}));
  auto list = openList("71");

  // With no user saved, publishing shows the log-in toast and pushes the log-in screen.
  ASSERT_TRUE(driver.tap(list->baoliaobtn()));
  driver.advance(1);
  driver.runUntilIdle();
  EXPECT_TRUE(toastShows("请登录之后再发布"));
  EXPECT_TRUE(std::dynamic_pointer_cast<VQLoginViewController>(topController()));
  navigation()->popToViewController_animated(list, false);
  // Time moves on so the first toast has gone before the second tap; the last check then shows the
  // toast does not come back.
  driver.advance(3);
  driver.runUntilIdle();

  auto user = std::make_shared<FCUser>();
  user->mid = "8";
  user->name = "lanvey";
  user->pwd = "demo123";
  ASSERT_TRUE(FCUser::saveCurrentUser(user));
  ASSERT_TRUE(driver.tap(list->baoliaobtn()));
  driver.advance(1);
  driver.runUntilIdle();
  auto form = std::dynamic_pointer_cast<VQBLViewController>(topController());
  ASSERT_TRUE(form);
  // The form receives the list's category id.
  EXPECT_EQ(form->blLMID(), "71");
  EXPECT_FALSE(toastShows("请登录之后再发布"));
}

TEST_F(VQHuDongListViewControllerTest, ATapOpensArticleClipOrPictureByTheKindOfPost) {
  const std::string clip = portal.url("/clips/river.mp4");
  json article = huDongListPost("5001", "视频新闻");
  article["vodid"] = "v88";
  article["type"] = "vod";
  article["picurl"] = json::array({clip});
  json video = huDongListPost("5002", "江边的晚霞太美了");
  video["type"] = "vod";
  video["picurl"] = json::array({clip});
  json picture = huDongListPost("5003", "新开的书店");
  picture["picurl"] = json::array({"http://127.0.0.1:1/shop.png"});
  json plain = huDongListPost("5004", "求推荐面馆");
  json ftpClip = huDongListPost("5005", "别处的视频");
  ftpClip["type"] = "vod";
  ftpClip["picurl"] = json::array({"ftp://127.0.0.1/clip.mp4"});
  portal.replyJSON(apiPath("baoliao.php"), huDongListReply({article, video, picture, plain, ftpClip}));
  auto list = openList();
  ASSERT_EQ(rows(list), 5);
  // The stack depth before any tap lets the last cases check that nothing was pushed.
  const std::size_t depth = navigation()->viewControllers().size();

  // A video article opens its page, whatever its type and pictures.
  tapRow(list, 0);
  auto page = std::dynamic_pointer_cast<GWebViewController>(topController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->collectionType(), 1);
  // A video id wins over type and pictures. The page URL is built from the portal root with the
  // post's id as aid.
  EXPECT_EQ(page->URL()->absoluteString(), portal.rootURL() + "wap/showplay.php?aid=5001");
  EXPECT_EQ(page->dataObj().get(), list->itemAtIndex(0).get());
  navigation()->popToViewController_animated(list, false);
  driver.runUntilIdle();

  // A video post plays its clip in a popup sized from the list's width.
  tapRow(list, 1);
  auto popup = std::dynamic_pointer_cast<SinglePlayerView>(UIViewController_PopupViewController::myPopupView(*list));
  ASSERT_TRUE(popup);
  const double width = list->view()->frame().size.width;
  // The popup is the list width less 40 wide and three quarters of the width tall, for example 280
  // by 240 on a 320-wide list.
  EXPECT_EQ(popup->frame().size, (CGSize{width - 40, width * 0.75}));
  EXPECT_EQ(popup->playurl(), clip);
  EXPECT_EQ(popup->title(), "江边的晚霞太美了");
  EXPECT_EQ(popup->parentVC(), list);
  // Counts player calls whose names start with stop, so dismissing can be shown to stop playback
  // exactly once.
  auto stops = [&] {
    int n = 0;
    for (const auto& call : popup->moviePlayer()->calls()) n += call.rfind("stop", 0) == 0;
    return n;
  };
  const int stopsBefore = stops();
  UIViewController_PopupViewController::my_dismissPopupView(list);
  // Two seconds let the dismissal finish before the popup is checked gone.
  driver.advance(2);
  driver.runUntilIdle();
  EXPECT_FALSE(UIViewController_PopupViewController::myPopupView(*list));
  EXPECT_EQ(stops(), stopsBefore + 1);

  // A picture post shows its picture, captioned with its text.
  tapRow(list, 2);
  std::shared_ptr<UIViewController> presented = list->presentedViewController();
  ASSERT_TRUE(presented);
  // The browser may come wrapped in a navigation controller; in that case it is unwrapped to its
  // top screen.
  if (auto wrapper = std::dynamic_pointer_cast<UINavigationController>(presented))
    presented = wrapper->topViewController();
  auto browser = std::dynamic_pointer_cast<PhotoBrowser>(presented);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->numberOfPhotos(), 1u);
  auto photos = UIViewController_PhotoBrowser::photosForBrowser(*list);
  ASSERT_TRUE(photos);
  ASSERT_EQ(photos->size(), 1u);
  EXPECT_EQ((*photos)[0]->photoURL()->absoluteString(), "http://127.0.0.1:1/shop.png");
  ASSERT_TRUE((*photos)[0]->caption);
  EXPECT_EQ(*(*photos)[0]->caption, "新开的书店");
  list->dismissViewControllerAnimated_completion(false, nullptr);
  driver.runUntilIdle();

  // Neither a video article nor a picture, or a clip that is not on the web: nothing.
  for (long row : {3L, 4L}) {
    SCOPED_TRACE(row);
    tapRow(list, row);
    EXPECT_EQ(navigation()->viewControllers().size(), depth);
    EXPECT_FALSE(UIViewController_PopupViewController::myPopupView(*list));
    EXPECT_FALSE(list->presentedViewController());
    // No row stays selected either, so tapping such a row leaves no trace.
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
  }
}

TEST_F(VQHuDongListViewControllerTest, AFailedFirstPageShowsTheFailureImageUntilATapLoads) {
  // A 500 reply fails the first page. The screen shows the refresh button, no rows and no toast.
  portal.replyStatus(apiPath("baoliao.php"), 500);
  auto list = openList();
  EXPECT_FALSE(list->refreshBtn()->isHidden());
  EXPECT_EQ(rows(list), 0);
  EXPECT_TRUE(ProgressHUD::visibleHUDs().empty());

  portal.replyJSON(apiPath("baoliao.php"), huDongListReply({huDongListPost("5001")}));
  ASSERT_TRUE(driver.tap(list->refreshBtn()));
  // The tap sends a second request, again for the first page with no cursor.
  ASSERT_TRUE(portal.waitForRequests(apiPath("baoliao.php"), 2));
  ASSERT_TRUE(waitForTouchOverlaysToLeave());
  driver.runUntilIdle();
  EXPECT_TRUE(list->refreshBtn()->isHidden());
  EXPECT_EQ(rows(list), 1);
  EXPECT_EQ(portal.lastRequest(apiPath("baoliao.php"))->query, (HuDongListQuery{{"lmid", "71"}}));
}

TEST_F(VQHuDongListViewControllerTest, TheDemoPortalsPostsShowEveryKindOfRow) {
  DemoPortal demo;
  ASSERT_TRUE(demo.start());
  // Points the server root at the demo and resets the shared client, so requests go to the demo
  // from now on.
  Settings::setServerRoot(demo.serverRoot());
  FCHTTPClient::resetSharedClientForTesting();
  auto category = std::make_shared<RUVKModel>();
  category->mid = "71";
  auto list = std::make_shared<VQHuDongListViewController>();
  list->setModel(category);
  navigation()->pushViewController_animated(list, false);
  // Waits on the fetcher's list rather than a portal request count, because the demo serves these
  // pages.
  ASSERT_TRUE(waitFor([&] { return !list->listFetcher()->list().empty(); }));
  ASSERT_TRUE(waitForTouchOverlaysToLeave());
  driver.runUntilIdle();

  // A first page of ten, and a second one after it.
  EXPECT_EQ(rows(list), 10);
  EXPECT_TRUE(list->listFetcher()->hasMore());
  PullToRefresh::triggerInfiniteScrolling(*list->tableView());
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() > 10; }));
  driver.runUntilIdle();

  int masked = 0, unknown = 0, clips = 0, articles = 0, pictures = 0, longest = 0;
  for (long row = 0; row < rows(list); ++row) {
    auto post = list->itemAtIndex(row);
    ASSERT_TRUE(post);
    const std::string name = post->name.value_or("");
    // A name counts as masked when masking changes it.
    masked += FCUtil::maskedUserName(name) != name;
    unknown += name.empty();
    const bool hasPicture = post->imgURLs && !post->imgURLs->empty();
    if (post->type == "vod") {
      ++clips;
      ASSERT_TRUE(hasPicture);
      EXPECT_NE(post->imgURLs->front()->absoluteString().find("/demo/video/riverside.mp4"), std::string::npos);
    }
    articles += post->vodid && !post->vodid->empty();
    pictures += hasPicture && post->type != "vod";
    // Estimates a post's lines of text from its row height. The fixed 121 or 51 is taken off, 18
    // points count as one line, and the result is rounded to the nearest line; the longest post
    // should come to 5 to 7 lines.
    const double lines = (list->getTheHeight(row) - (hasPicture ? 121 : 51)) / 18.0;
    longest = std::max(longest, static_cast<int>(lines + 0.5));
  }
  EXPECT_GE(masked, 3);
  EXPECT_EQ(unknown, 1);
  EXPECT_EQ(clips, 1);
  EXPECT_EQ(articles, 1);
  EXPECT_GE(pictures, 5);
  EXPECT_GE(longest, 5);
  EXPECT_LE(longest, 7);
}

}  // namespace
