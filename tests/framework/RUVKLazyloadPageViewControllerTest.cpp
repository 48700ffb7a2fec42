/*
 * Checks RUVKLazyloadPageViewController, a paging container that asks a data source for each
 * page's child only when that page is shown, keeps at most three children, and tells its delegate
 * where a swipe settled. PagesSource is both data source and delegate: it records each index asked
 * for and each swipe, and makes RecordingChild children that write their appearance and
 * containment calls into a log shared with the fixture. The fixture puts the pager as the window's
 * root; the tests first call reloadControllers, since the pager asks for nothing before it, then
 * move with setCurrentPage, swipes or scrollViewDidEndDecelerating and compare the log, the cached
 * page keys and the scroll offset.
 */
#include "framework/RUVKLazyloadPageViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSLog.h"
#include "framework/PageControllerTestSupport.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

namespace {

// Makes a new child per call (as every data source of the application does),
// or hands out the same child per page when `reuse` is set.
class PagesSource : public NSObject,
                    public RUVKLazyloadPageViewControllerDataSource,
                    public RUVKLazyloadPageViewControllerDelegate {
 public:
  // The log is shared with the fixture and every child made here.
  explicit PagesSource(std::shared_ptr<std::vector<std::string>> log) : log(std::move(log)) {}

  std::uint64_t pages = 5;
  bool reuse = false;
  // Indexes listed here are answered with no child.
  std::vector<std::uint64_t> missing;  // pages that have no child
  // Every index asked for, in order, including the missing ones.
  std::vector<std::uint64_t> asked;
  std::vector<std::uint64_t> swipedTo;
  // Counts only children newly made, so a test can see when a cached child was used instead.
  int made = 0;
  // The last child handed out for each index; with `reuse` set the same object is returned again.
  std::map<std::uint64_t, std::shared_ptr<RecordingChild>> handedOut;
  std::shared_ptr<std::vector<std::string>> log;

  std::uint64_t numberOfPagesInController(const std::shared_ptr<RUVKLazyloadPageViewController>&) override {
    return pages;
  }
  std::shared_ptr<UIViewController> pageController_viewControllerAtIndex(
      const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) override {
    asked.push_back(index);
    // A request past the count fails the test but is still answered.
    EXPECT_LT(index, pages) << "asked for a page beyond the count";
    // A missing page gets null; the pager then logs a line and shows no child.
    if (std::find(missing.begin(), missing.end(), index) != missing.end()) return nullptr;
    if (reuse && handedOut.count(index)) return handedOut[index];
    ++made;
    auto child = std::make_shared<RecordingChild>("p" + std::to_string(index), log);
    handedOut[index] = child;
    return child;
  }
  // Records each settled page reported; setCurrentPage never reaches this.
  void pageController_scrollToPageAtIndex(const std::shared_ptr<RUVKLazyloadPageViewController>&,
                                          std::uint64_t index) override {
    swipedTo.push_back(index);
  }
};

class RUVKLazyloadPageViewControllerTest : public OrbentaTest {
 protected:
  // The 320 by 568 window makes every page 320 points wide.
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    log = std::make_shared<std::vector<std::string>>();
    source = std::make_shared<PagesSource>(log);
    pager = std::make_shared<RUVKLazyloadPageViewController>();
    pager->setDataSource(source);
    pager->setDelegate(source);
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->setRootViewController(pager);
    window->makeKeyAndVisible();
    driver.runUntilIdle();
  }
  // Drops the window before the pager, then resets the driver's shared state.
  void TearDown() override {
    window.reset();
    pager.reset();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }

  // Keys of the pager's child map in the order it yields them; the expectations list them
  // ascending.
  std::vector<std::uint64_t> cachedPages() const {
    std::vector<std::uint64_t> pages;
    for (const auto& entry : pager->indexForControllers()) pages.push_back(entry.first);
    return pages;
  }

  std::shared_ptr<std::vector<std::string>> log;
  std::shared_ptr<PagesSource> source;
  std::shared_ptr<RUVKLazyloadPageViewController> pager;
  std::shared_ptr<UIWindow> window;
  UITestDriver driver;
};

