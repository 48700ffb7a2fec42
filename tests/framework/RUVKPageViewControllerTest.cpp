/*
 * Checks RUVKPageViewController, a pager given a fixed list of children instead of a data source.
 * setViewControllers keeps only the UIViewController entries, lays their views side by side in a
 * scroll view the size of the 320 by 568 window, and shows page 0. setCurrentPage moves the
 * appearance calls and the offset; a swipe changes the page and tells the PageListener delegate
 * but sends no appearance calls. Each RecordingChild writes to the fixture's shared log, so tests
 * compare the exact order of calls.
 */
#include "framework/RUVKPageViewController.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/PageControllerTestSupport.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

namespace {

// Records each page the pager reports after a swipe, in order.
class PageListener : public RUVKPageViewControllerDelegate {
 public:
  std::vector<std::uint64_t> pages;
  void pageController_scrollAtPage(const std::shared_ptr<RUVKPageViewController>&, std::uint64_t page) override {
    pages.push_back(page);
  }
};

class RUVKPageViewControllerTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    log = std::make_shared<std::vector<std::string>>();
    pager = std::make_shared<RUVKPageViewController>();
    listener = std::make_shared<PageListener>();
    pager->setDelegate(listener);
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->setRootViewController(pager);
    window->makeKeyAndVisible();
    driver.runUntilIdle();
  }
  void TearDown() override {
    window.reset();
    pager.reset();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }

  // All children write into the same fixture log.
  std::shared_ptr<RecordingChild> child(const std::string& name) { return std::make_shared<RecordingChild>(name, log); }

  std::shared_ptr<std::vector<std::string>> log;
  std::shared_ptr<RUVKPageViewController> pager;
  std::shared_ptr<PageListener> listener;
  std::shared_ptr<UIWindow> window;
  UITestDriver driver;
};

TEST_F(RUVKPageViewControllerTest, LaysOutOnlyTheControllersWithoutGaps) {
  auto a = child("a"), b = child("b"), c = child("c");
  // The NSObject and the null entry are dropped, and the three children pack into x 0, 320 and 640
  // with no gap where they were; the content width is 3 × 320 = 960.
  pager->setViewControllers({a, std::make_shared<NSObject>(), b, nullptr, c});
  ASSERT_EQ(pager->viewControllers().size(), 3u);
  EXPECT_EQ(a->view()->frame(), CGRectMake(0, 0, 320, 568));
  EXPECT_EQ(b->view()->frame(), CGRectMake(320, 0, 320, 568));
  EXPECT_EQ(c->view()->frame(), CGRectMake(640, 0, 320, 568));
  EXPECT_EQ(pager->scrollView()->contentSize(), CGSizeMake(960, 0));
  EXPECT_EQ(b->parentViewController(), pager);
  EXPECT_EQ(pager->currentPage(), 0u);
  EXPECT_EQ(pager->currentController(), a);
  // Only the first page appears.
  EXPECT_EQ(appearanceCalls(*log), (std::vector<std::string>{"a willAppear", "a didAppear"}));
}

TEST_F(RUVKPageViewControllerTest, SetCurrentPageMovesTheAppearanceAndTheOffset) {
  auto a = child("a"), b = child("b"), c = child("c");
  pager->setViewControllers({a, b, c});
  log->clear();

  // Page 2 sits at 2 × 320 = 640; the appearance calls pass straight from a to c, and b gets none.
  pager->setCurrentPage_animated(2, true);
  EXPECT_EQ(pager->currentPage(), 2u);
  EXPECT_EQ(pager->scrollView()->contentOffset(), CGPointMake(640, 0));
  EXPECT_EQ(*log, (std::vector<std::string>{"a willDisappear", "a didDisappear", "c willAppear", "c didAppear"}));

  log->clear();
  pager->setCurrentPage(2);  // current
  pager->setCurrentPage(3);  // beyond the pages
  EXPECT_TRUE(log->empty());
  EXPECT_TRUE(listener->pages.empty());  // the delegate hears only of swipes
}

TEST_F(RUVKPageViewControllerTest, ASwipeChangesThePageWithoutAppearanceCalls) {
  auto a = child("a"), b = child("b");
  pager->setViewControllers({a, b});
  log->clear();
  // A 200-point drag moves to page 1 and reports it to the delegate, yet neither child gets an
  // appearance call.
  ASSERT_TRUE(driver.swipe(pager->scrollView(), CGPointMake(-200, 0)));
  EXPECT_EQ(pager->currentPage(), 1u);
  EXPECT_EQ(pager->currentController(), b);
  EXPECT_EQ(listener->pages, std::vector<std::uint64_t>{1});
  EXPECT_TRUE(appearanceCalls(*log).empty());
}

TEST_F(RUVKPageViewControllerTest, ReplacingThePagesRemovesEveryOldChild) {
  auto a = child("a"), b = child("b");
  pager->setViewControllers({a, b});
  pager->setCurrentPage(1);
  log->clear();

  auto d = child("d");
  // Every old child gets its containment removal; b, the one showing, also disappears after its
  // removal, and d appears as page 0.
  pager->setViewControllers({d});
  EXPECT_EQ(entriesOf(*log, "a"), (std::vector<std::string>{"a willMove nil", "a didMove nil"}));
  EXPECT_EQ(entriesOf(*log, "b"),
            (std::vector<std::string>{"b willMove nil", "b didMove nil", "b willDisappear", "b didDisappear"}));
  EXPECT_EQ(a->parentViewController(), nullptr);
  EXPECT_EQ(b->view()->superview(), nullptr);
  EXPECT_EQ(pager->viewControllers(), std::vector<std::shared_ptr<UIViewController>>{d});
  EXPECT_EQ(pager->currentPage(), 0u);
  EXPECT_EQ(d->appearState(), UIAppearState::Appeared);
}

TEST_F(RUVKPageViewControllerTest, WithoutChildrenEveryPageRequestIsIgnored) {
  EXPECT_EQ(pager->currentController(), nullptr);
  // With no children, a page request and a settled scroll leave page 0 and tell the delegate
  // nothing.
  pager->setCurrentPage(1);
  pager->scrollViewDidEndDecelerating(pager->scrollView());
  EXPECT_EQ(pager->currentPage(), 0u);
  EXPECT_TRUE(listener->pages.empty());
}

TEST_F(RUVKPageViewControllerTest, TheScrollSwitchActsAtOnce) {
  EXPECT_TRUE(pager->scrollEnabled());
  // The view loaded in SetUp, and the switch reaches the scroll view at once; the swipe below is
  // then refused.
  pager->setScrollEnabled(false);
  EXPECT_FALSE(pager->scrollView()->isScrollEnabled());
  pager->setViewControllers({child("a"), child("b")});
  EXPECT_FALSE(driver.swipe(pager->scrollView(), CGPointMake(-200, 0)));
  EXPECT_EQ(pager->currentPage(), 0u);
}

}  // namespace
