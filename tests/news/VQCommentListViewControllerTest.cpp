/*
 * Tests the comment list screen of one news item against a simulated portal and UI driver.
 * openComments pushes the screen with the item id and an optional name, waits for one new
 * "conmmentlist.php" request and for the loading overlay to leave, then settles pending timers
 * with finish. Each test then drives paging, the bottom input bar, posting through "conmment.php",
 * row formatting, row heights or the shared keyboard manager. Results are read from the recorded
 * request queries and forms, the texts of visible HUDs, and view frames in window coordinates.
 * TearDown clears the saved user, so a log-in in one test never reaches the next.
 */
#include "news/VQCommentListViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NewsScreenTest.h"
#include "account/VQLoginViewController.h"
#include "foundation/NSTimeZone.h"
#include "framework/XBListFetcher.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "kits/KeyboardManager.h"
#include "kits/ProgressHUD.h"
#include "kits/PullToRefresh.h"
#include "news/VQCommentCell.h"
#include "portal/FCUser.h"
#include "portal/VQCommentModel.h"
#include "uikit/UIButton.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

namespace {

using CommentListQuery = std::map<std::string, std::string>;

// A "status"/"list" reply of comments: each id's text is "评论" and the id.
std::string commentListReply(const std::vector<std::string>& ids, int status = 1) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& id : ids) {
    // Only id and content vary between entries; username and posttime are the same for every
    // comment, so tests that check row formatting build their own reply.
    list.push_back({{"id", id}, {"content", "评论" + id}, {"username", "lanvey"}, {"posttime", "1700000000"}});
  }
  // The status is passed through as given, so a caller can build a reply whose status is not 1.
  return nlohmann::json{{"status", status}, {"list", list}}.dump();
}

class VQCommentListViewControllerTest : public NewsScreenTest {
 protected:
  void TearDown() override {
    // Cleared before the base teardown, because logIn saves the user outside the fixture's own
    // state.
    FCUser::clearCurrentUser();
    NewsScreenTest::TearDown();
  }
  // Opens the comments of an item and waits for the first reply.
  std::shared_ptr<VQCommentListViewController> openComments(const std::vector<std::string>& arguments) {
    // Counting first lets the wait below expect exactly one more list request than already
    // recorded. In the posting test this is 0 before and 1 after, because that loop clears the
    // requests on each pass.
    const std::size_t before = portal.requestCount(apiPath("conmmentlist.php"));
    auto list =
        std::dynamic_pointer_cast<VQCommentListViewController>(openScreen("VQCommentListViewController", arguments));
    // A screen of another type gives null without waiting; callers ASSERT on the result.
    if (!list) return nullptr;
    EXPECT_TRUE(portal.waitForRequests(apiPath("conmmentlist.php"), before + 1));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    finish();
    return list;
  }
  void finish() {
    // Runs queued work, moves the clock by 1 so short timers fire, then runs the work those timers
    // queued.
    driver.runUntilIdle();
    driver.advance(1);
    driver.runUntilIdle();
  }
  static std::vector<std::string> commentListToasts() {
    // Both the main and the detail label of every visible HUD are collected, with empty ones
    // skipped, so a toast is found whichever label carries its text.
    std::vector<std::string> texts;
    for (const auto& hud : ProgressHUD::visibleHUDs()) {
      if (!hud->labelText().empty()) texts.push_back(hud->labelText());
      if (!hud->detailsLabelText().empty()) texts.push_back(hud->detailsLabelText());
    }
    return texts;
  }
  void clearToasts() {
    // 3 is longer than the 2.5 after which the posting test sees a toast gone, so no toast from
    // one case is still up in the next.
    driver.advance(3);
    driver.runUntilIdle();
  }
  static void logIn() {
    auto user = std::make_shared<FCUser>();
    // mid "8" is the "uid" that the posting test expects in the sent form.
    user->mid = "8";
    user->name = "lanvey";
    user->pwd = "demo123";
    ASSERT_TRUE(FCUser::saveCurrentUser(user));
  }
  std::shared_ptr<VQCommentCell> commentRow(const std::shared_ptr<VQCommentListViewController>& list, long row) {
    return std::dynamic_pointer_cast<VQCommentCell>(
        list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0)));
  }
  void type(const std::shared_ptr<VQCommentListViewController>& list, const std::string& text) {
    ASSERT_TRUE(driver.typeText(list->textField(), text));
  }
  UITouchResult tapSend(const std::shared_ptr<VQCommentListViewController>& list) {
    // The tap result is returned so callers can assert the tap reached the button. runUntilIdle
    // makes the send's immediate effects visible before checks.
    auto result = driver.tap(list->sendButton());
    driver.runUntilIdle();
    return result;
  }
};

