// Pull-to-refresh and infinite scrolling driven by real drags on a scroll
// view: titles per state, the action once per trigger, the insets they
// borrow, stopping, showing and hiding.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kits/PullToRefresh.h"
#include "support/OrbentaTest.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"

namespace {

// Each test gets a fresh 320 × 480 scroll view with 1000 points of content, plus counters that the
// attached handlers bump.
class PullToRefreshTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    scrollView = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
    scrollView->setContentSize(CGSizeMake(320, 1000));
  }

  // A finger pulls the content down by `points` (the content follows at half
  // speed past the top) and stays.
  void pullBy(double points) {
    // A drag begins only if none is running, so successive pulls extend one gesture until release
    // ends it.
    if (!scrollView->isDragging()) scrollView->beginDragging();
    scrollView->dragBy(CGPointMake(0, points));
  }
  void release() {
    scrollView->endDragging();
    // Running the loop until idle puts the effects of letting go in place before the test reads
    // them.
    loop().runUntilIdle();
  }

  std::shared_ptr<UIScrollView> scrollView;
  int pulls = 0;
  int loads = 0;
};

TEST_F(PullToRefreshTest, TitlesFollowThePullAndTheActionRunsOncePerRelease) {
  auto pull = PullToRefresh::addPullToRefreshWithActionHandler(scrollView, [this] { ++pulls; });
  ASSERT_TRUE(pull);
  EXPECT_EQ(pull->superviewPtr(), scrollView.get());
  EXPECT_EQ(pull->frame(), CGRectMake(0, -PullToRefreshView::kHeight, 320, PullToRefreshView::kHeight));
  EXPECT_EQ(pull->titleLabel()->text(), "下拉刷新...");

  // Past the top the content moves at half the finger's speed. Here 100 points of finger move the
  // content 50 points, which is not far enough. The next 40 points of finger bring it to 70, which
  // is far enough.
  pullBy(100);  // content 50 points down: not far enough
  EXPECT_EQ(pull->state(), PullToRefreshStateStopped);
  pullBy(40);  // 70 points down
  EXPECT_EQ(pull->state(), PullToRefreshStateTriggered);
  EXPECT_EQ(pull->titleLabel()->text(), "释放立即刷新...");
  pullBy(-40);  // back up: letting go would not refresh
  EXPECT_EQ(pull->titleLabel()->text(), "下拉刷新...");
  pullBy(40);
  EXPECT_EQ(pulls, 0) << "nothing before the release";
  release();
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(pull->state(), PullToRefreshStateLoading);
  EXPECT_EQ(pull->titleLabel()->text(), "正在加载...");
  EXPECT_TRUE(pull->activityIndicatorView()->isAnimating());
  // While loading, the top inset grows by the view's height and the offset rests at minus that
  // height, so the view stays in sight above the content.
  EXPECT_EQ(scrollView->contentInset().top, PullToRefreshView::kHeight);
  EXPECT_EQ(scrollView->contentOffset().y, -PullToRefreshView::kHeight) << "kept in sight while loading";

  // Pulling again while loading starts nothing.
  pullBy(200);
  // While a load is running, neither a further released pull nor a trigger from code starts a
  // second action.
  release();
  PullToRefresh::triggerPullToRefresh(*scrollView);
  EXPECT_EQ(pulls, 1);

  pull->stopAnimating();
  EXPECT_EQ(pull->state(), PullToRefreshStateStopped);
  EXPECT_EQ(pull->titleLabel()->text(), "下拉刷新...");
  EXPECT_FALSE(pull->activityIndicatorView()->isAnimating());
  EXPECT_EQ(scrollView->contentInset().top, 0);
  EXPECT_EQ(scrollView->contentOffset().y, 0);

  // At half speed, 50 points of finger move the content only 25 past the top, which is too short
  // to trigger.
  pullBy(50);
  release();
  EXPECT_EQ(pulls, 1) << "a short pull refreshes nothing";
  EXPECT_EQ(pull->state(), PullToRefreshStateStopped);
}

