/*
 * Drives the vote topic list against the fake portal: waptplist.php supplies pages of topics, and
 * waptpimg.php the two banners set up in SetUp. openList pushes a list and waits for its first
 * page request, the touch overlays and both banners before a test looks at it. After each row or
 * banner tap, takePushed pops back to the list and hands over whatever was pushed, leaving the
 * list on top for the next tap. Read state is checked through readMarkCount, a row's read flag and
 * its title colour. logIn saves a user, and TearDown clears it.
 */
#include "account/VQSubjectVoteListViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/VQActiveVoteCell.h"
#include "account/VQLoginViewController.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "framework/AdView.h"
#include "framework/XBListFetcher.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ProgressHUD.h"
#include "kits/PullToRefresh.h"
#include "news/GWebViewController.h"
#include "news/NewsScreenTest.h"
#include "portal/FCUser.h"
#include "portal/VQActiveVoeteObj.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

using nlohmann::json;
using VoteListQuery = std::map<std::string, std::string>;

// A password with &, #, a space and =, so tests can see it percent-encoded in a URL and check that
// it never reaches the log in either form.
constexpr const char* kVoteListPassword = "p&w#1 =";

// Builds one topic record with every value a string. ifvote and vodid decide how a tap opens the
// topic, and picurl is a one-item array.
json voteListTopic(const std::string& id, int ifvote, const std::string& vodid = "") {
  return {{"id", id},
          {"title", "话题" + id},
          {"hits", "560"},
          {"posttime", "1700000000"},
          {"ifvote", std::to_string(ifvote)},
          {"vodid", vodid},
          {"picurl", json::array({"http://127.0.0.1:1/vote/" + id + ".png"})}};
}

// The paging test passes status 0 and still expects the returned rows to be added.
std::string voteListReply(const std::vector<json>& topics, int status = 1) {
  return json{{"status", status}, {"list", topics}}.dump();
}

class VQSubjectVoteListViewControllerTest : public NewsScreenTest {
 protected:
  void SetUp() override {
    NewsScreenTest::SetUp();
    // Banner order matters: index 0 is a vote topic without a video id, and index 1 is a plain
    // topic with vodid v3.
    portal.replyJSON(apiPath("waptpimg.php"), R"({"status":1,"list":[
        {"id":"3001","title":"十大美景","picurl":"http://127.0.0.1:1/b1.png","ifvote":"1"},
        {"id":"3003","title":"非遗文化周","picurl":"http://127.0.0.1:1/b3.png","ifvote":"0","vodid":"v3"}]})");
  }
  void TearDown() override {
    // Ends any capture a test left open and clears the user, so no test inherits a login.
    Log::endCapture();
    FCUser::clearCurrentUser();
    NewsScreenTest::TearDown();
  }

  // Pushes the list and waits for its first page and its banners.
  std::shared_ptr<VQSubjectVoteListViewController> openList(std::optional<std::string> title = std::nullopt) {
    // Counted before pushing, so the wait is for this list's own first request even after earlier
    // lists.
    const std::size_t before = portal.requestCount(apiPath("waptplist.php"));
    auto list = std::make_shared<VQSubjectVoteListViewController>();
    list->setColTitle(std::move(title));
    navigation()->pushViewController_animated(list, false);
    driver.runUntilIdle();
    EXPECT_TRUE(portal.waitForRequests(apiPath("waptplist.php"), before + 1));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    EXPECT_TRUE(waitFor([&] { return list->banners().size() == 2; }));
    driver.runUntilIdle();
    return list;
  }
  static std::shared_ptr<FCUser> logIn() {
    auto user = std::make_shared<FCUser>();
    user->mid = "8";
    user->name = "兰维市民";
    user->pwd = kVoteListPassword;
    EXPECT_TRUE(FCUser::saveCurrentUser(user));
    return user;
  }
  void tapRow(const std::shared_ptr<VQSubjectVoteListViewController>& list, long row) {
    // Selects the row as a user tap would, so the selection handling runs, then lets any push
    // finish.
    list->tableView()->userSelectRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    driver.runUntilIdle();
  }
  std::shared_ptr<VQActiveVoteCell> rowCell(const std::shared_ptr<VQSubjectVoteListViewController>& list, long row) {
    return std::dynamic_pointer_cast<VQActiveVoteCell>(
        list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0)));
  }
  // Pops back to the list; answers what was pushed over it.
  std::shared_ptr<UIViewController> takePushed(const std::shared_ptr<VQSubjectVoteListViewController>& list) {
    // Returns null when nothing was pushed over the list. Otherwise it pops back without animation
    // and returns the pushed screen.
    auto top = topController();
    if (top == list) return nullptr;
    navigation()->popToViewController_animated(list, false);
    driver.runUntilIdle();
    return top;
  }
  static bool toastShows(const std::string& text) {
    for (const auto& hud : ProgressHUD::visibleHUDs()) {
      if (hud->labelText() == text) return true;
    }
    return false;
  }
  static bool markedOn(const std::shared_ptr<CALayer>& mark, const std::shared_ptr<VQActiveVoteCell>& cell) {
    // A mark counts as shown only while its layer is attached to the cell's image layer.
    return mark->superlayer() == cell->imgView()->layer().get();
  }
};