TEST_F(VQCommentListViewControllerTest, PagesAreAskedByItemAndLastIdNeverByPageSize) {
  // The same two-comment reply answers every page, so the next page simply doubles the rows to 4.
  portal.replyJSON(apiPath("conmmentlist.php"), commentListReply({"31", "30"}));
  auto list = openComments({"42", "兰维新闻"});
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "评论:兰维新闻");
  // The first page carries only the item id; no page size is sent.
  EXPECT_EQ(portal.lastRequest(apiPath("conmmentlist.php"))->query, (CommentListQuery{{"aid", "42"}}));
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);

  PullToRefresh::triggerInfiniteScrolling(*list->tableView());
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() == 4; }));
  driver.runUntilIdle();
  // The next page adds "id" set to the last loaded comment, 30 here, not a page number.
  EXPECT_EQ(portal.lastRequest(apiPath("conmmentlist.php"))->query, (CommentListQuery{{"aid", "42"}, {"id", "30"}}));
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);

  // Pulling down asks for the first page again, with "aid" only.
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  // Three list requests so far: the first page, the next page, and this refresh.
  ASSERT_TRUE(portal.waitForRequests(apiPath("conmmentlist.php"), 3));
  EXPECT_EQ(portal.lastRequest(apiPath("conmmentlist.php"))->query, (CommentListQuery{{"aid", "42"}}));
}

TEST_F(VQCommentListViewControllerTest, BuildsTheBarAndTitlesWithAndWithoutAName) {
  portal.replyJSON(apiPath("conmmentlist.php"), commentListReply({}));
  auto list = openComments({"42"});
  ASSERT_TRUE(list);
  // With no second argument the title is the prefix alone, with nothing after the colon.
  EXPECT_EQ(list->title(), "评论:");
  const double W = 320;
  EXPECT_EQ(list->contentWidth(), W - 30);
  EXPECT_EQ(list->tableView()->frame().origin.x, 5);
  EXPECT_EQ(list->tableView()->frame().size.width, W - 10);
  // The frame is in the superview's coordinates: 568 - 104 = 464, and 464 + 40 = 504. The check
  // below shows the bar still reaching 568 in the window, so the superview starts 64 points lower.
  EXPECT_EQ(list->critiqueView()->frame(), CGRectMake(0, 568 - 104, W, 40));
  EXPECT_EQ(list->textField()->placeholder().value_or(""), "输入评论...");
  EXPECT_EQ(list->sendButton()->currentTitle(), "发送");
  // The bar sits on the bottom of the visible area.
  const CGRect bar = list->critiqueView()->convertRect_toView(list->critiqueView()->bounds(), nullptr);
  EXPECT_EQ(CGRectGetMaxY(bar), 568);
}

