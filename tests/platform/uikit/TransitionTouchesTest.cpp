#include <functional>

#include <gtest/gtest.h>

#include "platform/uikit/UIKitTest.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITouch.h"

namespace {

// Counts the taps on the screens' buttons; with a navigation controller, each
// tap also opens a new screen on it (as a list's row does).
class Taps : public UIResponder {
 public:
  void tapped();
  int count = 0;
  std::weak_ptr<UINavigationController> opensOn;
  std::function<std::shared_ptr<UIViewController>()> makeScreen;
};

void Taps::tapped() {
  ++count;
  if (auto nav = opensOn.lock()) nav->pushViewController_animated(makeScreen(), true);
}

// Touches while a screen moves in or out of an animated transition are
// dropped, as on the phone; the screens here each hold a button over the
// middle of the screen, where the finger taps.
class TransitionTouchesTest : public UIKitTest {
 protected:
  static constexpr CGPoint kMiddle{160, 300};

  std::shared_ptr<UIViewController> screen() {
    auto controller = std::make_shared<UIViewController>();
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 100, 320, 300));
    button->addTarget_action_forControlEvents(taps, &Taps::tapped, UIControlEventTouchUpInside);
    controller->view()->addSubview(button);
    return controller;
  }
  // A navigation controller on screen with `depth` screens, none moving.
  std::shared_ptr<UINavigationController> showNavigation(int depth = 1) {
    auto nav = std::make_shared<UINavigationController>(screen());
    window = showWindow(nav);
    for (int i = 1; i < depth; ++i) nav->pushViewController_animated(screen(), false);
    driver.runUntilIdle();
    return nav;
  }
  // Whether a finger's tap in the middle of the screen reached a button.
  bool tapMiddle() {
    const int before = taps->count;
    lastTap = driver.tapAtPoint(kMiddle);
    driver.runUntilIdle();
    return taps->count > before;
  }
  bool ignoring() const { return UIApplication::sharedApplication()->isIgnoringInteractionEvents(); }

  std::shared_ptr<Taps> taps = std::make_shared<Taps>();
  std::shared_ptr<UIWindow> window;
  UITouchResult lastTap;
};

TEST_F(TransitionTouchesTest, ATapWhileAScreenMovesInOrOutIsDroppedAndOneAfterIsDelivered) {
  struct Case {
    const char* name;
    int depth;  // screens on the navigation controller before
    bool presented;  // a screen presented over it before
    std::function<void(const std::shared_ptr<UINavigationController>&)> start;
    double duration;
  };
  const Case cases[] = {
      {"push", 1, false, [&](const auto& nav) { nav->pushViewController_animated(screen(), true); },
       UINavigationControllerTransitionDuration},
      {"pop", 2, false, [](const auto& nav) { nav->popViewControllerAnimated(true); },
       UINavigationControllerTransitionDuration},
      {"pop to the root", 3, false, [](const auto& nav) { nav->popToRootViewControllerAnimated(true); },
       UINavigationControllerTransitionDuration},
      {"screens replaced", 1, false,
       [&](const auto& nav) { nav->setViewControllers_animated({nav->topViewController(), screen()}, true); },
       UINavigationControllerTransitionDuration},
      {"presentation", 1, false,
       [&](const auto& nav) { nav->presentViewController_animated_completion(screen(), true, nullptr); },
       UIModalTransitionDuration},
      {"dismissal", 1, true, [](const auto& nav) { nav->dismissViewControllerAnimated_completion(true, nullptr); },
       UIModalTransitionDuration},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto nav = showNavigation(c.depth);
    if (c.presented) nav->presentViewController_animated_completion(screen(), false, nullptr);
    c.start(nav);
    EXPECT_FALSE(tapMiddle()) << "at the start";
    EXPECT_EQ(lastTap.reason, "busy: touches are ignored while a screen moves in or out");
    driver.advance(c.duration - 0.01);
    EXPECT_FALSE(tapMiddle()) << "just before the end";
    driver.advance(0.02);
    EXPECT_TRUE(tapMiddle()) << lastTap.reason;
    EXPECT_FALSE(ignoring());
    window->setHidden(true);
  }
}

