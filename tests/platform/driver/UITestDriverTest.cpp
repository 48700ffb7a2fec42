/*
 * Checks the test driver, which acts on the screen as a person would: it taps, types, swipes and
 * scrolls views, finds them by text, identifier or image, and prints the view tree. Each test
 * starts from a window holding a "登录" button that counts its taps, and it judges each driver call
 * both by the result it returns, which tests as true or false and carries a reason string, and by
 * its effect on taps, text and scroll offsets. Swipes and presses advance the main run loop's
 * clock, and isSettled looks at what is queued there.
 */
#include <gtest/gtest.h>

#include <functional>

#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

namespace {

class UITestDriverTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    buildStage();
  }
  // A window showing a screen with a "登录" button that counts its taps.
  void buildStage() {
    // The count is cleared here because a test can call buildStage again after resetting the
    // application.
    taps = 0;
    root = std::make_shared<UIViewController>();
    window = showWindow(root);
    button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(20, 100, 120, 44));
    button->setTitle_forState(std::string("登录"), UIControlStateNormal);
    // Only a touch that ends inside the button counts, so a tap is counted only when the driver
    // both starts and ends its touch on the button.
    button->addTargetAction_forControlEvents(UITargetAction::makeBlock([this](const auto&) { ++taps; }),
                                             UIControlEventTouchUpInside);
    root->view()->addSubview(button);
  }
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIButton> button;
  int taps = 0;
};

TEST_F(UITestDriverTest, TapsAreRefusedWithAReasonForViewsAPersonCouldNotTap) {
  struct Case {
    const char* name;
    std::function<void(const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIButton>&)> setUp;
    // The reason is checked as a prefix, since result.reason.rfind(c.reason, 0) is 0 only when the
    // reason starts with it; the transparent case, for instance, needs nothing after "hidden".
    const char* reason;  // "" when the tap is delivered
  };
  const Case cases[] = {
      {"a plain button", [](const auto&, const auto&) {}, ""},
      {"hidden", [](const auto& root, const auto& button) { button->setHidden(true); },
       "hidden: UIButton \"登录\" is hidden"},
      {"inside a hidden parent",
       [](const auto& root, const auto& button) {
         // The parent covers the button's frame at (20, 100), so the button stays in place; only
         // the hidden ancestor stops the tap, and the reason names that ancestor.
         auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 320, 300));
         root->view()->addSubview(parent);
         parent->addSubview(button);
         parent->setHidden(true);
       },
       "hidden: UIButton \"登录\" is inside UIView, which is hidden"},
      {"transparent", [](const auto& root, const auto& button) { button->setAlpha(0); }, "hidden"},
      {"zero size", [](const auto& root, const auto& button) { button->setFrame(CGRectMake(20, 100, 0, 44)); },
       "zero size"},
      {"clipped away by its parent",
       [](const auto& root, const auto& button) {
         // The button's frame lies entirely outside this 10 by 10 clipping view, so nothing of it
         // shows, and the refusal is the same as for a zero width.
         auto clip = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
         clip->setClipsToBounds(true);
         root->view()->addSubview(clip);
         clip->addSubview(button);
       },
       "zero size"},
      {"covered by a later sibling",
       [](const auto& root, const auto& button) {
         // Added after the button, the cover is in front of it and takes touches; the reason names
         // it by its identifier after a '#'.
         auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
         cover->setAccessibilityIdentifier("overlay");
         root->view()->addSubview(cover);
       },
       "covered: UIButton \"登录\" is covered by UIView #overlay"},
      {"a cover that takes no touches lets it through",
       [](const auto& root, const auto& button) {
         // The same cover with touches off does not block the tap, so the button's tap is
         // delivered.
         auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
         cover->setUserInteractionEnabled(false);
         root->view()->addSubview(cover);
       },
       ""},
      {"user interaction off", [](const auto& root, const auto& button) { button->setUserInteractionEnabled(false); },
       "not interactive: UIButton \"登录\" has user interaction off"},
      {"disabled", [](const auto& root, const auto& button) { button->setEnabled(false); }, "disabled"},
      {"not in a window", [](const auto& root, const auto& button) { button->removeFromSuperview(); }, "not on screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts over from a reset application and a rebuilt stage, so a hidden parent or
    // cover from one case never carries into the next.
    UIApplication::resetForTesting();
    buildStage();
    c.setUp(root, button);
    auto result = driver.tap(button);
    if (std::string(c.reason).empty()) {
      EXPECT_TRUE(result) << result.reason;
      EXPECT_EQ(taps, 1);
    } else {
      EXPECT_FALSE(result);
      EXPECT_EQ(result.reason.rfind(c.reason, 0), 0u) << result.reason;
      EXPECT_EQ(taps, 0);
    }
  }
}

