/*
 * Tests LoopScrollView, a looping pager that shows its delegate's items in a scroll view of up to
 * three slots, with page dots and timed auto-play. The Items delegate records every view request,
 * reported index and click, and tags each view with its item index so slots() can read which item
 * each slot shows. Time is driven through the test run loop. load() reloads and runs it idle, and
 * advance() moves the clock, so an auto-play step comes every 5 seconds and its slide ends 0.25
 * seconds later. Tests cover reloads of 0–3 items, two items, swipes, drags elsewhere, reloads
 * mid-slide, taps, dot placement and destruction.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "framework/LoopScrollView.h"
#include "kits/ImagePageControl.h"
#include "support/OrbentaTest.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {

// One slot is kLoopW wide, so a content offset of kLoopW means the middle slot.
constexpr double kLoopW = 320, kLoopH = 160;

// A pager delegate whose item views carry their item number as tag.
class Items : public LoopScrollViewDelegate {
 public:
  std::size_t count = 0;
  std::vector<std::size_t> viewRequests;
  std::vector<std::size_t> reported;  // didScrollToIndex
  std::vector<std::size_t> clicks;

  std::size_t numberOfPageInLoopScrollView(const std::shared_ptr<LoopScrollView>&) override { return count; }
  std::shared_ptr<UIView> viewForLoopScrollView_atIndex(const std::shared_ptr<LoopScrollView>&,
                                                        std::size_t index) override {
    viewRequests.push_back(index);
    // Every view is tagged with its item index, so slots() and the tap checks can identify it.
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, kLoopW, kLoopH));
    view->setTag(long(index));
    return view;
  }
  void loopScrollView_clickedAtIndex(const std::shared_ptr<LoopScrollView>&, std::size_t index) override {
    clicks.push_back(index);
  }
  void loopScrollView_didScrollToIndex(const std::shared_ptr<LoopScrollView>&, std::size_t index) override {
    reported.push_back(index);
  }
};

class LoopScrollViewTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    pager = std::make_shared<LoopScrollView>(CGRectMake(0, 0, kLoopW, kLoopH));
    pager->setDelegate(items);
  }

  void load(std::size_t count, bool autoPlay = true) {
    items->count = count;
    pager->setAutoPlay(autoPlay);
    pager->reloadData();
    // Running idle settles the reload, but the 5-second step remains pending.
    loop().runUntilIdle();
  }

  // The item numbers the three slots show (-1 for an empty slot).
  std::vector<long> slots() const {
    std::vector<long> shown;
    for (const auto& slot : pager->scrollViewPlaceHolders())
      shown.push_back(slot->subviews().empty() ? -1 : slot->subviews().front()->tag());
    return shown;
  }

  // A finger drag on the pager's scroll view, released, and the deceleration run out.
  void swipe(double dx) {
    ASSERT_TRUE(pager->scrollView()->swipe(CGPointMake(dx, 0)));
    // Advancing by the deceleration time lets the scroll view stop, so the pager settles.
    loop().advance(UIScrollViewDecelerationDuration);
  }

  std::shared_ptr<Items> items = std::make_shared<Items>();
  std::shared_ptr<LoopScrollView> pager;
};

TEST_F(LoopScrollViewTest, ReloadBuildsSlotsDotsAndContentByItemCount) {
  struct Case {
    const char* name;
    std::size_t count;
    std::size_t slotCount;
    double contentWidth;
    double offset;
    bool dotsHidden;
    std::vector<long> shown;
    std::size_t pendingSteps;
  };
  // With no items there are no slots, one page of content and no timer. One item gets one slot,
  // hidden dots and a pending step. Two or three items get three slots showing previous, current
  // and next, with the offset on the middle slot; two items show {1, 0, 1}.
  const Case cases[] = {
      {"none", 0, 0, kLoopW, 0, false, {}, 0},
      {"one", 1, 1, kLoopW, 0, true, {0}, 1},
      {"two", 2, 3, 3 * kLoopW, kLoopW, false, {1, 0, 1}, 1},
      {"three", 3, 3, 3 * kLoopW, kLoopW, false, {2, 0, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the loop each case, so timers from an earlier case are not counted.
    loop().resetForTesting();
    load(c.count);
    EXPECT_EQ(pager->itemCount(), c.count);
    EXPECT_EQ(pager->scrollViewPlaceHolders().size(), c.slotCount);
    EXPECT_EQ(pager->scrollView()->subviews().size(), c.slotCount);
    EXPECT_EQ(pager->scrollView()->contentSize().width, c.contentWidth);
    EXPECT_EQ(pager->scrollView()->contentOffset().x, c.offset);
    EXPECT_EQ(pager->pageControl()->numberOfPages(), long(c.count));
    if (c.count > 0) {
      // Dot visibility is checked only when there are items.
      EXPECT_EQ(pager->pageControl()->isHidden(), c.dotsHidden);
    }
    EXPECT_EQ(slots(), c.shown);
    EXPECT_EQ(pager->currentIndex(), 0u);
    EXPECT_EQ(loop().pendingTimerCount(), c.pendingSteps);
  }
}

TEST_F(LoopScrollViewTest, TwoItemsUseFourIndexesWithDistinctNeighbourViews) {
  load(2);
  // Indexes 3 (before 0) and 1 (after 0) both show item 1, in two views.
  const auto& store = pager->ViewStore();
  // Views are stored by index string. Indexes 1 and 3 both show item 1, but in two views, since
  // the same view cannot sit in two slots.
  ASSERT_TRUE(store.count("1") && store.count("3"));
  EXPECT_NE(store.at("1"), store.at("3"));
  EXPECT_EQ(store.at("1")->tag(), 1);
  EXPECT_EQ(store.at("3")->tag(), 1);
  EXPECT_EQ(pager->pageControl()->numberOfPages(), 2);

  // Four 5-second steps plus 0.25 finish the fourth slide, alternating items 1 and 0.
  for (int step = 0; step < 4; ++step) loop().advance(5.0);
  loop().advance(0.25);
  EXPECT_EQ(items->reported, (std::vector<std::size_t>{1, 0, 1, 0}));
  // Each of the four indexes' views is made once per reload.
  EXPECT_EQ(items->viewRequests.size(), 4u);
}

TEST_F(LoopScrollViewTest, AutoPlayStepsEveryIntervalSlidingInFromTheRight) {
  load(3);
  loop().advance(4.9);
  EXPECT_TRUE(items->reported.empty());
  loop().advance(0.1);
  // The slide has begun: the next picture comes in from the right.
  EXPECT_EQ(pager->scrollView()->contentOffset().x, 2 * kLoopW);
  EXPECT_TRUE(items->reported.empty());
  loop().advance(0.25);
  EXPECT_EQ(items->reported, (std::vector<std::size_t>{1}));
  // After the slide the offset is back on the middle slot, and the slots now hold 0, 1 and 2.
  EXPECT_EQ(pager->scrollView()->contentOffset().x, kLoopW);
  EXPECT_EQ(slots(), (std::vector<long>{0, 1, 2}));
  EXPECT_EQ(pager->pageControl()->currentPage(), 1);

  for (int step = 0; step < 3; ++step) loop().advance(5.0);
  EXPECT_EQ(items->reported, (std::vector<std::size_t>{1, 2, 0, 1}));
  EXPECT_EQ(pager->currentIndex(), 1u);
  // At most three item views are in the scroll view at any time.
  EXPECT_EQ(items->viewRequests.size(), 3u);
}

TEST_F(LoopScrollViewTest, SingleItemNeverMoves) {
  load(1);
  loop().advance(5.0);
  // The step did nothing, so no later step was scheduled.
  EXPECT_EQ(loop().pendingTimerCount(), 0u);  // the one step did nothing and scheduled none
  loop().advance(30.0);
  EXPECT_TRUE(items->reported.empty());
  swipe(-kLoopW / 2);
  EXPECT_EQ(pager->scrollView()->contentOffset().x, 0);
  EXPECT_EQ(pager->currentIndex(), 0u);
  EXPECT_TRUE(items->reported.empty());
}

TEST_F(LoopScrollViewTest, AutoPlayWaitsWhileAScrollViewIsDragged) {
  load(3);
  auto other = std::make_shared<UIScrollView>(CGRectMake(0, 0, 100, 100));
  other->setContentSize(CGSizeMake(100, 1000));
  loop().advance(4.0);
  ASSERT_TRUE(other->beginDragging());
  // The step falls due at 5 seconds, 1 second into the drag; it waits and the pager stays on the
  // middle slot.
  loop().advance(3.0);  // the step fell due while the finger was down
  EXPECT_TRUE(items->reported.empty());
  EXPECT_EQ(pager->scrollView()->contentOffset().x, kLoopW);
  other->dragBy(CGPointMake(0, -30));
  other->endDragging();
  loop().advance(0.3);  // deceleration over: the loop leaves its tracking mode
  loop().advance(0.3);
  // The waiting step runs after release, and its slide reports item 1.
  EXPECT_EQ(items->reported, (std::vector<std::size_t>{1}));
}

TEST_F(LoopScrollViewTest, SwipesMoveToTheNextPreviousOrSameItem) {
  struct Case {
    const char* name;
    double dx;
    std::size_t expected;
    std::vector<long> shown;
  };
  // Half a page left moves to the next item and half a page right to the previous one. A twentieth
  // of a page (16 points) stays on item 0 but still reports it.
  const Case cases[] = {
      {"to the left shows the next", -kLoopW / 2, 1, {0, 1, 2}},
      {"to the right shows the previous", kLoopW / 2, 2, {1, 2, 0}},
      {"too short stays", -kLoopW / 20, 0, {2, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loop().resetForTesting();
    items->reported.clear();
    // Index 0 is set before loading, so each case starts on item 0 whatever the last one ended on.
    pager->setCurrentIndex(0);
    load(3);
    // Two seconds in, so an unrestarted timer would fire 3 seconds after the swipe; the check at
    // 4.9 shows the swipe restarted it.
    loop().advance(2.0);
    swipe(c.dx);
    EXPECT_EQ(items->reported, (std::vector<std::size_t>{c.expected}));
    EXPECT_EQ(pager->currentIndex(), c.expected);
    EXPECT_EQ(pager->scrollView()->contentOffset().x, kLoopW);
    EXPECT_EQ(slots(), c.shown);
    // The next automatic step comes a full interval after the swipe.
    loop().advance(4.9);
    EXPECT_EQ(items->reported.size(), 1u);
    loop().advance(0.1 + 0.25);
    EXPECT_EQ(items->reported.size(), 2u);
  }
}

TEST_F(LoopScrollViewTest, ReloadMidSlideLeavesTheNewContentAlone) {
  load(3);
  // Steps at 5 and 10 seconds; at 10.1 the second slide is under way.
  loop().advance(10.1);  // item 1 shown, the slide to item 2 has begun
  ASSERT_EQ(pager->scrollView()->contentOffset().x, 2 * kLoopW);
  ASSERT_EQ(items->reported, (std::vector<std::size_t>{1}));
  pager->setCurrentIndex(0);
  pager->reloadData();
  loop().advance(0.2);  // the slide's end passes
  // The slide's end after the reload reports nothing and leaves the reloaded slots and offset as
  // they are.
  EXPECT_EQ(items->reported, (std::vector<std::size_t>{1}));
  EXPECT_EQ(pager->currentIndex(), 0u);
  EXPECT_EQ(slots(), (std::vector<long>{2, 0, 1}));
  EXPECT_EQ(pager->scrollView()->contentOffset().x, kLoopW);
  // 0.2 + 4.75 is just under 5 seconds after the reload; the further 0.3 passes the step at 5 and
  // its 0.25 slide.
  loop().advance(4.75);  // a full interval after the reload, and the slide
  loop().advance(0.3);
  EXPECT_EQ(items->reported, (std::vector<std::size_t>{1, 1}));
}

TEST_F(LoopScrollViewTest, ReloadWithNoItemsEmptiesThePager) {
  load(3);
  items->count = 0;
  pager->reloadData();
  EXPECT_EQ(pager->itemCount(), 0u);
  EXPECT_TRUE(pager->scrollView()->subviews().empty());
  EXPECT_TRUE(pager->ViewStore().empty());
  EXPECT_EQ(pager->pageControl()->numberOfPages(), 0);
  EXPECT_EQ(loop().pendingTimerCount(), 0u);
  // With zero items a tap and the end of deceleration report nothing, and no timer runs.
  pager->tap();
  pager->scrollViewDidEndDecelerating(pager->scrollView());
  loop().advance(30);
  EXPECT_TRUE(items->clicks.empty());
  EXPECT_TRUE(items->reported.empty());
}

TEST_F(LoopScrollViewTest, TapReportsTheCurrentItem) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
  window->makeKeyAndVisible();
  window->addSubview(pager);
  load(3);
  // The tap lands inside the pager and reports item 0; after one step and its slide, the next tap
  // reports item 1.
  window->tapAtPoint(CGPointMake(100, 80));
  loop().advance(5.25);
  window->tapAtPoint(CGPointMake(100, 80));
  EXPECT_EQ(items->clicks, (std::vector<std::size_t>{0, 1}));
}

TEST_F(LoopScrollViewTest, DotsArePlacedByPosition) {
  struct Case {
    const char* name;
    long position;
    double x;
  };
  // Three 8-point dots 8 points apart are 40 points wide.
  const Case cases[] = {
      {"left", 0, 8}, {"centre", 1, (kLoopW - 40) / 2}, {"right", 2, kLoopW - 40 - 8}, {"other", 7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before load, so the reload lays the dots out with it; auto-play is off.
    pager->setPageControlPostion(c.position);
    load(3, false);
    const CGRect frame = pager->pageControl()->frame();
    EXPECT_EQ(frame.origin.x, c.x);
    EXPECT_EQ(frame.origin.y, kLoopH - 30);
    EXPECT_EQ(frame.size.width, 40);
    EXPECT_EQ(frame.size.height, 30);
  }
}

TEST_F(LoopScrollViewTest, DiscardedPagerCancelsItsPendingStep) {
  load(3);
  EXPECT_EQ(loop().pendingTimerCount(), 1u);
  pager.reset();
  // Destroying the pager removes its pending step, so later time brings no report.
  EXPECT_EQ(loop().pendingTimerCount(), 0u);
  loop().advance(10);
  EXPECT_TRUE(items->reported.empty());
}

}  // namespace
