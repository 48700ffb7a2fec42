// The status controller on tables and plain scroll views: which label shows
// and where, the infinite-scrolling switch, the animations it stops, the
// pull-to-refresh subtitle, and the bottom inset it borrows and gives back.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/NSDate.h"
#include "foundation/NSError.h"
#include "foundation/NSTimeZone.h"
#include "framework/UIScrollView+StatusController.h"
#include "framework/XBListFetcher.h"
#include "framework/XBScrollViewStatusController.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/PullToRefresh.h"
#include "support/OrbentaTest.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace {

// Pins the default time zone and the clock, builds a 320×480 table, a plain scroll view of the
// same frame and a fresh list fetcher, then drives the status controller the way a screen's
// callback does. Each helper first makes the fetcher apply a reply or a timeout error, then asks
// the controller attached to the view to show the fetcher's state. Tests attach a controller with
// addStatusController, set its texts or views, feed replies, and check which label is placed
// where, the paging and pull animations, the borrowed bottom inset, and which object keeps which
// alive.
constexpr double kWidth = 320;
constexpr double kHeight = 480;

class XBScrollViewStatusControllerTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    // The zone is saved before it is replaced so TearDown can put it back; the fixed zone and
    // fixed now make the subtitle strings in the pull-to-refresh test come out the same on every
    // machine.
    savedZone = NSTimeZone::defaultTimeZone();
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    NSDate::setNow(1398933000);  // 2014-05-01 08:30:00 UTC, 16:30 in Shanghai
    table = std::make_shared<UITableView>(CGRectMake(0, 0, kWidth, kHeight));
    plain = std::make_shared<UIScrollView>(CGRectMake(0, 0, kWidth, kHeight));
    fetcher = std::make_shared<XBListFetcher>();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order, clock and zone first, so no later test sees the fixed time or
    // the Shanghai zone.
    NSDate::setClock(nullptr);
    NSTimeZone::setDefaultTimeZone(savedZone);
    OrbentaTest::TearDown();
  }

  // A reply applied to the loader, then shown as a screen's callback does.
  void reply(const std::shared_ptr<UIScrollView>& view, const char* body, bool loadMore = false) {
    // The order matters: the controller reads whatever the fetcher holds, so the fetcher must take
    // the reply first. The same loadMore flag goes to both, or the controller would treat a page
    // as the wrong kind of reply.
    fetcher->applyResponse_loadMore_error(std::make_shared<const nlohmann::json>(nlohmann::json::parse(body)), loadMore,
                                          nullptr);
    UIScrollView_StatusController::statusController(view)->showScrollViewStatusWithListFetcher_loadMore(fetcher,
                                                                                                        loadMore);
  }
  void fail(const std::shared_ptr<UIScrollView>& view, bool loadMore = false) {
    // A failed request is a null body together with a timeout error; the controller learns of the
    // failure only through the fetcher.
    fetcher->applyResponse_loadMore_error(nullptr, loadMore,
                                          NSError::withDescription(NSURLErrorDomain, NSURLErrorTimedOut, "timed out"));
    UIScrollView_StatusController::statusController(view)->showScrollViewStatusWithListFetcher_loadMore(fetcher,
                                                                                                        loadMore);
  }

  std::shared_ptr<NSTimeZone> savedZone;
  std::shared_ptr<UITableView> table;
  std::shared_ptr<UIScrollView> plain;
  std::shared_ptr<XBListFetcher> fetcher;
};

// Only status and list differ: status 1 is used where more pages follow, status 0 where this is
// the last page.
constexpr const char* kTwoMore = R"({"status":1,"list":[1,2]})";
constexpr const char* kTwoLast = R"({"status":0,"list":[1,2]})";
constexpr const char* kEmpty = R"({"status":0,"list":[]})";