TEST_F(VQSubjectVoteListViewControllerTest, FirstPageHasNoCursorAndTheNextOneTheLastId) {
  portal.replyJSON(apiPath("waptplist.php"), voteListReply({voteListTopic("3001", 1), voteListTopic("3002", 0)}));
  auto list = openList("活动专题");
  EXPECT_EQ(list->title(), "活动专题");
  // The first page request carries no query at all.
  EXPECT_TRUE(portal.lastRequest(apiPath("waptplist.php"))->query.empty());
  EXPECT_EQ(portal.requestCount(apiPath("waptpimg.php")), 1u);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
  auto header = list->tableView()->tableHeaderView();
  ASSERT_TRUE(header);
  // The header is full width and 170 tall, and holds the banner view; banner 1's info text is its
  // title.
  EXPECT_EQ(header->frame(), CGRectMake(0, 0, list->view()->bounds().size.width, 170));
  EXPECT_EQ(list->adView()->superview(), header);
  EXPECT_EQ(list->adView_infoTextForIndex(list->adView(), 1), "非遗文化周");

  portal.replyJSON(apiPath("waptplist.php"), voteListReply({voteListTopic("3004", 0)}, 0));
  PullToRefresh::triggerInfiniteScrolling(*list->tableView());
  ASSERT_TRUE(waitFor([&] { return list->listFetcher()->list().size() == 3; }));
  driver.runUntilIdle();
  // The next page request sends the last loaded id, 3002, as id. Its one topic brings the list to
  // 3 rows.
  EXPECT_EQ(portal.lastRequest(apiPath("waptplist.php"))->query, (VoteListQuery{{"id", "3002"}}));
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);

  // Pulling down asks for banners and the first page again, without a cursor.
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  // This is the third list request and the second banner request, again without a query.
  ASSERT_TRUE(portal.waitForRequests(apiPath("waptplist.php"), 3));
  ASSERT_TRUE(portal.waitForRequests(apiPath("waptpimg.php"), 2));
  EXPECT_TRUE(portal.lastRequest(apiPath("waptplist.php"))->query.empty());
  ASSERT_TRUE(waitForTouchOverlaysToLeave());
}