TEST_F(RUVKLazyloadPageViewControllerTest, ReloadShowsTheCurrentPageAndLaysPagesSideBySide) {
  EXPECT_TRUE(source->asked.empty());  // nothing until the first reload
  pager->reloadControllers();
  EXPECT_EQ(pager->totalPages(), 5u);
  EXPECT_EQ(pager->currentPage(), 0u);
  auto scroll = pager->scrollView();
  // Five pages of 320 points give a content width of 1600.
  EXPECT_EQ(scroll->contentSize(), CGSizeMake(320 * 5, 0));
  EXPECT_TRUE(scroll->isPagingEnabled());
  EXPECT_FALSE(scroll->bounces());
  EXPECT_FALSE(scroll->scrollsToTop());
  auto child = std::dynamic_pointer_cast<RecordingChild>(pager->visibleController());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->name(), "p0");
  EXPECT_EQ(child->parentViewController(), pager);
  EXPECT_EQ(child->view()->superview(), scroll);
  // Containment calls come before the appearance calls for the first child.
  EXPECT_EQ(*log, (std::vector<std::string>{"p0 willMove", "p0 didMove", "p0 willAppear", "p0 didAppear"}));

  pager->setCurrentPage(3);
  auto third = pager->visibleController();
  ASSERT_NE(third, nullptr);
  // Page 3 lies at 3 × 320 = 960, both for the child's frame and for the offset.
  EXPECT_EQ(third->view()->frame(), CGRectMake(960, 0, 320, 568));
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(960, 0));
  EXPECT_TRUE(source->swipedTo.empty());  // setCurrentPage does not tell the delegate
}

// Trace of the tie case: from page 0, visits 1 and 4 cache {0, 1, 4}; going to 2 adds a fourth,
// and pages 0 and 4 are both 2 away, so 0, first in key order, leaves, giving {1, 2, 4}. Jumping
// back: {0, 1, 2} plus 4 drops 0, then 0 again drops 4.
TEST_F(RUVKLazyloadPageViewControllerTest, KeepsAtMostThreeChildrenAndEvictsTheFarthest) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> visits;  // pages shown after the reload (which shows page 0)
    std::vector<std::uint64_t> cached;
  };
  const Case cases[] = {
      {"three pages fit", {1, 2}, {0, 1, 2}},
      {"a fourth evicts the farthest", {1, 2, 3}, {1, 2, 3}},
      {"equally far: the first in key order goes", {1, 4, 2}, {1, 2, 4}},
      {"jumping back evicts the far end", {1, 2, 4, 0}, {0, 1, 2}},
      {"the current page never goes", {4, 3, 2}, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a new pager on the same source and window.
    pager = std::make_shared<RUVKLazyloadPageViewController>();
    pager->setDataSource(source);
    window->setRootViewController(pager);
    pager->reloadControllers();
    for (auto page : c.visits) {
      pager->setCurrentPage(page);
      // The three-child limit is checked after every step, not only at the end.
      EXPECT_LE(pager->indexForControllers().size(), 3u);
      EXPECT_EQ(pager->currentPage(), page);
    }
    EXPECT_EQ(cachedPages(), c.cached);
  }
}

TEST_F(RUVKLazyloadPageViewControllerTest, OnlyPageChangesMoveTheChildrensAppearance) {
  pager->reloadControllers();
  pager->setCurrentPage(1);
  pager->setCurrentPage(2);
  log->clear();

  // Page 0 is the farthest of {0, 1, 2, 3} from 3; it left the screen earlier, so it gets only its
  // containment removal and no disappear calls.
  pager->setCurrentPage(3);  // evicts page 0, which already disappeared
  EXPECT_EQ(entriesOf(*log, "p0"), (std::vector<std::string>{"p0 willMove nil", "p0 didMove nil"}));
  EXPECT_EQ(appearanceCalls(*log),
            (std::vector<std::string>{"p2 willDisappear", "p2 didDisappear", "p3 willAppear", "p3 didAppear"}));

  // Back to a cached page: its child comes back without a new one being made.
  log->clear();
  // A snapshot of how many children were made, to show that page 2's cached child is used again.
  const int made = source->made;
  pager->setCurrentPage(2);
  EXPECT_EQ(source->made, made);
  EXPECT_EQ(*log, (std::vector<std::string>{"p3 willDisappear", "p3 didDisappear", "p2 willAppear", "p2 didAppear"}));

  // The current page again, or a page out of range: nothing.
  log->clear();
  // The current page again and indexes at or past the count of 5 leave the log empty and the page
  // at 2.
  pager->setCurrentPage(2);
  pager->setCurrentPage(5);
  pager->setCurrentPage(99);
  EXPECT_TRUE(log->empty());
  EXPECT_EQ(pager->currentPage(), 2u);

  // Covering and uncovering the container passes nothing on.
  window->setHidden(true);
  window->setHidden(false);
  auto navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
  window->setRootViewController(navigation);
  driver.runUntilIdle();
  EXPECT_TRUE(appearanceCalls(*log).empty());
}