TEST_F(UITestDriverTest, ATapOnALabelOrPictureGoesToWhatHoldsIt) {
  // The picture sits inside the button, so the tap aimed at the picture reaches the button and is
  // counted.
  auto image = std::make_shared<UIImageView>(UIImage::imageWithSolidColor(UIColor::redColor(), {10, 10}));
  image->setFrame(CGRectMake(5, 5, 10, 10));
  button->addSubview(image);
  ASSERT_TRUE(driver.tap(image));
  EXPECT_EQ(taps, 1);
  // But a picture that itself listens for taps must take touches.
  auto failure = std::make_shared<UIImageView>(CGRectMake(0, 300, 320, 200));
  int retries = 0;
  failure->addGestureRecognizer(
      std::make_shared<UITapGestureRecognizer>(UITargetAction::makeBlock([&](const auto&) { ++retries; })));
  root->view()->addSubview(failure);
  auto refused = driver.tap(failure);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.reason, "not interactive: UIImageView has user interaction off");
  failure->setUserInteractionEnabled(true);
  EXPECT_TRUE(driver.tap(failure));
  EXPECT_EQ(retries, 1);
}

// A title over the screen that reads like a button (a bar's "登录" over the
// log-in button) does not take the tap meant for the button.
TEST_F(UITestDriverTest, ATapByTextPrefersAControl) {
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
  auto title = std::make_shared<UILabel>(CGRectMake(100, 10, 120, 24));
  title->setText("登录");
  bar->addSubview(title);
  root->view()->addSubview(bar);  // in front of the button, and it takes touches
  // Searching by text finds the title, which is in front, but tapText below goes to the button
  // that shows the same text.
  ASSERT_EQ(driver.findViewWithText("登录"), title);
  ASSERT_TRUE(driver.tapText("登录"));
  EXPECT_EQ(taps, 1);
  // With the button hidden, the tap falls to the title; it is delivered, but the count stays 1
  // because the title is not the button.
  button->setHidden(true);
  EXPECT_TRUE(driver.tapText("登录"));  // the title still takes a tap when no control shows the text
  EXPECT_EQ(taps, 1);
}

TEST_F(UITestDriverTest, FindsViewsByTextIdentifierAndImageFrontmostFirst) {
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 20));
  label->setText("登录");
  root->view()->addSubview(label);
  // Results come frontmost first, so the label added later comes before the button.
  auto found = driver.findViewsWithText("登录");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], label) << "the later view is in front";
  EXPECT_EQ(found[1], button) << "a button is found by its title, not by its inner label";
  // Passing false allows a partial match; by default the whole text must match, so "登" alone finds
  // nothing.
  EXPECT_EQ(driver.findViewsWithText("登", false).size(), 2u);
  EXPECT_TRUE(driver.findViewsWithText("登").empty());

  auto picture = UIImage::imageNamed("icon.png");
  ASSERT_TRUE(picture) << "the resources hold icon.png";
  button->setImage_forState(picture, UIControlStateNormal);
  button->setAccessibilityIdentifier("login");
  // The button is found by the name of the image it shows and by its identifier, and tapping that
  // image name taps it.
  EXPECT_EQ(driver.findViewWithImageNamed(*picture->name()), button);
  EXPECT_EQ(driver.findViewWithAccessibilityIdentifier("login"), button);
  ASSERT_TRUE(driver.tapImageNamed(*picture->name()));
  EXPECT_EQ(taps, 1);

  label->setHidden(true);
  // Once the label is hidden, only the button is found.
  EXPECT_EQ(driver.findViewsWithText("登录").size(), 1u) << "hidden views are not found";
  auto missing = driver.tapText("注册");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.reason, "not found: no view shows the text \"注册\"");
}

