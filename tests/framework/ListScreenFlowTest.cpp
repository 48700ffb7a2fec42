// A list screen put together through the list-screen pieces, against the
// loopback portal: a table with pull-to-refresh and infinite scrolling, a
// status controller with the empty text "", a loader of "xwlist.php" whose
// callback shows the status and reloads the table. Driven by drags.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "framework/ListScreen.h"
#include "framework/UIScrollView+StatusController.h"
#include "framework/XBListFetcher.h"
#include "framework/XBScrollViewStatusController.h"
#include "kits/PullToRefresh.h"
#include "portal/Settings.h"
#include "portal/VQNewsObj.h"
#include "support/PortalTest.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace {

// Builds the reply body, with count items numbered from `from`, each with an id and a title. The
// tests use status 1 for a page with more after it and 0 for the last page; for example, page(21,
// 5, 0) gives ids 21–25 and ends paging.
std::string page(int from, int count, int status) {
  nlohmann::json list = nlohmann::json::array();
  for (int id = from; id < from + count; ++id) list.push_back({{"id", id}, {"title", "新闻" + std::to_string(id)}});
  return nlohmann::json{{"status", status}, {"list", list}}.dump();
}

// The screen: owns its loader; the table shows the loader's list.
class NewsList : public NSObject, public UITableViewDataSource {
 public:
  // Order matters: the status controller is added before any load because dataChanged asserts it
  // exists, and the URL is set before loadRecords and the first fetch. The hooks get weak
  // references, so a pending request does not keep the screen alive.
  void viewDidLoad() {
    table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
    table->setDataSource(self<NewsList>());
    std::weak_ptr<NewsList> weak = self<NewsList>();
    ListScreen::addRefreshing(table, weak);
    ListScreen::addPaging(table, weak);
    ListScreen::addStatusController(table);
    fetcher->setRequestURL(NSURL::URLWithString(Settings::apiBaseURL() + "/xwlist.php"));
    ListScreen::loadRecords<VQNewsObj>(*fetcher, weak, &NewsList::dataChanged);
    freshList();
  }
  // Counts callbacks for the tests' waits, then lets showReply update the status and table with
  // the empty text {}.
  void dataChanged(const std::shared_ptr<XBListFetcher>& f, bool loadMore, const std::shared_ptr<NSError>& error) {
    ++changes;
    ASSERT_TRUE(UIScrollView_StatusController::statusController(table));
    ListScreen::showReply(table, f, loadMore, error, {});
  }
  void freshList() {
    // Id "0" asks for the first page.
    fetcher->setRequestParameters({{"lmid", "3"}, {"id", "0"}});
    fetcher->refreshList();
  }
  // Asks for the page after the last item's mid; after items 1–20 that is "20". It needs a
  // non-empty list.
  void loadMore() {
    auto last = std::dynamic_pointer_cast<VQNewsObj>(fetcher->list().back());
    fetcher->setRequestParameters({{"lmid", "3"}, {"id", last->mid.value_or("")}});
    fetcher->loadMore();
  }

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override {
    return long(fetcher->list().size());
  }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& t,
                                                                   const NSIndexPath& indexPath) override {
    auto cell = t->dequeueReusableCellWithIdentifier("news");
    // Cells are reused under "news" and made only when none is free.
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::string("news"));
    cell->textLabel()->setText(std::dynamic_pointer_cast<VQNewsObj>(fetcher->list()[indexPath.row])->name.value_or(""));
    return cell;
  }

  std::shared_ptr<UITableView> table;
  std::shared_ptr<XBListFetcher> fetcher = std::make_shared<XBListFetcher>();
  int changes = 0;
};

class ListScreenFlowTest : public PortalTest {
 protected:
  // Waits until the screen has seen at least count changes; the result tells whether it did.
  bool waitForChanges(int count) {
    return waitFor([&] { return screen->changes >= count; });
  }
  void pullDownAndRelease() {
    // Starts from the resting top (offset minus the top inset), then drags 200 points down and
    // releases, which starts a refresh.
    screen->table->setContentOffset(CGPointMake(0, -screen->table->contentInset().top));
    screen->table->beginDragging();
    screen->table->dragBy(CGPointMake(0, 200));
    screen->table->endDragging();
  }
  void scrollToTheEndAndRelease() {
    auto& t = *screen->table;
    // Starts at the last offset and drags 120 points up past the end, which starts loading more.
    t.setContentOffset(CGPointMake(0, t.maximumContentOffset().y));
    t.beginDragging();
    t.dragBy(CGPointMake(0, -120));
    t.endDragging();
  }

  const std::string path = apiPath("xwlist.php");
  std::shared_ptr<NewsList> screen = std::make_shared<NewsList>();
};