TEST_F(PullToRefreshTest, TriggerFromCodeAndStartWithoutTheAction) {
  auto pull = PullToRefresh::addPullToRefreshWithActionHandler(scrollView, [this] { ++pulls; });
  // The existing top inset of 64 shows that the view adds its height on top of what is there and,
  // on stop, removes only that amount.
  scrollView->setContentInset(UIEdgeInsets{64, 0, 0, 0});
  PullToRefresh::triggerPullToRefresh(*scrollView);
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(scrollView->contentInset().top, 64 + PullToRefreshView::kHeight);
  pull->stopAnimating();
  EXPECT_EQ(scrollView->contentInset().top, 64) << "the inset it borrowed, exactly";

  // startAnimating shows the loading state without calling the handler, unlike a trigger.
  pull->startAnimating();
  EXPECT_EQ(pull->state(), PullToRefreshStateLoading);
  EXPECT_EQ(pulls, 1) << "showing loading runs no action";
  pull->stopAnimating();
}

TEST_F(PullToRefreshTest, TitlesAndSubtitlePerState) {
  auto pull = PullToRefresh::addPullToRefreshWithActionHandler(scrollView, [] {});
  EXPECT_EQ(pull->titleForState(PullToRefreshStateTriggered), "释放立即刷新...");
  EXPECT_TRUE(pull->subtitleLabel()->isHidden()) << "no date line of its own";

  // A subtitle set for the All state applies to every state, so the same text still shows once
  // loading starts.
  pull->setSubtitle_forState("2014年05月01日 16点30分", PullToRefreshStateAll);
  EXPECT_EQ(pull->subtitleLabel()->text(), "2014年05月01日 16点30分");
  EXPECT_FALSE(pull->subtitleLabel()->isHidden());
  pull->setTitle_forState("拉", PullToRefreshStateStopped);
  EXPECT_EQ(pull->titleLabel()->text(), "拉");
  // A nullopt title for every state drops the custom "拉" and brings back the default stopped text.
  pull->setTitle_forState(std::nullopt, PullToRefreshStateAll);
  EXPECT_EQ(pull->titleLabel()->text(), "下拉刷新...");
  pull->startAnimating();
  EXPECT_EQ(pull->subtitleLabel()->text(), "2014年05月01日 16点30分");
}

TEST_F(PullToRefreshTest, HiddenPullViewNeitherShowsNorTriggers) {
  auto pull = PullToRefresh::addPullToRefreshWithActionHandler(scrollView, [this] { ++pulls; });
  EXPECT_TRUE(PullToRefresh::showsPullToRefresh(*scrollView));
  // While hidden, the view ignores both a long pull and a trigger from code. Showing it again
  // restores pulling.
  PullToRefresh::setShowsPullToRefresh(*scrollView, false);
  EXPECT_TRUE(pull->isHidden());
  pullBy(200);
  release();
  PullToRefresh::triggerPullToRefresh(*scrollView);
  EXPECT_EQ(pulls, 0);
  PullToRefresh::setShowsPullToRefresh(*scrollView, true);
  pullBy(200);
  release();
  EXPECT_EQ(pulls, 1);
}

TEST_F(PullToRefreshTest, InfiniteScrollingTriggersPastTheEndOfTheContent) {
  auto infinite = PullToRefresh::addInfiniteScrollingWithActionHandler(scrollView, [this] { ++loads; });
  ASSERT_TRUE(infinite);
  EXPECT_TRUE(PullToRefresh::showsInfiniteScrolling(*scrollView));
  // Attaching adds the view's height to the bottom inset and places the view right at the
  // content's end, y = 1000.
  EXPECT_EQ(scrollView->contentInset().bottom, InfiniteScrollingView::kHeight);
  EXPECT_EQ(infinite->frame(), CGRectMake(0, 1000, 320, InfiniteScrollingView::kHeight));
  scrollView->setContentSize(CGSizeMake(320, 1500));
  EXPECT_EQ(infinite->frame().origin.y, 1500) << "follows the content";

  // In a 480-high view the content's end is reached at offset 1500 − 480 = 1020. A 50-point upward
  // pull from 900 reaches 950, short of it, and 100 more reach 1050, past it.
  scrollView->setContentOffset(CGPointMake(0, 900));
  pullBy(-50);  // up, short of the end (1020)
  EXPECT_EQ(infinite->state(), PullToRefreshStateStopped);
  pullBy(-100);  // past the end
  EXPECT_EQ(infinite->state(), PullToRefreshStateTriggered);
  release();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(infinite->state(), PullToRefreshStateLoading);
  EXPECT_TRUE(infinite->activityIndicatorView()->isAnimating());

  pullBy(-100);
  release();
  EXPECT_EQ(loads, 1) << "once per trigger";
  infinite->stopAnimating();
  EXPECT_FALSE(infinite->activityIndicatorView()->isAnimating());

  // Pulling down from the top is not the end of the content.
  scrollView->setContentOffset(CGPointZero);
  // A downward pull at the top moves the offset below zero, away from the end, so infinite
  // scrolling stays quiet.
  pullBy(200);
  release();
  EXPECT_EQ(loads, 1);
}