TEST_F(UITestDriverTest, TypingSwipingAndLongPressesGoThroughTheRealViews) {
  auto field = std::make_shared<UITextField>(CGRectMake(20, 200, 200, 30));
  root->view()->addSubview(field);
  // Typing the name makes it the field's text; a disabled field with no focus, and a button, which
  // is not a text input, both refuse typing.
  ASSERT_TRUE(driver.typeText(field, "张三"));
  EXPECT_EQ(field->text(), "张三");
  field->setEnabled(false);
  field->resignFirstResponder();
  EXPECT_FALSE(driver.typeText(field, "x"));
  EXPECT_FALSE(driver.typeText(button, "x"));

  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 300, 320, 100));
  scroll->setContentSize({320, 1000});
  root->view()->addSubview(scroll);
  // A swipe of -300 points moves the content up by 300, and once it ends the run loop must be back
  // in its default mode.
  ASSERT_TRUE(driver.swipe(scroll, {0, -300}));
  EXPECT_EQ(scroll->contentOffset().y, 300);
  EXPECT_EQ(RunLoop::main().currentMode(), RunLoopMode::Default);
  scroll->setHidden(true);
  EXPECT_FALSE(driver.swipe(scroll, {0, -300}));

  auto content = std::make_shared<UIView>(CGRectMake(0, 900, 10, 10));
  scroll->setHidden(false);
  scroll->addSubview(content);
  EXPECT_FALSE(driver.isShowing(content));
  // The content is at y 900 with height 10 in a scroll view 100 high, so showing it takes offset
  // 900 + 10 - 100 = 810, which brings its bottom edge to the bottom of the view.
  EXPECT_TRUE(driver.scrollToShow(content));
  EXPECT_EQ(scroll->contentOffset().y, 810);

  // The press lasts 0.6 s but ends inside the button, so it still counts as the single tap.
  auto held = driver.longPress(button, 0.6);
  EXPECT_TRUE(held);
  EXPECT_EQ(taps, 1) << "a long touch still ends inside the button";
  // The clock moves only by the swipe's deceleration and the press's 0.6 s; the scroll-to-show
  // adds nothing.
  EXPECT_DOUBLE_EQ(RunLoop::main().now(), UIScrollViewDecelerationDuration + 0.6)
      << "one swipe and the press moved the clock";
}

TEST_F(UITestDriverTest, TheScreenDumpShowsClassesFramesTextsAndStates) {
  auto label = std::make_shared<UILabel>(CGRectMake(10, 20, 100, 21));
  label->setText("首页");
  root->view()->addSubview(label);
  auto hidden = std::make_shared<UILabel>(CGRectMake(0, 0, 1, 1));
  hidden->setText("看不见");
  hidden->setHidden(true);
  root->view()->addSubview(hidden);
  button->setSelected(true);
  const std::string screen = driver.dumpScreen();
  // By default the dump lists only views that show, in subview order, with their frames as "x y; w
  // h", their title or text and their state; the hidden label is left out, and so is the button's
  // inner label.
  EXPECT_EQ(screen,
            "UIWindow (0 0; 320 568)\n"
            "  UIView (0 0; 320 568)\n"
            "    UIButton (20 100; 120 44) \"登录\" [selected]\n"
            "    UILabel (10 20; 100 21) \"首页\"\n");
  // With hidden views included and frames left out, the hidden label appears with a [hidden] mark.
  ViewTreeDumpOptions all;
  all.includeHidden = true;
  all.frames = false;
  EXPECT_NE(driver.dumpScreen(all).find("    UILabel \"看不见\" [hidden]\n"), std::string::npos);
  // The later-added label's text comes first, though the dump above lists the button first.
  EXPECT_EQ(driver.shownTexts(), (std::vector<std::string>{"首页", "登录"}));
}