TEST_F(XBScrollViewStatusControllerTest, WhichLabelShowsInATable) {
  enum Shown { None, Empty, NoMore, Error };
  struct Case {
    const char* name;
    std::optional<std::string> emptyText, noMoreText, errorText;
    const char* body;  // nullptr: a failed request
    Shown shown;
  };
  const Case cases[] = {
      {"empty list, empty text", "没有内容", "没有更多了", "出错了", kEmpty, Empty},
      {"empty list, no empty text", std::nullopt, "没有更多了", "出错了", kEmpty, None},
      {"last page with items", "没有内容", "没有更多了", "出错了", kTwoLast, NoMore},
      {"last page, no no-more text", "没有内容", std::nullopt, "出错了", kTwoLast, None},
      {"more pages follow", "没有内容", "没有更多了", "出错了", kTwoMore, None},
      {"failure with error text", "没有内容", "没有更多了", "出错了", nullptr, Error},
      {"failure, only the empty text (as every screen)", "", std::nullopt, std::nullopt, nullptr, None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new table and fetcher for each case, so a footer or label placed by an earlier case cannot
    // make a later one pass.
    table = std::make_shared<UITableView>(CGRectMake(0, 0, kWidth, kHeight));
    fetcher = std::make_shared<XBListFetcher>();
    auto controller = UIScrollView_StatusController::addStatusController(table);
    controller->setTextForContentEmpty(c.emptyText);
    controller->setTextForNoMoreContent(c.noMoreText);
    controller->setTextForError(c.errorText);
    if (c.body) {
      reply(table, c.body);
    } else {
      fail(table);
    }
    // A view counts as shown only while the table is its superview; a null view counts as hidden.
    auto shownIn = [&](const std::shared_ptr<UIView>& v) { return v && v->superviewPtr() == table.get(); };
    EXPECT_EQ(shownIn(controller->viewForContentEmpty()), c.shown == Empty);
    EXPECT_EQ(shownIn(controller->viewForError()), c.shown == Error);
    // The no-more label is never a subview of a table: it is shown by becoming the table's footer
    // view.
    EXPECT_EQ(table->tableFooterView() != nullptr, c.shown == NoMore);
    if (c.shown == NoMore) {
      EXPECT_EQ(table->tableFooterView(), controller->viewForNoMoreContent());
    }
  }
}

TEST_F(XBScrollViewStatusControllerTest, LabelsAreMadeFromTheirTexts) {
  auto controller = UIScrollView_StatusController::addStatusController(table);
  EXPECT_FALSE(controller->viewForContentEmpty()) << "no text, no label";

  controller->setTextForContentEmpty("暂时没有内容，下拉刷新试试看");
  auto label = std::dynamic_pointer_cast<UILabel>(controller->viewForContentEmpty());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "暂时没有内容，下拉刷新试试看");
  EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
  EXPECT_EQ(label->font()->pointSize(), 12);
  EXPECT_EQ(label->numberOfLines(), 0);
  EXPECT_TRUE(label->textColor()->isEqual(*UIColor::grayColor()));
  EXPECT_TRUE(label->backgroundColor()->isEqual(*UIColor::clearColor()));
  EXPECT_EQ(label->frame().origin, CGPointMake(0, 0));
  EXPECT_EQ(label->frame().size.width, kWidth);
  EXPECT_GT(label->frame().size.height, 0);
  EXPECT_EQ(controller->viewForContentEmpty(), label) << "made once";

  controller->setTextForNoMoreContent("没有更多了");
  // Unlike the content-empty label, which is sized to its text, the no-more label is a fixed 30
  // points tall.
  EXPECT_EQ(controller->viewForNoMoreContent()->frame().size.height, 30);

  // The empty text makes a label that takes no room.
  controller->setTextForContentEmpty("");
  auto blank = controller->viewForContentEmpty();
  ASSERT_TRUE(blank);
  EXPECT_NE(blank, label) << "a new text drops the old label";
  EXPECT_EQ(blank->frame().size.height, 0);
  reply(table, kEmpty);
  EXPECT_EQ(blank->superviewPtr(), table.get()) << "placed, showing nothing";

  // Clearing the text both removes the label from the table and drops it from the controller.
  controller->setTextForContentEmpty(std::nullopt);
  EXPECT_FALSE(blank->superviewPtr()) << "the label goes with its text";
  EXPECT_FALSE(controller->viewForContentEmpty());
}

TEST_F(XBScrollViewStatusControllerTest, CentredLabelsBelowTheTableHeaderOrInTheMiddle) {
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, kWidth, 100));
  table->setTableHeaderView(header);
  auto tableController = UIScrollView_StatusController::addStatusController(table);
  tableController->setTextForContentEmpty("没有内容");
  const double h = tableController->viewForContentEmpty()->frame().size.height;
  reply(table, kEmpty);
  // The label is centred in the room left under the header: with a 100-point header, a 480-point
  // frame and a label of height h, y = 100 + (380 − h) / 2.
  EXPECT_EQ(tableController->viewForContentEmpty()->frame(), CGRectMake(0, 100 + (kHeight - 100 - h) / 2, kWidth, h));

  auto plainController = UIScrollView_StatusController::addStatusController(plain);
  plainController->setTextForContentEmpty("没有内容");
  // A tall content size and an offset of 300 must not move the label, so the expected y uses only
  // the 480-point frame height.
  plain->setContentSize(CGSizeMake(kWidth, 2000));
  plain->setContentOffset(CGPointMake(0, 300));
  reply(plain, kEmpty);
  EXPECT_EQ(plainController->viewForContentEmpty()->frame(), CGRectMake(0, (kHeight - h) / 2, kWidth, h))
      << "from the frame, not the content";

  // A narrower view of the caller's own is centred across the width.
  auto custom = std::make_shared<UIView>(CGRectMake(0, 0, 100, 40));
  plainController->setViewForContentEmpty(custom);
  reply(plain, kEmpty);
  // Centred in the 320×480 frame: x = (320 − 100) / 2 = 110 and y = (480 − 40) / 2 = 220, with the
  // caller's 100×40 size kept.
  EXPECT_EQ(custom->frame(), CGRectMake(110, 220, 100, 40));

  // The next reply with items hides it.
  reply(plain, kTwoMore);
  EXPECT_FALSE(custom->superviewPtr());
}