// The second tap of a double tap lands while the first one's screen moves:
// one step, not two.
TEST_F(TransitionTouchesTest, ADoubleTapGoesOneStep) {
  {
    SCOPED_TRACE("the back button");
    auto nav = showNavigation(3);
    auto back = nav->navigationBar()->backButton();
    ASSERT_TRUE(driver.tap(back));
    driver.advance(0.1);
    EXPECT_FALSE(driver.tap(back));
    driver.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    window->setHidden(true);
  }
  {
    SCOPED_TRACE("a button opening a screen");
    auto nav = showNavigation();
    taps->opensOn = nav;
    taps->makeScreen = [this] { return screen(); };
    driver.doubleTap(window);  // the window's middle: the button
    driver.advance(1);
    EXPECT_EQ(taps->count, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
  }
}

// However a transition ends, or fails to, touches come back.
TEST_F(TransitionTouchesTest, NoTransitionLeavesTouchesIgnored) {
  struct Case {
    const char* name;
    std::function<void(std::shared_ptr<UINavigationController>&)> run;
    bool ignoresMeanwhile;  // whether touches are ignored right after
  };
  const Case cases[] = {
      {"an unanimated push and pop",
       [&](auto& nav) {
         nav->pushViewController_animated(screen(), false);
         nav->popViewControllerAnimated(false);
       },
       false},
      {"a push, then another before it ends",
       [&](auto& nav) {
         nav->pushViewController_animated(screen(), true);
         driver.advance(0.1);
         nav->pushViewController_animated(screen(), true);
       },
       true},
      {"a push cut short by an unanimated pop",
       [&](auto& nav) {
         nav->pushViewController_animated(screen(), true);
         nav->popViewControllerAnimated(false);
       },
       false},
      {"a push, then a pop to the root before it ends",
       [&](auto& nav) {
         nav->pushViewController_animated(screen(), true);
         nav->pushViewController_animated(screen(), true);
         nav->popToRootViewControllerAnimated(true);
       },
       true},
      {"the navigation controller gone during a push",
       [&](auto& nav) {
         nav->pushViewController_animated(screen(), true);
         window->setRootViewController(screen());
         std::weak_ptr<UINavigationController> gone = nav;
         nav.reset();
         EXPECT_TRUE(gone.expired());
       },
       false},
      {"the presenting screen gone during a presentation",
       [&](auto& nav) {
         nav->presentViewController_animated_completion(screen(), true, nullptr);
         window->setRootViewController(screen());
         nav.reset();
       },
       true},
      {"a dismissal before the presentation ends",
       [&](auto& nav) {
         auto shown = screen();
         nav->presentViewController_animated_completion(shown, true, nullptr);
         shown->dismissViewControllerAnimated_completion(true, nullptr);
       },
       true},
      {"a presentation's completion dropped unrun",
       [&](auto& nav) {
         nav->presentViewController_animated_completion(screen(), true, nullptr);
         RunLoop::main().resetForTesting();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto nav = showNavigation();
    c.run(nav);
    EXPECT_EQ(ignoring(), c.ignoresMeanwhile);
    driver.advance(1);
    EXPECT_FALSE(ignoring());
    window->setHidden(true);
    // A fresh screen takes a tap.
    window = showWindow(screen());
    EXPECT_TRUE(tapMiddle()) << lastTap.reason;
    window->setHidden(true);
  }
}

// A finger already on the screen when a transition starts goes on: a drag
// keeps scrolling and ends, a press lifts as a tap.
TEST_F(TransitionTouchesTest, ATouchUnderWayWhenATransitionStartsGoesOnToItsEnd) {
  auto nav = showNavigation();
  auto list = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 80));
  list->setContentSize(CGSizeMake(320, 1000));
  nav->topViewController()->view()->addSubview(list);
  driver.runUntilIdle();

  auto drag = window->beginTouchAtPoint({160, 100});
  ASSERT_TRUE(drag);
  window->moveTouch(drag, {160, 80});
  ASSERT_TRUE(list->isDragging());
  nav->pushViewController_animated(screen(), true);
  window->moveTouch(drag, {160, 40});
  EXPECT_EQ(list->contentOffset().y, 60);
  window->endTouch(drag);
  EXPECT_FALSE(list->isDragging());
  driver.advance(1);

  nav->popViewControllerAnimated(false);
  driver.runUntilIdle();
  auto press = window->beginTouchAtPoint(kMiddle);
  ASSERT_TRUE(press);
  nav->pushViewController_animated(screen(), true);
  window->endTouch(press);
  EXPECT_EQ(taps->count, 1);
}

}  // namespace
