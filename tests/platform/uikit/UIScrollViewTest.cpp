/*
 * Checks the scroll view against the virtual clock: dragging and deceleration holding default-mode
 * timers, paging, clamping and bounce at the content's edges, content-size observers and the end
 * of an animated scroll. The fixture puts a 320 by 200 scroll view into the root view of a shown
 * window, with a recorder as its delegate that logs the start and end of dragging and the offset
 * where deceleration stopped.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIKitTest.h"
#include "uikit/UIScrollView.h"

namespace {

class ScrollRecorder : public UIScrollViewDelegate {
 public:
  void scrollViewWillBeginDragging(const std::shared_ptr<UIScrollView>&) override { events.push_back("begin"); }
  void scrollViewDidEndDragging_willDecelerate(const std::shared_ptr<UIScrollView>&, bool) override {
    events.push_back("end dragging");
  }
  // The offset is truncated to integers, so the log reads, for example, "stopped at 0,100".
  void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& sv) override {
    events.push_back("stopped at " + std::to_string(static_cast<int>(sv->contentOffset().x)) + "," +
                     std::to_string(static_cast<int>(sv->contentOffset().y)));
  }
  void scrollViewDidScroll(const std::shared_ptr<UIScrollView>&) override { ++scrolls; }
  std::vector<std::string> events;
  int scrolls = 0;
};

class UIScrollViewTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    root = std::make_shared<UIViewController>();
    window = showWindow(root);
    scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 200));
    scroll->setDelegate(recorder);
    root->view()->addSubview(scroll);
  }
  std::shared_ptr<ScrollRecorder> recorder = std::make_shared<ScrollRecorder>();
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIScrollView> scroll;
};

TEST_F(UIScrollViewTest, DefaultModeTimersWaitWhileAScrollViewIsDraggedOrDecelerating) {
  scroll->setContentSize({320, 1000});
  int bannerSteps = 0, commonSteps = 0;
  auto banner = NSTimer::scheduledTimer(5.0, true, [&](NSTimer&) { ++bannerSteps; });
  // Added in the common mode, this timer keeps firing while tracking, unlike the default-mode one
  // above.
  auto common = NSTimer::scheduledTimer(
      5.0, true, [&](NSTimer&) { ++commonSteps; }, RunLoopMode::Common);
  ASSERT_TRUE(scroll->beginDragging());
  EXPECT_EQ(RunLoop::main().currentMode(), RunLoopMode::Tracking);
  // Dragging by -100 moves the content offset to 100, the value the recorder logs when
  // deceleration ends.
  scroll->dragBy({0, -100});
  driver.advance(12);
  EXPECT_EQ(bannerSteps, 0) << "held while the finger is down";
  // In tracking mode 12 seconds pass the 5 and 10 second marks, so the common timer fires twice
  // while the default-mode one fires not at all.
  EXPECT_EQ(commonSteps, 2);
  scroll->endDragging();
  driver.advance(UIScrollViewDecelerationDuration / 2);
  EXPECT_EQ(bannerSteps, 0) << "still held while decelerating";
  driver.advance(UIScrollViewDecelerationDuration);
  EXPECT_EQ(RunLoop::main().currentMode(), RunLoopMode::Default);
  // Several intervals were missed while held, yet only one step runs, and the next comes 5 seconds
  // later.
  EXPECT_EQ(bannerSteps, 1) << "the waiting step runs once the scrolling is over";
  driver.advance(5);
  EXPECT_EQ(bannerSteps, 2);
  banner->invalidate();
  common->invalidate();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"begin", "end dragging", "stopped at 0,100"}));
}

TEST_F(UIScrollViewTest, PagingScrollViewsSettleOnAPageInTheDragsDirection) {
  scroll->setPagingEnabled(true);
  // With 320-wide pages, 960 of content gives three pages at offsets 0, 320 and 640.
  scroll->setContentSize({960, 200});
  struct Case {
    const char* name;
    double startPage;
    double drag;
    double expectedOffset;
  };
  const Case cases[] = {
      {"a short drag left moves one page on", 0, -40, 320},
      {"a long drag still moves one page", 0, -300, 320},
      {"a tiny drag stays", 1, -10, 320},
      {"a drag right goes back", 1, 50, 0},
      {"not past the last page", 2, -200, 640},
      {"not before the first page", 0, 200, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scroll->setContentOffset({c.startPage * 320, 0});
    ASSERT_TRUE(driver.swipe(scroll, {c.drag, 0}));
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(c.expectedOffset, 0));
    // The page is settled at once when the swipe ends, with no deceleration left running.
    EXPECT_FALSE(scroll->isDecelerating());
  }
}

TEST_F(UIScrollViewTest, DraggingStaysInsideTheContentUnlessItBounces) {
  scroll->setContentSize({320, 400});
  scroll->setBounces(false);
  ASSERT_TRUE(driver.swipe(scroll, {0, 100}));
  // Content 400 high in a view 200 high allows offsets from 0 to 200, so without bounce a pull
  // down stops at 0 and a push of 500 stops at 200.
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 0));
  ASSERT_TRUE(driver.swipe(scroll, {0, -500}));
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 200));
  scroll->setBounces(true);
  scroll->setContentOffset({0, 0});
  ASSERT_TRUE(scroll->beginDragging());
  scroll->dragBy({0, 80});
  // Bouncing halves the drag past the edge: 80 down from the top gives -40.
  EXPECT_EQ(scroll->contentOffset().y, -40) << "pulled past the top at half speed";
  scroll->endDragging();
  EXPECT_EQ(scroll->contentOffset().y, 0) << "it springs back";
  driver.advance(1);
  scroll->setScrollEnabled(false);
  // A swipe on a view with scrolling turned off reports that nothing was scrolled.
  EXPECT_FALSE(driver.swipe(scroll, {0, -50}));
}

TEST_F(UIScrollViewTest, ContentSizeObserversHearChangesUntilTheirTokenGoes) {
  std::vector<CGSize> heard;
  {
    auto token = scroll->addContentSizeObserver([&](CGSize s) { heard.push_back(s); });
    scroll->setContentSize({320, 500});
    scroll->setContentSize({320, 500});  // unchanged: not heard
    scroll->setContentSize({320, 800});
  }
  scroll->setContentSize({320, 900});
  EXPECT_EQ(heard, (std::vector<CGSize>{{320, 500}, {320, 800}}));
  scroll->setContentInset({0, 0, 30, 0});
  // The largest offset is the content height plus the bottom inset minus the view's height: 900 +
  // 30 - 200 = 730.
  EXPECT_EQ(scroll->maximumContentOffset(), CGPointMake(0, 900 + 30 - 200));
}

TEST_F(UIScrollViewTest, AnimatedScrollsSetTheOffsetAtOnceAndReportTheEndOnTheClock) {
  class EndRecorder : public UIScrollViewDelegate {
   public:
    void scrollViewDidEndScrollingAnimation(const std::shared_ptr<UIScrollView>&) override { ++ends; }
    int ends = 0;
  };
  auto ends = std::make_shared<EndRecorder>();
  // This delegate replaces the fixture's recorder for this test only.
  scroll->setDelegate(ends);
  scroll->setContentSize({320, 1000});
  scroll->setContentOffset_animated({0, 300}, true);
  EXPECT_EQ(scroll->contentOffset().y, 300);
  EXPECT_EQ(ends->ends, 0);
  // The offset changes at once, but the end of the animation is reported only after the
  // animation's duration has passed on the virtual clock.
  driver.advance(UIScrollViewScrollAnimationDuration);
  EXPECT_EQ(ends->ends, 1);
}

}  // namespace