// The first page of 20 with status 1 shows infinite scrolling and puts a non-empty text containing
// "年" in the subtitle. The next page, 21–25 with status 0, gives 25 rows and hides infinite
// scrolling. A pull then asks for id "0" and replaces the rows with 3.
TEST_F(ListScreenFlowTest, PullPageAndReachTheEnd) {
  portal.replyJSON(path, page(1, 20, 1));
  screen->viewDidLoad();
  auto pull = PullToRefresh::pullToRefreshView(*screen->table);
  EXPECT_FALSE(PullToRefresh::showsInfiniteScrolling(*screen->table));
  ASSERT_TRUE(waitForChanges(1));
  EXPECT_EQ(screen->table->numberOfRowsInSection(0), 20);
  ASSERT_TRUE(screen->table->cellForRowAtIndexPath({0, 0}));
  EXPECT_EQ(screen->table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "新闻1");
  EXPECT_TRUE(PullToRefresh::showsInfiniteScrolling(*screen->table));
  EXPECT_NE(pull->subtitleLabel()->text(), "");
  EXPECT_TRUE(pull->subtitleLabel()->text().find("年") != std::string::npos);

  // The end of the table asks for the next page after the last item.
  portal.replyJSON(path, page(21, 5, 0));
  scrollToTheEndAndRelease();
  auto infinite = PullToRefresh::infiniteScrollingView(*screen->table);
  EXPECT_EQ(infinite->state(), PullToRefreshStateLoading);
  ASSERT_TRUE(waitForChanges(2));
  EXPECT_EQ(portal.lastRequest(path)->query.at("id"), "20");
  EXPECT_EQ(screen->table->numberOfRowsInSection(0), 25);
  EXPECT_EQ(infinite->state(), PullToRefreshStateStopped);
  EXPECT_FALSE(PullToRefresh::showsInfiniteScrolling(*screen->table)) << "the last page";
  EXPECT_EQ(screen->table->contentInset().bottom, 0);

  // A pull starts over from the first page.
  portal.replyJSON(path, page(100, 3, 1));
  pullDownAndRelease();
  EXPECT_EQ(pull->state(), PullToRefreshStateLoading);
  EXPECT_EQ(pull->titleLabel()->text(), "正在加载...");
  ASSERT_TRUE(waitForChanges(3));
  EXPECT_EQ(portal.lastRequest(path)->query.at("id"), "0");
  EXPECT_EQ(screen->table->numberOfRowsInSection(0), 3);
  EXPECT_EQ(pull->state(), PullToRefreshStateStopped);
  EXPECT_EQ(screen->table->contentInset().top, 0);
}

TEST_F(ListScreenFlowTest, PullDuringLoadMoreEndsBothAnimationsWithOneChange) {
  portal.replyJSON(path, page(1, 20, 1));
  screen->viewDidLoad();
  ASSERT_TRUE(waitForChanges(1));

  // Holding the path keeps the load-more request and the pull's request both waiting.
  portal.hold(path);
  scrollToTheEndAndRelease();
  ASSERT_TRUE(portal.waitForRequests(path, 2));
  pullDownAndRelease();
  ASSERT_TRUE(portal.waitForRequests(path, 3));
  // One reply, for the refresh, is sent to the held requests.
  portal.replyJSON(path, page(50, 20, 1));
  portal.release(path);
  ASSERT_TRUE(waitForChanges(2));
  ASSERT_TRUE(waitUntilIdle());
  // Only one change arrives, and both indicators end stopped.
  EXPECT_EQ(screen->changes, 2);
  EXPECT_EQ(screen->table->numberOfRowsInSection(0), 20);
  EXPECT_EQ(PullToRefresh::infiniteScrollingView(*screen->table)->state(), PullToRefreshStateStopped)
      << "the superseded load-more's animation does not hang";
  EXPECT_EQ(PullToRefresh::pullToRefreshView(*screen->table)->state(), PullToRefreshStateStopped);
}

TEST_F(ListScreenFlowTest, EmptyAndFailedFirstPages) {
  // A 502 on the first page: no error view, no empty view in the table, and no infinite scrolling.
  portal.replyStatus(path, 502);
  screen->viewDidLoad();
  ASSERT_TRUE(waitForChanges(1));
  auto controller = UIScrollView_StatusController::statusController(screen->table);
  EXPECT_FALSE(controller->viewForError()) << "no screen sets an error text";
  EXPECT_FALSE(controller->viewForContentEmpty()->superviewPtr());
  EXPECT_FALSE(PullToRefresh::showsInfiniteScrolling(*screen->table));

  portal.replyJSON(path, page(1, 0, 0));
  pullDownAndRelease();
  ASSERT_TRUE(waitForChanges(2));
  // An empty page puts the empty view into the table; with the empty text "" its height is 0.
  EXPECT_EQ(controller->viewForContentEmpty()->superviewPtr(), screen->table.get()) << "the empty text \"\"";
  EXPECT_EQ(controller->viewForContentEmpty()->frame().size.height, 0);
}

TEST_F(ListScreenFlowTest, ScreenGoneInFlightGetsNothing) {
  portal.hold(path);
  portal.replyJSON(path, page(1, 20, 1));
  screen->viewDidLoad();
  ASSERT_TRUE(portal.waitForRequests(path, 1));
  // The screen expires as soon as the test drops it, so nothing else holds it while the request
  // waits. Releasing the request then must complete without any callback reaching it.
  std::weak_ptr<NewsList> weak = screen;
  screen.reset();
  EXPECT_TRUE(weak.expired());
  portal.release(path);
  ASSERT_TRUE(waitUntilIdle());
}

}  // namespace