TEST_F(RUVKLazyloadPageViewControllerTest, APageWithoutAChildStaysEmpty) {
  source->missing = {2};
  pager->reloadControllers();
  pager->setCurrentPage(1);
  log->clear();
  // The capture covers only the move to the missing page.
  Log::beginCapture();
  pager->setCurrentPage(2);
  const auto lines = Log::endCapture();
  EXPECT_EQ(lines, std::vector<std::string>{"not find controller"});
  EXPECT_EQ(pager->currentPage(), 2u);
  EXPECT_EQ(pager->visibleController(), nullptr);
  // The page still changes to 2 with no child shown, and page 1 gets its disappear calls.
  EXPECT_EQ(*log, (std::vector<std::string>{"p1 willDisappear", "p1 didDisappear"}));

  // Moving on from the empty page sends no disappear calls to anyone.
  log->clear();
  // Only p3 appear calls follow, since no child was showing on page 2.
  pager->setCurrentPage(3);
  EXPECT_EQ(appearanceCalls(*log), (std::vector<std::string>{"p3 willAppear", "p3 didAppear"}));
}

TEST_F(RUVKLazyloadPageViewControllerTest, ReloadKeepsTheSameCurrentChildAndDropsTheRest) {
  // With reuse, the reload gets back the same object for the current page.
  source->reuse = true;
  pager->reloadControllers();
  pager->setCurrentPage(1);
  pager->setCurrentPage(2);
  auto current = std::dynamic_pointer_cast<RecordingChild>(pager->visibleController());
  current->state = 42;
  log->clear();

  Log::beginCapture();
  // The one line logged during the reload is compared as it stands.
  pager->reloadControllers();
  const auto lines = Log::endCapture();
  EXPECT_EQ(lines, std::vector<std::string>{"ffffff2"});
  EXPECT_EQ(pager->currentPage(), 2u);
  EXPECT_EQ(pager->visibleController(), current);
  EXPECT_EQ(current->state, 42);
  // Only the current page's child stays cached, keeping its state of 42 and getting no appearance
  // calls.
  EXPECT_EQ(cachedPages(), std::vector<std::uint64_t>{2});
  // The dropped children were not showing: no appearance calls; the kept one got none either.
  EXPECT_TRUE(appearanceCalls(*log).empty());
  EXPECT_EQ(entriesOf(*log, "p0"), (std::vector<std::string>{"p0 willMove nil", "p0 didMove nil"}));
}

// Here the source makes a new child for every request, and the pager starts again at page 0.
TEST_F(RUVKLazyloadPageViewControllerTest, ReloadWithNewChildrenStartsAgainAtPageZero) {
  pager->reloadControllers();
  pager->setCurrentPage(3);
  log->clear();

  pager->reloadControllers();
  EXPECT_EQ(pager->currentPage(), 0u);
  EXPECT_EQ(cachedPages(), std::vector<std::uint64_t>{0});
  EXPECT_EQ(pager->scrollView()->contentOffset(), CGPointMake(0, 0));
  // The child that was showing leaves with its disappear calls; the new page 0 appears.
  EXPECT_EQ(appearanceCalls(*log),
            (std::vector<std::string>{"p3 willDisappear", "p3 didDisappear", "p0 willAppear", "p0 didAppear"}));
  auto shown = std::dynamic_pointer_cast<RecordingChild>(pager->visibleController());
  // The new page 0 child ends in the Appeared state.
  EXPECT_EQ(shown->appearState(), UIAppearState::Appeared);
}

