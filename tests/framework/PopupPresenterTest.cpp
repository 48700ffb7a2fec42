/*
 * Checks the popup presenter functions of UIViewController_PopupViewController, which put a shade
 * over the root-most ancestor of a page nested in a pager, a tab container and a navigation
 * controller, and place the popup view on that shade. Each test presents from `page` through
 * `present`, which counts callback runs in an int and can run extra code inside the same callback,
 * then moves time with the driver to see when the entrance and dismissal animations end. The state
 * under test is read back from the page: myOverlayView, myPopupView, myPopupAnimation and
 * DismissCallback. The last two tests render the PopupBackgroundView shade on its own and close a
 * VQPopStringContentView card with its own button.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/PopupBackgroundView.h"
#include "framework/PopupViewAnimationSpring.h"
#include "framework/UIViewController+PopupViewController.h"
#include "framework/VQPopStringContentView.h"
#include "graphics/UIImage.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/CAAnimation.h"
#include "uikit/CALayer.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITextView.h"
#include "uikit/UIView.h"
#include "uikit/UILabel.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

using namespace UIViewController_PopupViewController;

namespace {

// A list page inside a paging container inside the root tab container
// inside the root navigation controller.
class PopupPresenterTest : public OrbentaTest {
 protected:
  // Builds window, navigation controller and tab container, settles them, then nests pager and
  // page; the popup is a 200 by 120 view with no parent yet.
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    tabs = std::make_shared<UIViewController>();
    nav = std::make_shared<UINavigationController>(tabs);
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Runs the window's first appearance before the pager and page are embedded, so the whole
    // chain exists before any test presents.
    driver.runUntilIdle();
    // The pager and page frames sit below the bar and a tab strip, yet the popup's position in the
    // tests depends only on the navigation view's 320 by 568 bounds, since the shade covers that
    // view.
    embed(tabs, pager, CGRectMake(0, 64, 320, 455));
    embed(pager, page, CGRectMake(0, 40, 320, 415));
    popup = std::make_shared<UIView>(CGRectMake(0, 0, 200, 120));
  }

  // Adds the child, sizes its view, puts it in the parent's view and only then calls
  // didMoveToParentViewController, so the parent chain is complete before the presenter walks it.
  static void embed(const std::shared_ptr<UIViewController>& parent, const std::shared_ptr<UIViewController>& child,
                    const CGRect& frame) {
    parent->addChildViewController(child);
    child->view()->setFrame(frame);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent);
  }

  // The callback captures the counter's address, so the int must outlive the presentation; `extra`
  // runs after the increment, so code in it already sees the raised count.
  void present(const std::shared_ptr<UIView>& view, std::shared_ptr<PopupAnimation> animation, int* calls,
               std::function<void()> extra = nullptr) {
    my_presentPopupView_animation_dismissed(page, view, std::move(animation), [calls, extra] {
      ++*calls;
      if (extra) extra();
    });
  }

  // The tabs and nav are made in SetUp; pager and page are made at construction because embed
  // needs them there.
  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> tabs;
  std::shared_ptr<UINavigationController> nav;
  std::shared_ptr<UIViewController> pager = std::make_shared<UIViewController>();
  std::shared_ptr<UIViewController> page = std::make_shared<UIViewController>();
  std::shared_ptr<UIView> popup;
};

// Expected centre: the navigation view's bounds are 320 by 568, so the middle is (160, 284), and
// the popup sits 30 points lower at (160, 314).
TEST_F(PopupPresenterTest, CoversTheRootMostParentCentred30PointsLow) {
  int calls = 0;
  present(popup, std::make_shared<PopupViewAnimationSpring>(), &calls);
  EXPECT_EQ(topView(page), nav->view());
  auto overlay = myOverlayView(*page);
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->superview(), nav->view());
  EXPECT_EQ(nav->view()->subviews().back(), overlay);  // in front of the navigation bar too
  EXPECT_EQ(overlay->frame(), nav->view()->bounds());
  EXPECT_EQ(overlay->tag(), kOverlayViewTag);
  EXPECT_EQ(popup->tag(), kPopupViewTag);
  EXPECT_EQ(popup->superview(), overlay);
  EXPECT_EQ(popup->center(), CGPointMake(160, 284 + 30));
  EXPECT_EQ(myPopupView(*page), popup);
  EXPECT_TRUE(myPopupAnimation(*page));
  // The card's shadow.
  auto layer = popup->layer();
  EXPECT_EQ(layer->shadowOffset(), CGSizeMake(5, 5));
  EXPECT_EQ(layer->shadowRadius(), 5);
  EXPECT_EQ(layer->shadowOpacity(), 0.5);
  // The spring brings it in over 0.4 s through four scales.
  ASSERT_EQ(layer->animationKeys().size(), 1u);
  // The layer's only animation key must hold a keyframe animation; the cast yields null for any
  // other kind and the assertion stops the test.
  auto spring = std::dynamic_pointer_cast<CAKeyframeAnimation>(layer->animationForKey(layer->animationKeys()[0]));
  ASSERT_TRUE(spring);
  EXPECT_EQ(spring->keyPath(), "transform");
  EXPECT_EQ(spring->duration(), 0.4);
  EXPECT_EQ(spring->values().size(), 4u);
  // Over the 0.4 s duration these key times fall at 0.08, 0.2, 0.3 and 0.4 s, one for each of the
  // four scale values.
  EXPECT_EQ(spring->keyTimes(), (std::vector<double>{0.2, 0.5, 0.75, 1.0}));
}

TEST_F(PopupPresenterTest, TapOnTheShadeDismissesOnceTheAnimationEnds) {
  int calls = 0;
  bool goneBeforeCallback = false;
  // Records, at the moment the callback runs, whether the popup and the shade have both left their
  // parents already.
  present(popup, std::make_shared<PopupViewAnimationSpring>(), &calls,
          [&] { goneBeforeCallback = popup->superview() == nullptr && !myOverlayView(*page)->superview(); });
  // 0.5 s is past the 0.4 s entrance, so the taps below land on a settled popup.
  driver.advance(0.5);
  // A tap on the popup itself does not close it.
  ASSERT_TRUE(driver.tap(popup));
  driver.advance(1.0);
  EXPECT_EQ(popup->superview(), myOverlayView(*page));
  // A tap on the shade does, with the popup's own animation.
  ASSERT_TRUE(driver.tapAtPoint(CGPointMake(10, 100)));
  // At 0.39 s the 0.4 s dismissal has not ended: no callback and the popup still attached,
  // although the shade's alpha already reads its target of 0.
  driver.advance(0.39);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(popup->superview(), myOverlayView(*page));
  EXPECT_EQ(myOverlayView(*page)->alpha(), 0);
  driver.advance(0.02);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(goneBeforeCallback);
  EXPECT_FALSE(myPopupView(*page));
  EXPECT_FALSE(myPopupAnimation(*page));
  EXPECT_FALSE(DismissCallback(*page));
  // The overlay is kept for the next popup.
  EXPECT_TRUE(myOverlayView(*page));
  // Five more seconds bring no second callback.
  driver.advance(5);
  EXPECT_EQ(calls, 1);
}

// The second dismissal arrives 0.1 s into the first one's 0.4 s animation; one callback run in
// total is expected.
TEST_F(PopupPresenterTest, TwoQuickDismissalsRunTheCallbackOnce) {
  int calls = 0;
  present(popup, std::make_shared<PopupViewAnimationSpring>(), &calls);
  my_dismissPopupView(page);
  driver.advance(0.1);
  my_dismissPopupView(page);
  driver.advance(1.0);
  EXPECT_EQ(calls, 1);
  // Nothing shown: a further dismissal does nothing.
  my_dismissPopupView(page);
  driver.advance(1.0);
  EXPECT_EQ(calls, 1);
}

TEST_F(PopupPresenterTest, PresentingAgainReusesTheOverlayAtFullAlpha) {
  int calls = 0;
  present(popup, std::make_shared<PopupViewAnimationSpring>(), &calls);
  auto overlay = myOverlayView(*page);
  // The view on screen is not presented again: its callback stays.
  int other = 0;
  // A present of the view already shown keeps the first animation and callback, so only `calls`
  // rises on the dismissal below.
  present(popup, nullptr, &other);
  EXPECT_TRUE(myPopupAnimation(*page));
  my_dismissPopupView(page);
  driver.advance(0.5);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(other, 0);
  // After the dismissal the shade had alpha 0; presenting again reuses the same shade object,
  // raised back to 1 and re-attached to the navigation view.
  present(popup, nullptr, &calls);
  EXPECT_EQ(myOverlayView(*page), overlay);
  EXPECT_EQ(overlay->alpha(), 1);
  EXPECT_EQ(overlay->superview(), nav->view());
}

TEST_F(PopupPresenterTest, WithoutAnimationItComesAndGoesAtOnce) {
  int calls = 0;
  // A null animation adds no layer animation, and the dismissal below finishes and runs the
  // callback before it returns.
  present(popup, nullptr, &calls);
  EXPECT_TRUE(popup->layer()->animationKeys().empty());
  my_dismissPopupView(page);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(popup->superview());
  EXPECT_FALSE(myOverlayView(*page)->superview());
  // A given animation for the dismissal only.
  present(popup, nullptr, &calls);
  // Presented without animation but dismissed with a spring: the callback waits for the
  // dismissal's 0.4 s, reached exactly by the advance below.
  my_dismissPopupViewWithanimation(page, std::make_shared<PopupViewAnimationSpring>());
  EXPECT_EQ(calls, 1);
  driver.advance(0.4);
  EXPECT_EQ(calls, 2);
}

TEST_F(PopupPresenterTest, EachDismissalActsOnItsOwnPresentation) {
  int first = 0, second = 0;
  auto spring = std::make_shared<PopupViewAnimationSpring>();
  // The first dismissal starts at 0 s and a second popup comes at 0.2 s with the same spring
  // object; at 0.5 s the first dismissal's end must have removed only its own popup, leaving the
  // shade and the new one in place.
  present(popup, spring, &first);
  my_dismissPopupView(page);
  driver.advance(0.2);
  // Presented while the first goes away, with the same animation object.
  auto next = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  present(next, spring, &second);
  driver.advance(0.3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(popup->superview());
  EXPECT_EQ(next->superview(), myOverlayView(*page));
  EXPECT_EQ(myOverlayView(*page)->superview(), nav->view());
  EXPECT_EQ(myPopupView(*page), next);
  my_dismissPopupView(page);
  driver.advance(0.4);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(next->superview());
}

TEST_F(PopupPresenterTest, PopupPresentedFromTheCallbackKeepsItsOwn) {
  int first = 0, second = 0;
  auto next = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  // The second popup is presented from inside the first one's callback during a dismissal without
  // animation; the test requires the new DismissCallback to survive, so the presenter's clearing
  // must come before the callback runs.
  present(popup, nullptr, &first, [&] { present(next, nullptr, &second); });
  my_dismissPopupView(page);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(next->superview(), myOverlayView(*page));
  EXPECT_TRUE(DismissCallback(*page));
  my_dismissPopupView(page);
  EXPECT_EQ(second, 1);
}

// Shade 400 by 100 with its centre at (200, 50); the shorter side is 100, so darkness grows over
// 100 points: at 50 points out alpha is near 0.75 × 255 × 0.5 ≈ 96, at 100 points near 191.
TEST_F(PopupPresenterTest, ShadeIsClearAtTheCentreAndDarkFromTheShorterSideOn) {
  auto shade = std::make_shared<PopupBackgroundView>(CGRectMake(0, 0, 400, 100));
  auto picture = ViewRenderer::renderView(shade);
  ASSERT_TRUE(picture);
  // Takes the top byte of the rendered pixel as its alpha.
  auto alphaAt = [&](int x, int y) { return double(picture->pixelAt(x, y) >> 24); };
  EXPECT_LE(alphaAt(200, 50), 2);                      // the centre
  EXPECT_NEAR(alphaAt(250, 50), 0.75 * 255 * 0.5, 3);  // half way out
  EXPECT_NEAR(alphaAt(300, 50), 0.75 * 255, 2);        // the shorter side's distance
  // (5, 5) lies about 195 points across and 45 down from the centre, farther than 100, so alpha
  // stays at the full 0.75 × 255.
  EXPECT_NEAR(alphaAt(5, 5), 0.75 * 255, 2);           // beyond it
  EXPECT_EQ(picture->pixelAt(5, 5) & 0xFFFFFF, 0u);    // black
}

TEST_F(PopupPresenterTest, RulesCardClosesItsPopup) {
  auto card = std::make_shared<VQPopStringContentView>(CGRectMake(0, 0, 280, 300));
  card->setContent("第一条\n第二条");
  // Gives the card the page it was presented from, so its close button dismisses the popup on that
  // page.
  card->setParentVC(page);
  int calls = 0;
  present(card, std::make_shared<PopupViewAnimationSpring>(), &calls);
  driver.advance(0.5);
  // In the 280 by 300 card the title takes the top 40 points, the close button the bottom 40 from
  // y 260, and the text the 210 points from y 50 between them.
  EXPECT_EQ(card->titleview()->frame(), CGRectMake(0, 0, 280, 40));
  EXPECT_EQ(card->textview()->frame(), CGRectMake(0, 50, 280, 210));
  EXPECT_EQ(card->closeBtn()->frame(), CGRectMake(0, 260, 280, 40));
  EXPECT_FALSE(card->textview()->isEditable());
  ASSERT_TRUE(card->textview()->attributedText());
  EXPECT_EQ(card->textview()->text(), "第一条\n第二条");
  EXPECT_EQ(card->textview()->attributedText()->firstParagraphStyle()->lineSpacing(), 4);
  // Taps the close button by its title; the dismissal uses the spring, so the callback and removal
  // follow after 0.4 s.
  ASSERT_TRUE(driver.tapText("知道了"));
  driver.advance(0.4);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(card->superview());
}

}  // namespace
