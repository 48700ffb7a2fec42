/*
 * Checks the order in which view controllers receive their lifecycle calls, which
 * RecordingController writes into one shared log as "name:event" strings. The scenarios are
 * windows, navigation pushes and pops, child containment, modal presentation and the navigation
 * bar's layout. Each test makes controllers that share the fixture's log, shows them with
 * showWindow, and calls take() to read and empty the log, so each step is compared on its own.
 * Animated transitions finish only when driver.advance moves the clock past the transition's
 * duration. That splits each transition into a batch of will-calls and a later batch of did-calls.
 * Entries ending in ":nil" are moves to a nil parent.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIKitTest.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIView.h"

namespace {

using Log = std::vector<std::string>;

class ViewControllerLifecycleTest : public UIKitTest {
 protected:
  // One log shared by every controller the fixture makes, so entries from different controllers
  // interleave in the real call order.
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<RecordingController> make(const std::string& name) {
    return std::make_shared<RecordingController>(name, log);
  }
  // The log so far, emptied.
  Log take() {
    // Copied before clearing, so each take() returns only what happened since the previous one.
    Log out = *log;
    log->clear();
    return out;
  }
};

TEST_F(ViewControllerLifecycleTest, RootOfAWindowLoadsThenAppearsWhenShownAndDisappearsWhenHidden) {
  auto root = make("A");
  auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  // Setting the root loads its view at once but sends no appearance calls until the window is
  // shown.
  window->setRootViewController(root);
  EXPECT_EQ(take(), (Log{"A:viewDidLoad"}));
  window->makeKeyAndVisible();
  EXPECT_EQ(take(), (Log{"A:willAppear", "A:didAppear"}));
  // The root's view is sized to the window's bounds.
  EXPECT_EQ(root->view()->frame(), window->bounds());
  window->setHidden(true);
  EXPECT_EQ(take(), (Log{"A:willDisappear", "A:didDisappear"}));
}

TEST_F(ViewControllerLifecycleTest, PushAndPopMoveAppearanceInThePlatformsOrder) {
  struct Case {
    const char* name;
    bool animated;
  };
  // Both forms run through one body, so they must produce the same order; the animated form only
  // splits it at the transition's end.
  for (const Case c : {Case{"unanimated", false}, Case{"animated", true}}) {
    SCOPED_TRACE(c.name);
    log->clear();
    auto a = make("A");
    auto b = make("B");
    auto nav = std::make_shared<UINavigationController>(a);
    auto window = showWindow(nav);
    // Showing the navigation controller first moves A in as a child, then loads A's view and makes
    // it appear.
    EXPECT_EQ(take(), (Log{"A:willMove", "A:didMove", "A:viewDidLoad", "A:willAppear", "A:didAppear"}));

    nav->pushViewController_animated(b, c.animated);
    Log push = take();
    if (c.animated) {
      // An animated push sends B's willMove, the view load and both will-calls at once; the
      // did-calls and B's didMove wait for the transition.
      EXPECT_EQ(push, (Log{"B:willMove", "B:viewDidLoad", "A:willDisappear", "B:willAppear"}));
      EXPECT_TRUE(nav->isTransitioning());
      // Just short of the duration nothing has finished; 0.02 more carries the clock past it.
      driver.advance(UINavigationControllerTransitionDuration - 0.01);
      EXPECT_TRUE(take().empty()) << "nothing finishes before the transition's time";
      driver.advance(0.02);
      push = take();
      EXPECT_EQ(push, (Log{"A:didDisappear", "B:didAppear", "B:didMove"}));
    } else {
      EXPECT_EQ(push, (Log{"B:willMove", "B:viewDidLoad", "A:willDisappear", "B:willAppear", "A:didDisappear",
                           "B:didAppear", "B:didMove"}));
    }
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_FALSE(a->view()->window()) << "the covered screen's view leaves the window";

    auto popped = nav->popViewControllerAnimated(c.animated);
    EXPECT_EQ(popped, b);
    // An animated pop needs the full duration before the log is read; an unanimated pop is done
    // when the call returns.
    if (c.animated) driver.advance(UINavigationControllerTransitionDuration);
    // The pop is framed by B's willMove to nil first and didMove to nil last, with the appearance
    // calls in between.
    EXPECT_EQ(take(), (Log{"B:willMove:nil", "B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear",
                           "B:didMove:nil"}));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr) << "the root never pops";
    window->setHidden(true);
  }
}

TEST_F(ViewControllerLifecycleTest, ANewTransitionFinishesTheOneInFlightFirst) {
  auto a = make("A"), b = make("B"), c = make("C");
  auto nav = std::make_shared<UINavigationController>(a);
  auto window = showWindow(nav);
  take();
  // The first animated push is left in flight; its entries are thrown away so the next check sees
  // only what the second push causes.
  nav->pushViewController_animated(b, true);
  take();
  nav->pushViewController_animated(c, true);
  // The second push first completes the first transition (A's didDisappear, B's didAppear and
  // didMove) and only then starts its own.
  EXPECT_EQ(take(), (Log{"A:didDisappear", "B:didAppear", "B:didMove", "C:willMove", "C:viewDidLoad", "B:willDisappear",
                         "C:willAppear"}));
  // The test relies on one second passing UINavigationControllerTransitionDuration, so the second
  // transition finishes.
  driver.advance(1);
  EXPECT_EQ(take(), (Log{"B:didDisappear", "C:didAppear", "C:didMove"}));
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(ViewControllerLifecycleTest, PushingOnANavigationControllerOffScreenSendsNoAppearanceCalls) {
  auto a = make("A"), b = make("B");
  auto nav = std::make_shared<UINavigationController>(a);
  take();
  nav->pushViewController_animated(b, false);
  // Off screen a push only moves B in: B's view is not loaded and no appearance calls are sent.
  EXPECT_EQ(take(), (Log{"B:willMove", "B:didMove"}));
  // Shown later, only the top screen appears.
  auto window = showWindow(nav);
  EXPECT_EQ(take(), (Log{"B:viewDidLoad", "B:willAppear", "B:didAppear"}));
}

TEST_F(ViewControllerLifecycleTest, PopToRootRemovesTheScreensInBetweenWithoutAppearanceCalls) {
  auto a = make("A"), b = make("B"), c = make("C");
  auto nav = std::make_shared<UINavigationController>(a);
  auto window = showWindow(nav);
  nav->pushViewController_animated(b, false);
  nav->pushViewController_animated(c, false);
  take();
  // popToRoot returns both removed controllers, B and C.
  auto popped = nav->popToRootViewControllerAnimated(false);
  ASSERT_EQ(popped.size(), 2u);
  // Both removed screens get willMove to nil first and didMove to nil last, but only C, the one on
  // screen, disappears, while A appears.
  EXPECT_EQ(take(), (Log{"B:willMove:nil", "C:willMove:nil", "C:willDisappear", "A:willAppear", "C:didDisappear",
                         "A:didAppear", "B:didMove:nil", "C:didMove:nil"}));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ViewControllerLifecycleTest, ContainersForwardAppearanceToChildrenUnlessTheyTurnForwardingOff) {
  for (bool forwards : {true, false}) {
    SCOPED_TRACE(forwards ? "forwarding" : "not forwarding");
    log->clear();
    auto parent = make("P");
    // The same body runs with forwarding on and off; only what the hide step reaches differs.
    parent->forwards = forwards;
    auto child = make("C");
    auto window = showWindow(parent);
    // Containment in the order it expects: add the child, put its view into the parent's view,
    // then tell the child it moved.
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent);
    take();
    window->setHidden(true);
    if (forwards) {
      // With forwarding, each phase reaches the parent and then the child, and both will-calls
      // come before both did-calls.
      EXPECT_EQ(take(), (Log{"P:willDisappear", "C:willDisappear", "P:didDisappear", "C:didDisappear"}));
    } else {
      EXPECT_EQ(take(), (Log{"P:willDisappear", "P:didDisappear"}));
    }
    // A container that does not forward tells its child itself.
    child->beginAppearanceTransition_animated(true, false);
    child->beginAppearanceTransition_animated(true, false);  // a repeated call is ignored
    child->endAppearanceTransition();
    Log own = take();
    if (forwards) {
      EXPECT_EQ(own, (Log{"C:willAppear", "C:didAppear"}));
    } else {
      EXPECT_EQ(own, (Log{"C:willAppear", "C:didAppear"}));
    }
    // Removal runs willMove to nil, view removal and removeFromParentViewController in that order,
    // and logs only the two moves.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(take(), (Log{"C:willMove:nil", "C:didMove:nil"}));
    EXPECT_TRUE(parent->childViewControllers().empty());
  }
}

TEST_F(ViewControllerLifecycleTest, ModalPresentationCoversTheScreenAndDismissalUncoversIt) {
  auto a = make("A"), m = make("M");
  auto window = showWindow(a);
  take();
  int presented = 0, dismissed = 0;
  // An animated presentation loads M and sends the will-calls at once; the did-calls and the
  // completion wait for UIModalTransitionDuration.
  a->presentViewController_animated_completion(m, true, [&] { ++presented; });
  EXPECT_EQ(take(), (Log{"M:viewDidLoad", "A:willDisappear", "M:willAppear"}));
  EXPECT_EQ(presented, 0);
  driver.advance(UIModalTransitionDuration);
  EXPECT_EQ(take(), (Log{"A:didDisappear", "M:didAppear"}));
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(a->presentedViewController(), m);
  EXPECT_EQ(m->presentingViewController(), a);
  EXPECT_EQ(m->view()->window(), window);
  EXPECT_TRUE(a->view()->isHidden()) << "the covered screen is out of sight";

  // A second presentation while one shows is refused.
  auto other = make("X");
  // Refused: the completion is not run and nothing is logged.
  a->presentViewController_animated_completion(other, false, [&] { ++presented; });
  EXPECT_EQ(presented, 1);
  EXPECT_TRUE(take().empty());

  // Dismissal is asked of the presented controller. It reverses the calls and, after the duration,
  // takes M's view out of the window and shows A's view again.
  m->dismissViewControllerAnimated_completion(true, [&] { ++dismissed; });
  EXPECT_EQ(take(), (Log{"M:willDisappear", "A:willAppear"}));
  driver.advance(UIModalTransitionDuration);
  EXPECT_EQ(take(), (Log{"M:didDisappear", "A:didAppear"}));
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_FALSE(m->view()->window());
  EXPECT_FALSE(a->view()->isHidden());

  // Nothing to dismiss: nothing happens, no completion.
  a->dismissViewControllerAnimated_completion(false, [&] { ++dismissed; });
  EXPECT_EQ(dismissed, 1);
}

TEST_F(ViewControllerLifecycleTest, AChildPresentsOverTheWholeScreenOfItsParents) {
  auto nav = std::make_shared<UINavigationController>(make("A"));
  auto window = showWindow(nav);
  auto top = nav->topViewController();
  auto m = make("M");
  // Presenting from a child registers on the navigation controller too. Both then report M as
  // presented, and M becomes the navigation controller's visible controller.
  top->presentViewController_animated_completion(m, false, nullptr);
  EXPECT_EQ(nav->presentedViewController(), m);
  EXPECT_EQ(top->presentedViewController(), m);
  EXPECT_EQ(nav->visibleViewController(), m);
  // Dismissing through the child clears the presentation on the navigation controller as well.
  top->dismissViewControllerAnimated_completion(false, nullptr);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(ViewControllerLifecycleTest, NavigationControllerIsFoundThroughParentsAndIsNothingOutsideOne) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  auto page = make("Page");
  // Page is a child of A, not pushed, yet navigationController finds nav by walking up through A.
  a->addChildViewController(page);
  EXPECT_EQ(page->navigationController(), nav);
  auto alone = make("Alone");
  EXPECT_EQ(alone->navigationController(), nullptr);
  EXPECT_EQ(alone->parentViewController(), nullptr);
  EXPECT_EQ(alone->presentingViewController(), nullptr);
}

TEST_F(ViewControllerLifecycleTest, TheTopScreenFillsTheAreaUnderTheBar) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  auto window = showWindow(nav);
  const CGRect screen = UIScreen::mainScreen()->bounds();
  // With the bar shown the top view starts at y 64, since the bar sits at y 20 with height 44 (20
  // + 44 = 64); the view takes the rest of the screen's height.
  EXPECT_EQ(a->view()->frame(), CGRectMake(0, 64, screen.size.width, screen.size.height - 64));
  EXPECT_EQ(nav->navigationBar()->frame(), CGRectMake(0, 20, screen.size.width, 44));
  // Hiding the bar gives the top view the whole screen.
  nav->setNavigationBarHidden(true);
  EXPECT_EQ(a->view()->frame(), screen);
  EXPECT_TRUE(nav->navigationBar()->isHidden());
}

TEST_F(ViewControllerLifecycleTest, AScreenPoppingItselfFromItsOwnHandlerStaysAliveUntilTheHandlerReturns) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  auto window = showWindow(nav);
  // Outside the block only a weak reference is kept, so the test's own strong references are B's
  // only owners besides the navigation stack.
  std::weak_ptr<RecordingController> weakB;
  {
    auto b = make("B");
    weakB = b;
    nav->pushViewController_animated(b, false);
  }
  bool finished = false;
  auto b = weakB.lock();
  ASSERT_TRUE(b);
  // The handler captures a raw pointer to B and locks B itself for the length of the call.
  auto handler = [&, raw = b.get()] {
    // keep holds B alive through the pop, which drops the navigation stack's reference, so raw
    // still points at a live object on the next line.
    auto keep = raw->weak_from_this().lock();
    raw->navigationController()->popViewControllerAnimated(false);
    finished = raw->navigationController() == nullptr;  // still safe to touch
  };
  // The test drops its own reference before the handler runs.
  b.reset();
  handler();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(weakB.expired()) << "the popped screen is released once nothing holds it";
}

}  // namespace