TEST_F(VQCommentListViewControllerTest, PostingChecksTheTextAndTheUser) {
  portal.replyJSON(apiPath("conmmentlist.php"), commentListReply({"31"}));
  portal.replyJSON(apiPath("conmment.php"), R"({"isOK":true})");
  struct Case {
    const char* name;
    std::string text;
    bool loggedIn;
    const char* toast;
    bool sent;
  };
  // The two empty-text cases show that the empty check comes before the log-in check. Spaces alone
  // pass the empty check and are posted unchanged.
  const Case cases[] = {
      {"empty text", "", true, "请输入评论内容", false},
      {"empty text, logged out: the text check first", "", false, "请输入评论内容", false},
      {"spaces are a comment", "   ", true, "评论成功", true},
      {"logged out", "好消息", false, "请登录后再发表评论", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The user is reset on every pass, so a log-in from an earlier case never carries over.
    FCUser::clearCurrentUser();
    if (c.loggedIn) logIn();
    // Clearing makes the counts below local to this case: its open is list request 1 and the
    // refresh after a post is request 2.
    portal.clearRequests();
    auto list = openComments({"42", "新闻"});
    ASSERT_TRUE(list);
    if (!c.text.empty()) type(list, c.text);
    // The new page is held, so its overlay shows with the toast.
    portal.hold(apiPath("conmmentlist.php"));
    ASSERT_TRUE(tapSend(list));
    if (c.sent) {
      ASSERT_TRUE(portal.waitForRequests(apiPath("conmment.php")));
      // An empty field is the sign that the post was answered, so the form check below runs after
      // the reply.
      ASSERT_TRUE(waitFor([&] { return list->textField()->text().empty(); }));
      driver.runUntilIdle();
      EXPECT_EQ(
          portal.lastRequest(apiPath("conmment.php"))->form,
          (std::map<std::string, std::string>{{"content", c.text}, {"uid", "8"}, {"id", "42"}, {"version", "1.0.0"}}));
      // A new first page follows.
      ASSERT_TRUE(portal.waitForRequests(apiPath("conmmentlist.php"), 2));
      EXPECT_EQ(portal.lastRequest(apiPath("conmmentlist.php"))->query, (CommentListQuery{{"aid", "42"}}));
    } else {
      // Without a send, waiting for idle is what makes a zero count of post requests meaningful.
      ASSERT_TRUE(waitUntilIdle());
      EXPECT_EQ(portal.requestCount(apiPath("conmment.php")), 0u);
    }
    auto toasts = commentListToasts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), c.toast), toasts.end()) << c.toast;
    portal.release(apiPath("conmmentlist.php"));
    // Releasing lets the held list reply arrive; only its progress overlay is expected to leave.
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    // The new page's reply takes the progress overlay away, not the toast:
    // it stays its time, then goes.
    toasts = commentListToasts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), c.toast), toasts.end()) << c.toast << " after the reply";
    // 2.5 is enough for the toast to go but shorter than clearToasts' 3.
    driver.advance(2.5);
    toasts = commentListToasts();
    EXPECT_EQ(std::find(toasts.begin(), toasts.end(), c.toast), toasts.end()) << c.toast << " after its time";
    // Only a logged-out user with text reaches the log-in screen; an empty text stops at the text
    // check first.
    if (!c.loggedIn && !c.text.empty()) {
      finish();
      EXPECT_TRUE(std::dynamic_pointer_cast<VQLoginViewController>(topController()));
      EXPECT_FALSE(UIKeyboard::isVisible());
      navigation()->popViewControllerAnimated(false);
      finish();
      EXPECT_EQ(list->textField()->text(), c.text) << "the text stays for after the log-in";
    }
    // Back to the root so the next case opens a fresh screen.
    navigation()->popToRootViewControllerAnimated(false);
    clearToasts();
  }
}