TEST_F(XBScrollViewStatusControllerTest, NoMoreLabelIsTheTableFooterAndStaysForReuse) {
  auto controller = UIScrollView_StatusController::addStatusController(table);
  controller->setTextForNoMoreContent("没有更多了");
  reply(table, kTwoLast);
  auto label = table->tableFooterView();
  ASSERT_TRUE(label);
  // A reply with more pages removes the footer, but the controller keeps the label; the next
  // last-page reply puts the same object back.
  reply(table, kTwoMore);
  EXPECT_FALSE(table->tableFooterView());
  reply(table, kTwoLast);
  EXPECT_EQ(table->tableFooterView(), label);
  EXPECT_FALSE(controller->isRegisted()) << "a table's footer follows the content by itself";
}

TEST_F(XBScrollViewStatusControllerTest, NoMoreLabelOnAPlainScrollViewFollowsTheContentAndGivesBackItsInset) {
  // Top inset 5 and bottom inset 7, so the test can tell the controller's changes apart from the
  // caller's own inset.
  plain->setContentInset(UIEdgeInsets{5, 0, 7, 0});
  plain->setContentSize(CGSizeMake(kWidth, 600));
  PullToRefresh::addInfiniteScrollingWithActionHandler(plain, [] {});
  auto controller = UIScrollView_StatusController::addStatusController(plain);
  controller->setTextForNoMoreContent("没有更多了");
  const UIEdgeInsets before = plain->contentInset();

  reply(plain, kTwoLast);
  auto label = controller->viewForNoMoreContent();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->superviewPtr(), plain.get());
  // Placed just below the 600-point content at y = 600, full width and 30 tall; the flexible top
  // margin keeps it tied to the bottom.
  EXPECT_EQ(label->frame(), CGRectMake(0, 600, kWidth, 30));
  EXPECT_TRUE(label->autoresizingMask() & UIViewAutoresizingFlexibleTopMargin);
  // The bottom inset grows by the label's 30 points so the user can scroll the label into view: 7
  // becomes 37.
  EXPECT_EQ(plain->contentInset().bottom, before.bottom + 30);
  // Registered means the controller is watching this view; the content-size change below is how
  // that shows.
  EXPECT_TRUE(controller->isRegisted());

  // With the content now 900 tall, the watched label moves down to y = 900.
  plain->setContentSize(CGSizeMake(kWidth, 900));
  EXPECT_EQ(label->frame().origin.y, 900);

  // Shown again by the next reply: the inset is taken once, not twice.
  reply(plain, kTwoLast, true);
  EXPECT_EQ(plain->contentInset().bottom, before.bottom + 30);
  EXPECT_NE(controller->viewForNoMoreContent(), label) << "dropped on hiding, made again";

  reply(plain, kTwoMore);  // more pages: label hidden, infinite scrolling back
  EXPECT_FALSE(controller->isRegisted());
  // Once more pages follow, infinite scrolling shows again and takes its own bottom inset instead
  // of the label's 30 points.
  EXPECT_EQ(plain->contentInset().bottom, before.bottom + InfiniteScrollingView::kHeight);
  // An empty last page hides infinite scrolling too, so the inset must drop back to exactly the
  // caller's 5 and 7.
  reply(plain, kEmpty);
  EXPECT_EQ(plain->contentInset(), before) << "every borrowed point given back";
  plain->setContentSize(CGSizeMake(kWidth, 1200));  // nothing follows the content any more
}