TEST_F(RUVKLazyloadPageViewControllerTest, ZeroPagesOrZeroWidthIsIgnored) {
  // With a count of 0 the reload asks for nothing, page 0 is out of range, and a settled scroll
  // reports no page.
  source->pages = 0;
  pager->reloadControllers();
  EXPECT_EQ(pager->totalPages(), 0u);
  EXPECT_TRUE(source->asked.empty());
  EXPECT_EQ(pager->visibleController(), nullptr);
  pager->setCurrentPage(0);
  pager->scrollViewDidEndDecelerating(pager->scrollView());  // no page to settle on
  EXPECT_TRUE(source->swipedTo.empty());

  // A reload that shrinks the count below the current page never asks for it.
  source->pages = 5;
  pager->reloadControllers();
  pager->setCurrentPage(4);
  source->pages = 2;
  source->asked.clear();
  pager->reloadControllers();
  EXPECT_EQ(source->asked, std::vector<std::uint64_t>{0});
  EXPECT_EQ(pager->currentPage(), 0u);

  // A zero-width scroll view gives no page to settle on, so the delegate hears nothing.
  pager->scrollView()->setFrame(CGRectMake(0, 0, 0, 568));
  pager->scrollViewDidEndDecelerating(pager->scrollView());
  EXPECT_TRUE(source->swipedTo.empty());
}

TEST_F(RUVKLazyloadPageViewControllerTest, SwipesLoadThePageAndTellTheDelegateEvenWithoutAChange) {
  pager->reloadControllers();
  auto scroll = pager->scrollView();
  // A 200-point drag to the left lands on page 1 and the delegate is told.
  ASSERT_TRUE(driver.swipe(scroll, CGPointMake(-200, 0)));
  EXPECT_EQ(pager->currentPage(), 1u);
  EXPECT_EQ(source->swipedTo, std::vector<std::uint64_t>{1});
  ASSERT_NE(pager->visibleController(), nullptr);

  // A short drag that settles back on the same page still tells the delegate.
  ASSERT_TRUE(driver.swipe(scroll, CGPointMake(-10, 0)));
  EXPECT_EQ(pager->currentPage(), 1u);
  EXPECT_EQ(source->swipedTo, (std::vector<std::uint64_t>{1, 1}));

  // Offsets round to the nearest page, halves away from zero, within the pages.
  struct Case {
    double offset;
    std::uint64_t page;
  };
  // Page is offset / 320 rounded, halves away from zero, then kept in 0 to 4: 480 → 1.5 → 2; 479 →
  // about 1.497 → 1; 1600 → 5 → 4; -30 → about -0.09 → 0.
  for (const Case& c : {Case{480, 2}, Case{479, 1}, Case{1600, 4}, Case{-30, 0}}) {
    SCOPED_TRACE(c.offset);
    scroll->setContentOffset(CGPointMake(c.offset, 0));
    pager->scrollViewDidEndDecelerating(scroll);
    EXPECT_EQ(pager->currentPage(), c.page);
    EXPECT_EQ(source->swipedTo.back(), c.page);
  }
}

TEST_F(RUVKLazyloadPageViewControllerTest, TheSwipingSwitchIsReadWhenTheViewLoads) {
  auto locked = std::make_shared<RUVKLazyloadPageViewController>();
  EXPECT_TRUE(locked->scrollEnabled());
  // Set before the view loads, the switch reaches the scroll view when view() loads it.
  locked->setScrollEnabled(false);
  locked->view();
  EXPECT_FALSE(locked->scrollView()->isScrollEnabled());

  // The fixture's pager loaded its view in SetUp, so this setting has no effect on the scroll
  // view.
  pager->setScrollEnabled(false);  // the view has loaded already
  EXPECT_TRUE(pager->scrollView()->isScrollEnabled());
}

TEST_F(RUVKLazyloadPageViewControllerTest, WithoutADataSourceReloadDoesNothing) {
  // A pager with no data source: the reload leaves zero pages and no child.
  auto lonely = std::make_shared<RUVKLazyloadPageViewController>();
  lonely->reloadControllers();
  EXPECT_EQ(lonely->totalPages(), 0u);
  EXPECT_EQ(lonely->visibleController(), nullptr);
}

}  // namespace