TEST_F(VQCommentListViewControllerTest, AHeldPostIsSentOnceAndARefusalKeepsTheText) {
  portal.replyJSON(apiPath("conmmentlist.php"), commentListReply({"31"}));
  // A refusal: isOK false plus a message, which the screen shows wrapped as "Response Param
  // Error[...]".
  portal.replyJSON(apiPath("conmment.php"), R"({"isOK":false,"errMessage":"评论太频繁"})");
  logIn();
  auto list = openComments({"42"});
  ASSERT_TRUE(list);
  type(list, "第一条");
  // Holding the post keeps it in flight, so the extra taps below land while a send is pending.
  portal.hold(apiPath("conmment.php"));
  ASSERT_TRUE(tapSend(list));
  ASSERT_TRUE(portal.waitForRequests(apiPath("conmment.php")));
  EXPECT_FALSE(UIKeyboard::isVisible()) << "sending closes the keyboard";
  ASSERT_TRUE(tapSend(list));
  ASSERT_TRUE(tapSend(list));
  ASSERT_TRUE(waitUntilIdle(1));
  // Three taps while one post is pending still give exactly one post request.
  EXPECT_EQ(portal.requestCount(apiPath("conmment.php")), 1u);
  portal.release(apiPath("conmment.php"));
  ASSERT_TRUE(waitFor([&] { return !list->isSending(); }));
  driver.runUntilIdle();
  auto toasts = commentListToasts();
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), "Response Param Error[评论太频繁]"), toasts.end());
  // A refused post keeps the typed text, so the user can send it again.
  EXPECT_EQ(list->textField()->text(), "第一条");
  EXPECT_EQ(portal.requestCount(apiPath("conmmentlist.php")), 1u) << "no new page after a refusal";

  // Once answered, the button sends again.
  clearToasts();
  ASSERT_TRUE(tapSend(list));
  // The second request proves the pending state ends once the refusal is answered.
  ASSERT_TRUE(portal.waitForRequests(apiPath("conmment.php"), 2));
}

TEST_F(VQCommentListViewControllerTest, RowsMaskMobileNamesAndShowTheTimeInTheDeviceZone) {
  // UTC+8, so posttime 0 reads 1970-01-01 08:00:00 and 1700000000 reads 2023-11-15 06:13:20.
  NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneForSecondsFromGMT(8 * 3600));
  // Status 0 here still yields rows; row 1 has no posttime and row 2 a non-numeric one.
  portal.replyJSON(apiPath("conmmentlist.php"), R"({"status":0,"list":[
      {"id":"5","content":"a","username":"13812345678","posttime":"0"},
      {"id":"4","content":"b","username":"12345678901"},
      {"id":"3","content":"c","username":"lanvey","posttime":"abc"},
      {"id":"2","content":"d","username":"15412345678","posttime":"1700000000"}]})");
  auto list = openComments({"42"});
  ASSERT_TRUE(list);
  struct Case {
    long row;
    const char* name;
    const char* time;
  };
  // A masked name keeps its first three and last four digits and puts four stars in between.
  // Missing or unreadable times show the same text as time 0.
  const Case cases[] = {
      {0, "138****5678", "1970-01-01 08:00:00"},
      {1, "12345678901", "1970-01-01 08:00:00"},  // no mobile prefix
      {2, "lanvey", "1970-01-01 08:00:00"},
      {3, "15412345678", "2023-11-15 06:13:20"},  // 154 is no mobile prefix
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cell = commentRow(list, c.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel()->text(), c.name);
    EXPECT_EQ(cell->timeLabel()->text(), c.time);
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
    ASSERT_TRUE(cell->contentLabel()->attributedText());
    EXPECT_EQ(cell->contentLabel()->attributedText()->firstParagraphStyle()->lineSpacing(), 4);
  }
  // The default zone is reset so later tests are not affected by UTC+8.
  NSTimeZone::setDefaultTimeZone(nullptr);
}