TEST_F(XBScrollViewStatusControllerTest, InfiniteScrollingShowsWhileMorePagesFollow) {
  auto infinite = PullToRefresh::addInfiniteScrollingWithActionHandler(table, [] {});
  ASSERT_TRUE(PullToRefresh::showsInfiniteScrolling(*table));
  UIScrollView_StatusController::addStatusController(table);
  // Attaching the controller turns infinite scrolling off, even though it was added before.
  EXPECT_FALSE(PullToRefresh::showsInfiniteScrolling(*table)) << "off until a reply says more pages follow";

  reply(table, kTwoMore);
  EXPECT_TRUE(PullToRefresh::showsInfiniteScrolling(*table));
  // A load-more reply must stop the paging animation yet keep infinite scrolling showing while
  // more pages follow.
  infinite->startAnimating();
  reply(table, kTwoMore, true);
  EXPECT_EQ(infinite->state(), PullToRefreshStateStopped);
  EXPECT_TRUE(PullToRefresh::showsInfiniteScrolling(*table));

  reply(table, kTwoLast);
  EXPECT_FALSE(PullToRefresh::showsInfiniteScrolling(*table)) << "hidden at once";

  // Paging is turned on again first, so the failure below is what turns it off.
  reply(table, kTwoMore);
  infinite->startAnimating();
  fail(table, true);
  EXPECT_EQ(infinite->state(), PullToRefreshStateStopped);
  EXPECT_FALSE(PullToRefresh::showsInfiniteScrolling(*table)) << "a failed load-more stops paging";
}

TEST_F(XBScrollViewStatusControllerTest, RefreshReplyStopsBothAnimations) {
  auto pull = PullToRefresh::addPullToRefreshWithActionHandler(table, [] {});
  auto infinite = PullToRefresh::addInfiniteScrollingWithActionHandler(table, [] {});
  UIScrollView_StatusController::addStatusController(table);
  reply(table, kTwoMore);
  // Both animations run at once, as when a refresh starts while a load-more is still going.
  infinite->startAnimating();  // a load-more the refresh superseded
  pull->startAnimating();
  reply(table, kTwoMore);
  EXPECT_EQ(pull->state(), PullToRefreshStateStopped);
  EXPECT_EQ(infinite->state(), PullToRefreshStateStopped);

  // A load-more reply leaves the pull view alone.
  pull->startAnimating();
  reply(table, kTwoMore, true);
  EXPECT_EQ(pull->state(), PullToRefreshStateLoading);
}

TEST_F(XBScrollViewStatusControllerTest, PullSubtitleShowsTheTimeOfTheLastRefreshReply) {
  auto pull = PullToRefresh::addPullToRefreshWithActionHandler(table, [] {});
  UIScrollView_StatusController::addStatusController(table);
  // Before any refresh reply the subtitle is the empty string.
  EXPECT_EQ(pull->subtitleForState(PullToRefreshStateStopped), "");

  // One refresh reply sets the same subtitle for all three states. The fixed now of 08:30 UTC
  // reads 16:30 in the +8 Shanghai zone, written as year, month and day, then hour and minute.
  reply(table, kTwoMore);
  for (auto state : {PullToRefreshStateStopped, PullToRefreshStateTriggered, PullToRefreshStateLoading}) {
    EXPECT_EQ(pull->subtitleForState(state), "2014年05月01日 16点30分");
  }
  EXPECT_EQ(pull->subtitleLabel()->text(), "2014年05月01日 16点30分");
  EXPECT_FALSE(pull->subtitleLabel()->isHidden());

  // Five hours and one minute later: 16:30 + 5:01 = 21:31.
  NSDate::setNow(1398933000 + 3600 * 5 + 60);  // 21:31 local
  reply(table, kTwoMore, true);
  EXPECT_EQ(pull->subtitleForState(PullToRefreshStateStopped), "2014年05月01日 16点30分") << "load-more: unchanged";
  // The clock moved before this failed refresh, so a changed subtitle shows that a failure stamps
  // the time as well.
  fail(table);
  EXPECT_EQ(pull->subtitleForState(PullToRefreshStateStopped), "2014年05月01日 21点31分") << "failed refresh too";
}

TEST_F(XBScrollViewStatusControllerTest, ScrollViewKeepsItsControllerNotTheOtherWayRound) {
  // Only a weak pointer is kept, so the controller stays alive only because the scroll view holds
  // it.
  std::weak_ptr<XBScrollViewStatusController> first = UIScrollView_StatusController::addStatusController(plain);
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(UIScrollView_StatusController::statusController(plain), first.lock());
  EXPECT_EQ(first.lock()->scrollView(), plain);

  auto second = UIScrollView_StatusController::addStatusController(plain);
  // Attaching a second controller replaces the first, and nothing else held the first, so it is
  // freed.
  EXPECT_TRUE(first.expired()) << "replaced";
  EXPECT_EQ(UIScrollView_StatusController::statusController(plain), second);
  EXPECT_FALSE(UIScrollView_StatusController::statusController(table));

  std::weak_ptr<UIScrollView> weakView = plain;
  std::weak_ptr<XBScrollViewStatusController> weakController = second;
  // After the local pointer is dropped, the view is the controller's only owner. Dropping the view
  // frees both, which would fail if the controller held the view strongly.
  second.reset();
  plain.reset();
  EXPECT_TRUE(weakView.expired());
  EXPECT_TRUE(weakController.expired());
}

}  // namespace