TEST_F(VQSubjectVoteListViewControllerTest, ARowTapOpensTheTopicByVoteFlagVideoIdAndUser) {
  portal.replyJSON(apiPath("waptplist.php"),
                   voteListReply({voteListTopic("3001", 1, "v1"), voteListTopic("3002", 0, "v2"),
                                  voteListTopic("3003", 0), voteListTopic("3004", 1)}));
  // URLs are built from the portal root. userQuery is the query the test expects for the user that
  // logIn saves; the password's &, #, space and = appear as %26, %23, %20 and %3D.
  const std::string voteBase = portal.rootURL() + "wap/showplayatc.php?id=";
  const std::string userQuery = "&username=%E5%85%B0%E7%BB%B4%E5%B8%82%E6%B0%91&password=p%26w%231%20%3D";
  struct Case {
    const char* name;
    long row;
    bool user;
    std::string url;  // empty: the log-in screen opens
    long type;
  };
  // A vote topic with a user opens with the user's query and type 0, even when it has a video id.
  // A non-vote topic with a video id opens as type 1 with no user query, and a plain topic as type
  // 0. A vote topic with no user pushes the log-in screen and shows a toast.
  const Case cases[] = {
      {"vote topic with a video id and a user", 0, true, voteBase + "3001" + userQuery, 0},
      {"topic with a video id", 1, false, voteBase + "3002", 1},
      {"plain topic", 2, false, voteBase + "3003", 0},
      {"vote topic without a user", 3, false, "", 0},
  };
  auto list = openList();
  Log::beginCapture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.user) {
      logIn();
    } else {
      FCUser::clearCurrentUser();
    }
    const long marks = readMarkCount();
    tapRow(list, c.row);
    // Every row tap marks its topic read, also before the log-in screen.
    EXPECT_EQ(readMarkCount(), marks + 1);
    EXPECT_TRUE(list->itemAtIndex(c.row)->isRead);
    auto pushed = takePushed(list);
    if (c.url.empty()) {
      EXPECT_TRUE(std::dynamic_pointer_cast<VQLoginViewController>(pushed));
      EXPECT_TRUE(toastShows("请登录后再投票"));
    } else {
      auto page = std::dynamic_pointer_cast<GWebViewController>(pushed);
      ASSERT_TRUE(page);
      EXPECT_EQ(page->URL()->absoluteString(), c.url);
      EXPECT_EQ(page->collectionType(), c.type);
      // The page gets the very record behind the row, compared by pointer.
      EXPECT_EQ(page->dataObj().get(), list->itemAtIndex(c.row).get());
    }
    // Once read, a row draws its title in light grey.
    EXPECT_TRUE(UIColorEqual(rowCell(list, c.row)->nameLabel()->textColor(), UIColor::lightGrayColor()));
  }
  // The password never reaches the log, plain or encoded.
  for (const auto& line : Log::endCapture()) {
    EXPECT_EQ(line.find("p&w#1"), std::string::npos) << line;
    EXPECT_EQ(line.find("p%26w"), std::string::npos) << line;
  }

  // Read already: another tap writes no second mark.
  const long marks = readMarkCount();
  tapRow(list, 2);
  EXPECT_EQ(readMarkCount(), marks);
  // A read row still opens its page, even though no mark is written.
  EXPECT_TRUE(takePushed(list));
}

TEST_F(VQSubjectVoteListViewControllerTest, ABannerTapOpensItsTopicAndWritesNoMark) {
  portal.replyJSON(apiPath("waptplist.php"), voteListReply({}));
  auto list = openList();
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(list->tableView()->tableHeaderView());
  const long marks = readMarkCount();

  // Banner 1 has vodid v3, so it opens as type 1.
  list->adView_clickedAtIndex(list->adView(), 1);
  driver.runUntilIdle();
  auto page = std::dynamic_pointer_cast<GWebViewController>(takePushed(list));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->URL()->absoluteString(), portal.rootURL() + "wap/showplayatc.php?id=3003");
  EXPECT_EQ(page->collectionType(), 1);

  list->adView_clickedAtIndex(list->adView(), 0);
  driver.runUntilIdle();
  // Banner 0 has ifvote 1: without a user it pushes the log-in screen, and with one it opens as
  // type 0 carrying the encoded password.
  EXPECT_TRUE(std::dynamic_pointer_cast<VQLoginViewController>(takePushed(list)));

  logIn();
  list->adView_clickedAtIndex(list->adView(), 0);
  driver.runUntilIdle();
  page = std::dynamic_pointer_cast<GWebViewController>(takePushed(list));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->collectionType(), 0);
  EXPECT_NE(page->URL()->absoluteString().find("&password=p%26w%231%20%3D"), std::string::npos);

  // An index past the banners opens nothing.
  list->adView_clickedAtIndex(list->adView(), 2);
  driver.runUntilIdle();
  EXPECT_FALSE(takePushed(list));
  // Banner taps never add a read mark.
  EXPECT_EQ(readMarkCount(), marks);
}