TEST_F(VQCommentListViewControllerTest, RowHeightsAreTheMeasuredTextPlus45) {
  const std::string oneLine = "好";
  const std::string threeLines = "第一行\n第二行\n第三行";
  // One line against three lines with explicit breaks, so the two heights differ by whole lines.
  nlohmann::json reply = {{"status", 1},
                          {"list",
                           {{{"id", "2"}, {"content", oneLine}, {"username", "a"}},
                            {{"id", "1"}, {"content", threeLines}, {"username", "b"}}}}};
  portal.replyJSON(apiPath("conmmentlist.php"), reply.dump());
  auto list = openComments({"42"});
  ASSERT_TRUE(list);
  // This repeats the style the row is expected to measure with: Arial 15, the screen's content
  // width, at most 280 high, and line spacing 4.
  auto measured = [&](const std::string& text) {
    TextStyle style;
    style.font = UIFont::fontWithName_size("Arial", 15);
    style.maxWidth = list->contentWidth();
    style.maxHeight = 280;
    style.lineSpacing = 4;
    return TextMeasure::layoutText(text, style).size.height;
  };
  const double one = list->getTheHeight(0), three = list->getTheHeight(1);
  EXPECT_EQ(one, measured(oneLine) + 45);
  EXPECT_EQ(three, measured(threeLines) + 45);
  EXPECT_GT(three - one, 2 * (measured(oneLine))) << "three lines are taller than one by two lines and the spacing";
  // The table's own height for the second comment matches getTheHeight, so the two agree.
  EXPECT_EQ(list->tableView()->rectForRowAtIndexPath({0, 1}).size.height, three);

  // A refresh that fails empties the list; a row asked after it is 45 high.
  portal.replyStatus(apiPath("conmmentlist.php"), 500);
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  // A failed refresh empties the fetcher's list. getTheHeight(1) then has no text to measure and
  // returns only the fixed 45.
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().empty(); }));
  driver.runUntilIdle();
  EXPECT_EQ(list->getTheHeight(1), 45);
  // The table is not reloaded after the failure, so it still reports the two rows of the earlier
  // reply.
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2) << "the rows of the last good reply stay";
}

TEST_F(VQCommentListViewControllerTest, TheKeyboardManagerFollowsTheScreenAndKeepsTheFieldInSight) {
  portal.replyJSON(apiPath("conmmentlist.php"), commentListReply({"31", "30"}));
  auto list = openComments({"42"});
  ASSERT_TRUE(list);
  auto manager = KeyboardManager::sharedManager();
  EXPECT_TRUE(manager->isEnabled());
  EXPECT_TRUE(manager->shouldResignOnTouchOutside());
  // The screen turns the shared manager on, with touch-outside closing the keyboard and no toolbar
  // above it.
  EXPECT_FALSE(manager->isAutoToolbarEnabled());

  auto fieldBottom = [&] {
    return CGRectGetMaxY(list->textField()->convertRect_toView(list->textField()->bounds(), nullptr));
  };
  // The bar with the field stands on the keyboard.
  auto barBottom = [&] {
    return CGRectGetMaxY(list->critiqueView()->convertRect_toView(list->critiqueView()->bounds(), nullptr));
  };
  // The field's resting position is taken before any keyboard appears, so the check after it
  // closes can compare against it.
  const double restingBottom = fieldBottom();
  type(list, "你好");
  ASSERT_TRUE(UIKeyboard::isVisible());
  // The bar is lifted until its bottom meets the keyboard's top edge.
  EXPECT_EQ(barBottom(), UIKeyboard::frame().origin.y);

  // A touch outside the field (on the list) closes the keyboard; the screen goes back.
  ASSERT_TRUE(driver.tapAtPoint(CGPointMake(160, 300)));
  driver.runUntilIdle();
  EXPECT_FALSE(UIKeyboard::isVisible());
  EXPECT_EQ(fieldBottom(), restingBottom);
  EXPECT_EQ(list->textField()->text(), "你好");

  // Off under the log-in screen, on again back on the comments.
  ASSERT_TRUE(tapSend(list));
  finish();
  ASSERT_TRUE(std::dynamic_pointer_cast<VQLoginViewController>(topController()));
  // The manager is off while the log-in screen is on top and on again after popping back.
  EXPECT_FALSE(manager->isEnabled());
  navigation()->popViewControllerAnimated(false);
  finish();
  EXPECT_TRUE(manager->isEnabled());
  ASSERT_TRUE(driver.tap(list->textField()));
  EXPECT_EQ(barBottom(), UIKeyboard::frame().origin.y);
  navigation()->popToRootViewControllerAnimated(false);
  finish();
  // Leaving the comments for the root turns the manager off and leaves no keyboard up.
  EXPECT_FALSE(manager->isEnabled());
  EXPECT_FALSE(UIKeyboard::isVisible());
}

}  // namespace