TEST_F(UITestDriverTest, AFingerOnAPointReachesWhatHitTestingFindsThere) {
  // A picture over the button: pictures take no touches, the button under it does.
  auto picture = std::make_shared<UIImageView>(CGRectMake(0, 80, 320, 100));
  picture->setImage(UIImage::imageWithSolidColor(UIColor::redColor(), {320, 100}));
  root->view()->addSubview(picture);
  // The picture takes no touches, so the finger goes through it and the hit view is the button
  // under it.
  auto result = driver.tapAtScreenPoint({60, 120});
  ASSERT_TRUE(result) << result.reason;
  EXPECT_EQ(result.hitView, button);
  EXPECT_EQ(taps, 1);

  // A window in front that takes no touches lets the finger through.
  auto front = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  front->setUserInteractionEnabled(false);
  front->makeKeyAndVisible();
  EXPECT_TRUE(driver.tapAtScreenPoint({60, 120}));
  EXPECT_EQ(taps, 2);

  // Once neither window takes touches, no view is hit, and the tap count stays at 2.
  window->setUserInteractionEnabled(false);
  auto nothing = driver.tapAtScreenPoint({60, 120});
  EXPECT_FALSE(nothing);
  EXPECT_EQ(nothing.reason, "not interactive: nothing takes touches at that point");
  EXPECT_EQ(taps, 2);
}

TEST_F(UITestDriverTest, AScrollMovesWhatScrollsThatWayUnderTheFinger) {
  // A list with a banner at its top that pages sideways.
  auto list = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 500));
  list->setContentSize({320, 2000});
  root->view()->addSubview(list);
  // The banner is as high as its content, 150, so it scrolls only sideways; the list is as wide as
  // its content, 320, so it scrolls only up and down.
  auto banner = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 150));
  banner->setContentSize({960, 150});
  banner->setPagingEnabled(true);
  list->addSubview(banner);
  // Both offsets are reset before each case, so each case starts from the top and the first page.
  auto reset = [&] {
    list->setContentOffset({0, 0});
    banner->setContentOffset({0, 0});
  };
  struct Case {
    const char* name;
    CGPoint at, delta;
    double listY, bannerX;  // offsets after the swipe
    const char* reason;     // "" when something scrolled
  };
  // A vertical swipe on the banner goes to the list that holds it. A sideways swipe of 200 on the
  // banner ends on the next page, at 320, because paging snaps it. At y 540 the point is below the
  // list, which ends at 500, so nothing is swiped.
  const Case cases[] = {
      {"up across the banner: the list", {160, 75}, {0, -300}, 300, 0, ""},
      {"up below the banner: the list", {160, 400}, {0, -300}, 300, 0, ""},
      {"sideways on the banner: the banner", {160, 75}, {-200, 0}, 0, 320, ""},
      {"sideways on the list: nothing",
       {160, 400},
       {-200, 0},
       0,
       0,
       "not interactive: nothing at that point scrolls that way"},
      {"below the list: nothing",
       {160, 540},
       {0, -300},
       0,
       0,
       "not interactive: nothing at that point scrolls that way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    auto result = driver.swipeAtScreenPoint(c.at, c.delta);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(list->contentOffset().y, c.listY);
    EXPECT_EQ(banner->contentOffset().x, c.bannerX);
  }
  reset();
  // A list that has scrolling turned off takes no swipe, even though its content is taller than it
  // is.
  list->setScrollEnabled(false);
  EXPECT_FALSE(driver.swipeAtScreenPoint({160, 75}, {0, -300})) << "a list that does not scroll takes no swipe";
}