TEST_F(PullToRefreshTest, HiddenInfiniteScrollingGivesBackItsInsetAndTriggersNothing) {
  // The bottom inset of 7 set beforehand shows that the view adds, and later removes, only its own
  // height.
  scrollView->setContentInset(UIEdgeInsets{0, 0, 7, 0});
  auto infinite = PullToRefresh::addInfiniteScrollingWithActionHandler(scrollView, [this] { ++loads; });
  EXPECT_EQ(scrollView->contentInset().bottom, 7 + InfiniteScrollingView::kHeight);
  infinite->startAnimating();
  // Hiding twice must give back the inset only once, leaving the bottom at 7. Hiding also stops
  // the running load.
  PullToRefresh::setShowsInfiniteScrolling(*scrollView, false);
  PullToRefresh::setShowsInfiniteScrolling(*scrollView, false);
  EXPECT_EQ(scrollView->contentInset().bottom, 7);
  EXPECT_TRUE(infinite->isHidden());
  EXPECT_EQ(infinite->state(), PullToRefreshStateStopped);
  scrollView->setContentOffset(CGPointMake(0, 500));
  pullBy(-200);
  release();
  // While hidden, neither a pull past the end from offset 500 nor a trigger from code runs the
  // handler.
  PullToRefresh::triggerInfiniteScrolling(*scrollView);
  EXPECT_EQ(loads, 0);

  PullToRefresh::setShowsInfiniteScrolling(*scrollView, true);
  EXPECT_EQ(scrollView->contentInset().bottom, 7 + InfiniteScrollingView::kHeight);
  PullToRefresh::triggerInfiniteScrolling(*scrollView);
  EXPECT_EQ(loads, 1);
}

TEST_F(PullToRefreshTest, AttachingAgainReplacesTheActionAndViewsLiveWithTheScrollView) {
  auto pull = PullToRefresh::addPullToRefreshWithActionHandler(scrollView, [this] { pulls += 1; });
  // Attaching a second time returns the same view and swaps in the new handler, so the trigger
  // adds 10 rather than 11.
  EXPECT_EQ(PullToRefresh::addPullToRefreshWithActionHandler(scrollView, [this] { pulls += 10; }), pull);
  PullToRefresh::triggerPullToRefresh(*scrollView);
  EXPECT_EQ(pulls, 10);
  EXPECT_FALSE(PullToRefresh::infiniteScrollingView(*scrollView));
  EXPECT_FALSE(PullToRefresh::showsInfiniteScrolling(*scrollView));

  auto infinite = PullToRefresh::addInfiniteScrollingWithActionHandler(scrollView, [] {});
  std::weak_ptr<PullToRefreshView> weakPull = pull;
  std::weak_ptr<InfiniteScrollingView> weakInfinite = infinite;
  std::weak_ptr<UIScrollView> weakScroll = scrollView;
  // After the test drops its own references, the scroll view and both attached views are freed, so
  // none of the three keeps another alive.
  pull.reset();
  infinite.reset();
  scrollView.reset();
  EXPECT_TRUE(weakScroll.expired());
  EXPECT_TRUE(weakPull.expired());
  EXPECT_TRUE(weakInfinite.expired());
}

}  // namespace