TEST_F(VQSubjectVoteListViewControllerTest, RowsShowTheirTopicMarksAndReadState) {
  // Topic 3003 is marked read before the list loads, so its row starts grey without any tap.
  ASSERT_TRUE(insertReadMark("3003"));  // opened on the home page
  json undated = voteListTopic("3005", 0);
  // The undated topic has no posttime and an empty picurl array, to show a blank date and the
  // default image.
  undated.erase("posttime");
  undated["picurl"] = json::array();
  portal.replyJSON(apiPath("waptplist.php"),
                   voteListReply({voteListTopic("3001", 1, "v1"), voteListTopic("3002", 0, "v2"),
                                  voteListTopic("3003", 0), voteListTopic("3004", 1), undated}));
  auto list = openList();
  struct Case {
    long row;
    bool voteMark, playMark, read;
  };
  // The vote mark follows ifvote 1, and the play mark only a video id on a non-vote topic. Row 0
  // has both, yet shows only the vote mark. Only row 2 is read.
  const Case cases[] = {
      {0, true, false, false}, {1, false, true, false},  {2, false, false, true},
      {3, true, false, false}, {4, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    auto cell = rowCell(list, c.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(markedOn(cell->maskLayer2(), cell), c.voteMark);
    EXPECT_EQ(markedOn(cell->maskLayer(), cell), c.playMark);
    EXPECT_TRUE(
        UIColorEqual(cell->nameLabel()->textColor(), c.read ? UIColor::lightGrayColor() : UIColor::blackColor()));
    EXPECT_EQ(cell->hitsLabel()->text(), "560");
    ASSERT_TRUE(cell->tagView()->image());
    EXPECT_EQ(cell->tagView()->image()->name(), "vod_click_count.png");
  }
  auto dated = rowCell(list, 0);
  EXPECT_EQ(dated->nameLabel()->text(), "话题3001");
  // The date text comes from dateText of the posttime and is ten characters long; a non-numeric
  // value gives an empty string.
  EXPECT_EQ(dated->timeLable()->text(), VQActiveVoteCell::dateText("1700000000"));
  EXPECT_EQ(dated->timeLable()->text().size(), 10u);
  EXPECT_EQ(dated->maskLayer2()->frame(), CGRectMake(41, -2, 30, 20));
  auto undatedCell = rowCell(list, 4);
  EXPECT_EQ(undatedCell->timeLable()->text(), "");
  ASSERT_TRUE(undatedCell->imgView()->image());
  EXPECT_EQ(undatedCell->imgView()->image()->name(), "defaultimg");
  EXPECT_EQ(VQActiveVoteCell::dateText("abc"), "");

  // A reused row given no record (past the end of the list) is blank: no
  // title, date, hits or mark of the topic it showed before.
  dated->setObj(nullptr);
  EXPECT_FALSE(dated->obj());
  EXPECT_EQ(dated->nameLabel()->text(), "");
  EXPECT_EQ(dated->timeLable()->text(), "");
  EXPECT_EQ(dated->hitsLabel()->text(), "");
  EXPECT_FALSE(markedOn(dated->maskLayer2(), dated));
  EXPECT_FALSE(markedOn(dated->maskLayer(), dated));
  ASSERT_TRUE(dated->imgView()->image());
  EXPECT_EQ(dated->imgView()->image()->name(), "defaultimg");
}

TEST_F(VQSubjectVoteListViewControllerTest, AfterAFailedRefreshALeftOverRowOpensNothing) {
  portal.replyJSON(apiPath("waptplist.php"), voteListReply({voteListTopic("3002", 0), voteListTopic("3003", 0)}));
  auto list = openList();
  ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 2);

  // A 500 on refresh empties the fetcher's list while the table keeps the old rows, and the
  // refresh button stays hidden.
  portal.replyStatus(apiPath("waptplist.php"), 500);
  PullToRefresh::triggerPullToRefresh(*list->tableView());
  ASSERT_TRUE(portal.waitForRequests(apiPath("waptplist.php"), 2));
  ASSERT_TRUE(waitForTouchOverlaysToLeave());
  driver.runUntilIdle();
  // The rows of the last good reply stay on screen; the loader holds none.
  EXPECT_TRUE(list->listFetcher()->list().empty());
  EXPECT_TRUE(rowCell(list, 1));
  EXPECT_TRUE(list->refreshBtn()->isHidden());

  const long marks = readMarkCount();
  // A tap on a left-over row has no record behind it, so nothing opens and no mark is written.
  tapRow(list, 1);
  EXPECT_FALSE(takePushed(list));
  EXPECT_EQ(readMarkCount(), marks);
}

TEST_F(VQSubjectVoteListViewControllerTest, ATopicWithoutAnIdWritesNoMark) {
  // A topic without an id: the tap writes no mark and leaves it unread, yet still opens the page
  // with an empty id.
  portal.replyJSON(apiPath("waptplist.php"), R"({"status":1,"list":[{"title":"无编号","ifvote":"0"}]})");
  auto list = openList();
  const long marks = readMarkCount();
  tapRow(list, 0);
  EXPECT_EQ(readMarkCount(), marks);
  EXPECT_FALSE(list->itemAtIndex(0)->isRead);
  auto page = std::dynamic_pointer_cast<GWebViewController>(takePushed(list));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->URL()->absoluteString(), portal.rootURL() + "wap/showplayatc.php?id=");
}

}  // namespace