TEST_F(UITestDriverTest, TheVisibleDumpShowsWhatAPersonSeesTopToBottom) {
  button->removeFromSuperview();
  // Rows of a clipped list, added bottom first; two of five show.
  auto list = std::make_shared<UIScrollView>(CGRectMake(0, 100, 320, 200));
  root->view()->addSubview(list);
  list->setContentSize({320, 500});
  for (int row = 4; row >= 0; --row) {
    auto label = std::make_shared<UILabel>(CGRectMake(10, row * 100 + 10, 300, 80));
    label->setText("第" + std::to_string(row + 1) + "行");
    list->addSubview(label);
  }
  // A label under an opaque panel, and one under a see-through one.
  auto hidden = std::make_shared<UILabel>(CGRectMake(10, 400, 100, 20));
  hidden->setText("被遮住");
  root->view()->addSubview(hidden);
  auto seen = std::make_shared<UILabel>(CGRectMake(200, 400, 100, 20));
  seen->setText("看得见");
  root->view()->addSubview(seen);
  // The opaque panel, spanning x 0 to 160 and y 390 to 430, fully covers "被遮住" at (10, 400, 100,
  // 20), so that label is left out of the dump; the half-transparent glass still lets "看得见" show.
  auto panel = std::make_shared<UIView>(CGRectMake(0, 390, 160, 40));
  panel->setBackgroundColor(UIColor::whiteColor());
  root->view()->addSubview(panel);
  auto glass = std::make_shared<UIView>(CGRectMake(160, 390, 160, 40));
  glass->setBackgroundColor(UIColor::whiteColor()->colorWithAlphaComponent(0.5));
  root->view()->addSubview(glass);

  // The rows are listed top to bottom, even though they were added bottom first, and both panels
  // show as plain UIViews.
  EXPECT_EQ(driver.dumpVisibleScreen(),
            "UIWindow\n"
            "  UIView\n"
            "    UIScrollView\n"
            "      UILabel \"第1行\"\n"
            "      UILabel \"第2行\"\n"
            "    UIView\n"
            "    UIView\n"
            "    UILabel \"看得见\"\n");
  (void)driver.swipe(list, {0, -250});
  EXPECT_EQ(driver.dumpVisibleScreen(true),
            "UIWindow (0, 0, 320, 568)\n"
            "  UIView (0, 0, 320, 568)\n"
            "    UIScrollView (0, 100, 320, 200)\n"
            "      UILabel (10, 60, 300, 80) \"第3行\"\n"
            "      UILabel (10, 160, 300, 80) \"第4行\"\n"
            "      UILabel (10, 260, 300, 80) \"第5行\"\n"
            "    UIView (0, 390, 160, 40)\n"
            "    UIView (160, 390, 160, 40)\n"
            "    UILabel (200, 400, 100, 20) \"看得见\"\n");
}

