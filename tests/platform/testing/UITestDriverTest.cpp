/*
 * Checks a test driver that acts on the view tree as a person would: it taps, types, swipes and
 * long-presses, finds views by text, identifier or image, and dumps the screen as text. Each test
 * works on a stage built by buildStage. The stage is a window whose root screen holds one custom
 * button, and that button counts its touch-up-inside taps in `taps`. A refused driver action
 * converts to false and carries a reason string that begins with a short category such as "hidden"
 * or "covered". The table-driven test resets the application and rebuilds the stage before every
 * case.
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

namespace {

// buildStage replaces root, window and button each time it runs, so a case must read these members
// after the rebuild and not keep copies from before it.
class UITestDriverTest : public UIKitTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so the UIKit state that showWindow relies on exists before the
    // stage is built.
    UIKitTest::SetUp();
    buildStage();
  }
  // A window showing a screen with a "登录" button that counts its taps.
  void buildStage() {
    // The counter goes back to zero with every rebuild, so each table case counts only its own
    // tap.
    taps = 0;
    root = std::make_shared<UIViewController>();
    window = showWindow(root);
    button = UIButton::buttonWithType(UIButtonTypeCustom);
    // At 20,100 with size 120x44 the button lies well inside the 320x568 window, so a full-screen
    // view added later covers it completely.
    button->setFrame(CGRectMake(20, 100, 120, 44));
    button->setTitle_forState(std::string("登录"), UIControlStateNormal);
    // The block captures this and adds to the fixture's counter; it runs only for a touch that
    // ends inside the button.
    button->addTargetAction_forControlEvents(UITargetAction::makeBlock([this](const auto&) { ++taps; }),
                                             UIControlEventTouchUpInside);
    root->view()->addSubview(button);
  }
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIButton> button;
  int taps = 0;
};

// Each case changes a fresh stage and gives the reason prefix it expects. An empty reason means
// the tap must land and be counted exactly once.
TEST_F(UITestDriverTest, TapsAreRefusedWithAReasonForViewsAPersonCouldNotTap) {
  struct Case {
    const char* name;
    std::function<void(const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIButton>&)> setUp;
    const char* reason;  // "" when the tap is delivered
  };
  const Case cases[] = {
      {"a plain button", [](const auto&, const auto&) {}, ""},
      {"hidden", [](const auto& root, const auto& button) { button->setHidden(true); }, "hidden: UIButton \"登录\" is hidden"},
      {"inside a hidden parent",
       [](const auto& root, const auto& button) {
         // The 320x300 parent fully contains the button's frame, so only the parent's hidden flag
         // keeps the button from showing.
         auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 320, 300));
         root->view()->addSubview(parent);
         parent->addSubview(button);
         parent->setHidden(true);
       },
       "hidden: UIButton \"登录\" is inside UIView, which is hidden"},
      {"transparent", [](const auto& root, const auto& button) { button->setAlpha(0); }, "hidden"},
      {"zero size", [](const auto& root, const auto& button) { button->setFrame(CGRectMake(20, 100, 0, 44)); }, "zero size"},
      {"clipped away by its parent",
       [](const auto& root, const auto& button) {
         // A 10x10 clipping parent shows no part of a button placed at 20,100. The driver reports
         // this as zero size, not as hidden.
         auto clip = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
         clip->setClipsToBounds(true);
         root->view()->addSubview(clip);
         clip->addSubview(button);
       },
       "zero size"},
      {"covered by a later sibling",
       [](const auto& root, const auto& button) {
         // Added after the button, the cover sits in front of it, and the refusal names the cover
         // by the identifier written after '#'.
         auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
         cover->setAccessibilityIdentifier("overlay");
         root->view()->addSubview(cover);
       },
       "covered: UIButton \"登录\" is covered by UIView #overlay"},
      {"a cover that takes no touches lets it through",
       [](const auto& root, const auto& button) {
         auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
         // With interaction off, the cover lets the touch through to the button behind it, so the
         // tap is counted.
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
    // The application is reset before the stage is rebuilt, so a cover or hidden parent from the
    // previous case cannot remain on screen.
    UIApplication::resetForTesting();
    buildStage();
    c.setUp(root, button);
    auto result = driver.tap(button);
    if (std::string(c.reason).empty()) {
      // Streaming the reason shows why the driver refused a tap that should have landed.
      EXPECT_TRUE(result) << result.reason;
      EXPECT_EQ(taps, 1);
    } else {
      EXPECT_FALSE(result);
      // rfind with position 0 matches only at the start of the string, so it works as a prefix
      // test. A short reason such as "hidden" matches any longer hidden message, while the full
      // reasons must match word for word.
      EXPECT_EQ(result.reason.rfind(c.reason, 0), 0u) << result.reason;
      EXPECT_EQ(taps, 0);
    }
  }
}

// A tap on a picture that takes no touches is passed up to the control that holds it. A picture
// with its own recognizer is refused until its interaction is switched on.
TEST_F(UITestDriverTest, ATapOnALabelOrPictureGoesToWhatHoldsIt) {
  auto image = std::make_shared<UIImageView>(UIImage::imageWithSolidColor(UIColor::redColor(), {10, 10}));
  image->setFrame(CGRectMake(5, 5, 10, 10));
  button->addSubview(image);
  // The 10x10 picture at 5,5 lies inside the button, so the touch reaches the button and counts
  // one tap.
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
  // Once interaction is on, the driver's tap reaches the recognizer and its block runs once.
  failure->setUserInteractionEnabled(true);
  EXPECT_TRUE(driver.tap(failure));
  EXPECT_EQ(retries, 1);
}

// A title over the screen that reads like a button (a bar's "登录" over the
// log-in button) does not take the tap meant for the button.
TEST_F(UITestDriverTest, ATapByTextPrefersAControl) {
  // The bar and its title span y 0 to 44 and do not overlap the button. "In front" means only that
  // they were added later.
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
  auto title = std::make_shared<UILabel>(CGRectMake(100, 10, 120, 24));
  title->setText("登录");
  bar->addSubview(title);
  root->view()->addSubview(bar);  // in front of the button, and it takes touches
  // Text lookup returns the frontmost match, which is the title, because it was added after the
  // button.
  ASSERT_EQ(driver.findViewWithText("登录"), title);
  // tapText passes over the title in favour of a control that shows the same text, so the button's
  // counter goes up.
  ASSERT_TRUE(driver.tapText("登录"));
  EXPECT_EQ(taps, 1);
  // Once the button is hidden, only the title shows the text. The tap still succeeds, on the
  // title, and the counter stays at 1.
  button->setHidden(true);
  EXPECT_TRUE(driver.tapText("登录"));  // the title still takes a tap when no control shows the text
  EXPECT_EQ(taps, 1);
}

TEST_F(UITestDriverTest, FindsViewsByTextIdentifierAndImageFrontmostFirst) {
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 20));
  label->setText("登录");
  root->view()->addSubview(label);
  // Matches come frontmost first, and the button is matched once, by its title. That gives two
  // results, not three.
  auto found = driver.findViewsWithText("登录");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], label) << "the later view is in front";
  EXPECT_EQ(found[1], button) << "a button is found by its title, not by its inner label";
  // With false as the second argument a part of the text is enough, so both views match one
  // character. The default call matches whole texts only and finds nothing.
  EXPECT_EQ(driver.findViewsWithText("登", false).size(), 2u);
  EXPECT_TRUE(driver.findViewsWithText("登").empty());

  auto picture = UIImage::imageNamed("icon.png");
  // ASSERT stops the test here if the image fails to load, because the lines below dereference
  // picture and its name.
  ASSERT_TRUE(picture) << "the resources hold icon.png";
  button->setImage_forState(picture, UIControlStateNormal);
  button->setAccessibilityIdentifier("login");
  // Looking up by the name the image was loaded under finds the button that shows it for the
  // normal state.
  EXPECT_EQ(driver.findViewWithImageNamed(*picture->name()), button);
  EXPECT_EQ(driver.findViewWithAccessibilityIdentifier("login"), button);
  ASSERT_TRUE(driver.tapImageNamed(*picture->name()));
  EXPECT_EQ(taps, 1);

  label->setHidden(true);
  EXPECT_EQ(driver.findViewsWithText("登录").size(), 1u) << "hidden views are not found";
  // No view shows this text, so the driver refuses and quotes the text in a "not found" reason.
  auto missing = driver.tapText("注册");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.reason, "not found: no view shows the text \"注册\"");
}

TEST_F(UITestDriverTest, TypingSwipingAndLongPressesGoThroughTheRealViews) {
  auto field = std::make_shared<UITextField>(CGRectMake(20, 200, 200, 30));
  root->view()->addSubview(field);
  ASSERT_TRUE(driver.typeText(field, "张三"));
  EXPECT_EQ(field->text(), "张三");
  // A disabled field that is no longer first responder refuses typing, and so does a button, which
  // takes no text at all.
  field->setEnabled(false);
  field->resignFirstResponder();
  EXPECT_FALSE(driver.typeText(field, "x"));
  EXPECT_FALSE(driver.typeText(button, "x"));

  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 300, 320, 100));
  scroll->setContentSize({320, 1000});
  root->view()->addSubview(scroll);
  // A drag of -300 in y scrolls the content up by 300. That is within the maximum offset of 1000 -
  // 100 = 900.
  ASSERT_TRUE(driver.swipe(scroll, {0, -300}));
  EXPECT_EQ(scroll->contentOffset().y, 300);
  // After the swipe ends, the main run loop is expected back in default mode.
  EXPECT_EQ(RunLoop::main().currentMode(), RunLoopMode::Default);
  scroll->setHidden(true);
  EXPECT_FALSE(driver.swipe(scroll, {0, -300}));

  // The content occupies y 900 to 910 inside a 100-point-high scroll view. Showing it brings its
  // bottom edge to the bottom of the view: 910 - 100 = 810.
  auto content = std::make_shared<UIView>(CGRectMake(0, 900, 10, 10));
  scroll->setHidden(false);
  scroll->addSubview(content);
  EXPECT_FALSE(driver.isShowing(content));
  EXPECT_TRUE(driver.scrollToShow(content));
  EXPECT_EQ(scroll->contentOffset().y, 810);

  auto held = driver.longPress(button, 0.6);
  EXPECT_TRUE(held);
  EXPECT_EQ(taps, 1) << "a long touch still ends inside the button";
  // The clock is simulated. The test expects it to have moved only by the swipe's deceleration and
  // the 0.6 s press.
  EXPECT_DOUBLE_EQ(RunLoop::main().now(), UIScrollViewDecelerationDuration + 0.6) << "one swipe and the press moved the clock";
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
  // In the dump, each line is the class, the frame as (x y; w h), the quoted text and any
  // bracketed states, indented two spaces per level. Hidden views are left out, and subviews are
  // listed in the order they were added.
  const std::string screen = driver.dumpScreen();
  EXPECT_EQ(screen,
            "UIWindow (0 0; 320 568)\n"
            "  UIView (0 0; 320 568)\n"
            "    UIButton (20 100; 120 44) \"登录\" [selected]\n"
            "    UILabel (10 20; 100 21) \"首页\"\n");
  // includeHidden adds the hidden label, marked [hidden], and frames set to false drops the frame
  // part of each line.
  ViewTreeDumpOptions all;
  all.includeHidden = true;
  all.frames = false;
  EXPECT_NE(driver.dumpScreen(all).find("    UILabel \"看不见\" [hidden]\n"), std::string::npos);
  // Shown texts come frontmost first, so the later label comes before the button's title, and the
  // hidden label is absent.
  EXPECT_EQ(driver.shownTexts(), (std::vector<std::string>{"首页", "登录"}));
}

}  // namespace