// A small window floating over the screen (as the radio button's) gives its
// views' frames where they show on the screen, not inside their window.
TEST_F(UITestDriverTest, TheVisibleDumpGivesFramesInScreenPointsForEveryWindow) {
  button->removeFromSuperview();
  // The floating window's origin (15, 428) is added to the label's (5, 10), giving (20, 438) on
  // screen.
  auto floating = std::make_shared<UIWindow>(CGRectMake(15, 428, 50, 50));
  floating->setWindowLevel(3000);
  auto badge = std::make_shared<UILabel>(CGRectMake(5, 10, 40, 20));
  badge->setText("电台");
  floating->addSubview(badge);
  floating->makeKeyAndVisible();
  // The main window is laid out first so that both windows' frames are current when the dump is
  // taken.
  window->layoutIfNeeded();
  const std::string dump = driver.dumpVisibleScreen(true);
  EXPECT_NE(dump.find("UIWindow (15, 428, 50, 50)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("UILabel (20, 438, 40, 20) \"电台\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("UIWindow (0, 0, 320, 568)\n"), std::string::npos) << dump;
}

TEST_F(UITestDriverTest, TextsAreMatchedWithoutTheBlanksAroundThem) {
  auto row = UIButton::buttonWithType(UIButtonTypeCustom);
  row->setFrame(CGRectMake(0, 300, 320, 44));
  row->setTitle_forState(std::string("  关于"), UIControlStateNormal);
  int rowTaps = 0;
  row->addTargetAction_forControlEvents(UITargetAction::makeBlock([&](const auto&) { ++rowTaps; }),
                                        UIControlEventTouchUpInside);
  root->view()->addSubview(row);
  // Blanks before or after the text on either side do not matter, so all three texts tap the row.
  for (const char* text : {"关于", "  关于", "关于 "}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(driver.tapText(text));
  }
  EXPECT_EQ(rowTaps, 3);
  EXPECT_FALSE(driver.tapText("关")) << "a part of the text is not the text";
}

TEST_F(UITestDriverTest, TypedTextIsCorrectedKeyByKey) {
  auto field = std::make_shared<UITextField>(CGRectMake(20, 200, 200, 30));
  root->view()->addSubview(field);
  // Added later, drawn in front, but lower on the screen.
  auto below = std::make_shared<UITextField>(CGRectMake(20, 250, 200, 30));
  root->view()->addSubview(below);
  // No field is being edited, so the driver picks the field higher on the screen, even though the
  // lower one was added later.
  EXPECT_EQ(driver.focusedTextInput(), field) << "the first field showing when none is edited";
  ASSERT_TRUE(driver.typeText(field, "张三丰"));
  long deleted = 0;
  // The out-parameter reports how many characters were really deleted: asked for 5 with "张三" left,
  // only 2 go.
  ASSERT_TRUE(driver.deleteBackward(field, 1, &deleted));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(field->text(), "张三");
  ASSERT_TRUE(driver.deleteBackward(field, 5, &deleted));
  EXPECT_EQ(deleted, 2) << "an empty field deletes no more";
  EXPECT_EQ(field->text(), "");
  ASSERT_TRUE(driver.typeText(field, "lanvey"));
  ASSERT_TRUE(driver.clearText(field));
  EXPECT_EQ(field->text(), "");
  // clearText refuses a button, since it is not a text input.
  EXPECT_FALSE(driver.clearText(button));
}

TEST_F(UITestDriverTest, TheApplicationHasSettledWhenNothingIsDueSoon) {
  auto& loop = RunLoop::main();
  // An empty run loop is settled; posted work, or a call due within 0.3 s, keeps it unsettled.
  EXPECT_TRUE(driver.isSettled());
  loop.post([] {});
  EXPECT_FALSE(driver.isSettled()) << "work posted";
  loop.runUntilIdle();
  // A repeating timer and a call two seconds away do not count against settling.
  auto ticker = NSTimer::scheduledTimer(0.1, true, [](NSTimer&) {});
  EXPECT_TRUE(driver.isSettled()) << "a repeating timer never ends";
  auto ending = loop.dispatchAfter(0.3, [] {});
  EXPECT_FALSE(driver.isSettled()) << "an animation ends in 0.3 s";
  // Advancing by 0.3 s runs the pending call, so only the call two seconds away remains.
  loop.advance(0.3);
  loop.dispatchAfter(2, [] {});
  EXPECT_TRUE(driver.isSettled()) << "a call two seconds away";
  // The repeating timer is stopped so that it does not go on firing after the test.
  ticker->invalidate();
}

}  // namespace
