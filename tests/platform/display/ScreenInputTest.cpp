#include <gtest/gtest.h>

#include "display/ScreenInput.h"
#include "support/OrbentaTest.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

// fontconfig keeps its configuration, read when the first text is drawn, for the life of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so";
}

namespace {

class Answers : public UIResponder, public UIAlertViewDelegate, public UIActionSheetDelegate {
 public:
  void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>&, long index) override {
    alerts.push_back(index);
  }
  void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>&, long index) override {
    sheets.push_back(index);
  }
  void pressed() { ++presses; }
  void floated() { ++floats; }
  std::vector<long> alerts, sheets;
  int presses = 0;
  int floats = 0;
};

// The screen: a window with a full-screen button under a pager of two pages
// (sideways only) in its top half; a small window above it at a higher level.
class ScreenInputTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UIApplication::resetForTesting();
    UIScreen::mainScreen()->setSize(CGSizeMake(320, 568));
    root = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 300, 320, 268));
    button->addTarget_action_forControlEvents(answers, &Answers::pressed, UIControlEventTouchUpInside);
    root->view()->addSubview(button);
    pager = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 300));
    pager->setPagingEnabled(true);
    pager->setContentSize(CGSizeMake(640, 300));
    root->view()->addSubview(pager);
    badge = std::make_shared<UIWindow>(CGRectMake(250, 480, 50, 50));
    badge->setWindowLevel(3000);
    badge->makeKeyAndVisible();
    auto badgeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    badgeButton->setFrame(CGRectMake(0, 0, 50, 50));
    badgeButton->addTarget_action_forControlEvents(answers, &Answers::floated, UIControlEventTouchUpInside);
    badge->addSubview(badgeButton);
    RunLoop::main().runUntilIdle();
  }
  void TearDown() override {
    UIApplication::resetForTesting();
    OrbentaTest::TearDown();
  }
  void click(const CGPoint& at) { click(at, at); }
  void click(const CGPoint& down, const CGPoint& up) {
    input.pointerDown(down);
    input.pointerMove(up);
    input.pointerUp(up);
    RunLoop::main().runUntilIdle();
  }
  // A point over the button of the frontmost card, scanning the column at x.
  static CGPoint buttonPoint(double x, long index) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    for (double y = 0; y < screen.size.height; y += 1) {
      if (ViewRenderer::modalButtonAtPoint({x, y}, screen).index == index) return {x, y + 5};
    }
    return {-1, -1};
  }

  ScreenInput input;
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window, badge;
  std::shared_ptr<UIButton> button;
  std::shared_ptr<UIScrollView> pager;
};

TEST_F(ScreenInputTest, ThePointerTapsTheFrontmostWindowThatTakesThePoint) {
  click({275, 505});
  EXPECT_EQ(answers->floats, 1);
  EXPECT_EQ(answers->presses, 0);
  click({100, 505});
  EXPECT_EQ(answers->presses, 1);
  // Pressed on the button, released far away: no press, as with a finger.
  click({100, 400}, {100, 100});
  EXPECT_EQ(answers->presses, 1);
}

TEST_F(ScreenInputTest, WhileAnAlertOrSheetShowsOnlyItsButtonsTakeThePointer) {
  auto alert = std::make_shared<UIAlertView>(std::string("标题"), std::string("内容"), answers, std::string("取消"),
                                             std::vector<std::string>{"确定"});
  alert->show();
  const CGPoint cancel = buttonPoint(100, 0), ok = buttonPoint(220, 1);
  ASSERT_GE(cancel.y, 0);
  ASSERT_GE(ok.y, 0);
  click({160, 520});  // outside the card, over the button below
  click(cancel, ok);  // pressed on one button, released on the other
  EXPECT_TRUE(answers->alerts.empty());
  EXPECT_EQ(answers->presses, 0);
  EXPECT_FALSE(input.wheel({160, 100}, 0, -1));
  EXPECT_EQ(pager->contentOffset(), CGPointZero);
  click(ok);
  EXPECT_EQ(answers->alerts, std::vector<long>{1});
  EXPECT_FALSE(alert->isVisible());

  auto sheet = std::make_shared<UIActionSheet>(std::string("分享"), answers, std::string("取消"), std::nullopt,
                                               std::vector<std::string>{"微信", "微博"});
  sheet->showInView(root->view());
  const CGPoint second = buttonPoint(160, 1);
  ASSERT_GE(second.y, 0);
  click(second);
  EXPECT_EQ(answers->sheets, std::vector<long>{1});
  EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
  click({160, 520});
  EXPECT_EQ(answers->presses, 1) << "with the sheet gone the button takes the tap";
}

// While an alert or action sheet shows it takes Escape and Return: Escape
// says no, Return yes, whatever button the dialog declares its cancel one.
// Escape taps the button titled as a refusal (取消, 关闭, 否), else the
// cancel button; Return the only button, or of two the one Escape does not
// tap, never a destructive one. The cases are the program's own dialogs and
// the shapes around them. A key that names no button leaves the dialog
// showing; neither key reaches the field being edited under it nor goes back.
TEST_F(ScreenInputTest, EscapeAndReturnAnswerTheAlertOrSheetInFront) {
  constexpr long kNone = -1;
  struct Case {
    const char* name;
    bool sheet;
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    long escape, enter;  // the button each key taps
    std::optional<std::string> destructive = std::nullopt;
  };
  const Case cases[] = {
      {"the push alert: 关闭, 启动", false, "关闭", {"启动"}, 0, 1},
      {"the version offer: 以后再说, 更新", false, "以后再说", {"更新"}, 0, 1},
      {"清理缓存: its declared cancel 确定 clears, 取消 keeps", false, "确定", {"取消"}, 1, 0},
      {"the scanner's failure alert: 确定 alone", false, "确定", {}, 0, 0},
      {"the scanner's camera alert: 好 alone", false, "好", {}, 0, 0},
      {"a web page's alert: OK alone", false, "OK", {}, 0, 0},
      {"alert: one button, not cancel", false, std::nullopt, {"好"}, kNone, 0},
      {"alert: 是, 否, neither cancel", false, std::nullopt, {"是", "否"}, 1, 0},
      {"alert: two, neither cancel nor a refusal", false, std::nullopt, {"拍照", "相册"}, kNone, kNone},
      {"alert: cancel and two others", false, "取消", {"拍照", "相册"}, 0, kNone},
      {"the avatar sheet: two choices and 取消", true, "取消", {"拍照", "从相册中选取"}, 2, kNone},
      {"the route sheet: two routes and 取消", true, "取消", {"iPhone", "Apple TV"}, 2, kNone},
      {"the photo browser's sheet: 保存图片, 取消", true, "取消", {"保存图片"}, 1, 0},
      {"sheet: a destructive choice and 取消", true, "取消", {}, 1, kNone, "删除"},
      {"sheet: no cancel button", true, std::nullopt, {"拍照", "从相册中选取"}, kNone, kNone},
  };
  auto field = std::make_shared<UITextField>(CGRectMake(0, 0, 320, 30));
  pager->addSubview(field);
  int returns = 0, escapes = 0;
  struct Returns : UITextFieldDelegate {
    explicit Returns(int& count) : count(count) {}
    bool textFieldShouldReturn(const std::shared_ptr<UITextField>&) override { return ++count, true; }
    int& count;
  };
  auto delegate = std::make_shared<Returns>(returns);
  field->setDelegate(delegate);
  input.setEscapeHandler([&] { ++escapes; });
  for (const Case& c : cases) {
    for (const bool escape : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (escape ? ", Escape" : ", Return"));
      ASSERT_TRUE(field->becomeFirstResponder());
      answers->alerts.clear();
      answers->sheets.clear();
      std::shared_ptr<UIAlertView> alert;
      std::shared_ptr<UIActionSheet> sheet;
      if (c.sheet) {
        sheet = std::make_shared<UIActionSheet>(std::string("头像"), answers, c.cancel, c.destructive, c.others);
        sheet->showInView(root->view());
      } else {
        alert = std::make_shared<UIAlertView>(std::string("标题"), std::string("内容"), answers, c.cancel, c.others);
        alert->show();
      }
      const long expected = escape ? c.escape : c.enter;
      EXPECT_EQ(escape ? input.escape() : input.pressReturn(), expected != kNone);
      RunLoop::main().runUntilIdle();
      const auto& answered = c.sheet ? answers->sheets : answers->alerts;
      EXPECT_EQ(answered, expected == kNone ? std::vector<long>{} : std::vector<long>{expected});
      EXPECT_EQ(c.sheet ? sheet->isVisible() : alert->isVisible(), expected == kNone);
      EXPECT_EQ(returns, 0) << "the field under the dialog took Return";
      EXPECT_EQ(escapes, 0) << "Escape went back under the dialog";
      if (sheet) sheet->dismissWithClickedButtonIndex_animated(0, false);
      if (alert) alert->dismissWithClickedButtonIndex_animated(0, false);
    }
  }
  // An alert over an action sheet is in front: it is answered first.
  auto sheet = std::make_shared<UIActionSheet>(std::string("头像"), answers, std::string("取消"), std::nullopt,
                                               std::vector<std::string>{"拍照"});
  sheet->showInView(root->view());
  auto alert = std::make_shared<UIAlertView>(std::string("推送消息"), std::string("新闻"), answers,
                                             std::string("关闭"), std::vector<std::string>{"启动"});
  alert->show();
  answers->alerts.clear();
  answers->sheets.clear();
  EXPECT_TRUE(input.escape());
  EXPECT_EQ(answers->alerts, std::vector<long>{0});
  EXPECT_TRUE(answers->sheets.empty());
  EXPECT_TRUE(input.escape());
  EXPECT_EQ(answers->sheets, std::vector<long>{1});
  // With neither showing the keys are the field's and the escape handler's again.
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(input.pressReturn());
  EXPECT_EQ(returns, 1);
  EXPECT_TRUE(input.escape());
  EXPECT_EQ(escapes, 1);
}

// The wheel drags the nearest scroll view under the pointer that moves along
// its axis: up and down a list, never the pager around a page that fits;
// tilted (dx) the pager, to the right its next page.
TEST_F(ScreenInputTest, TheWheelDragsTheScrollViewUnderThePointerAlongItsAxis) {
  // On the pager's first page: a grid that fits (as a page of a few tiles) over a long list.
  auto grid = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 150));
  grid->setContentSize(CGSizeMake(320, 150));
  grid->setAlwaysBounceVertical(true);
  auto list = std::make_shared<UIScrollView>(CGRectMake(0, 150, 320, 150));
  list->setContentSize(CGSizeMake(320, 1000));
  pager->addSubview(grid);
  pager->addSubview(list);
  RunLoop::main().runUntilIdle();
  struct Case {
    const char* name;
    CGPoint at;
    double dx, dy;  // notches
    double pageBefore;
    bool moved;
    double pageAfter, listAfter;  // the pager's offset x, the list's offset y
  };
  const double notch = ScreenInput::kPointsPerNotch;
  const Case cases[] = {
      {"down over the grid that fits", {160, 75}, 0, -1, 0, false, 0, 0},
      {"up over the grid that fits", {160, 75}, 0, 3, 0, false, 0, 0},
      {"down over the list", {160, 200}, 0, -1, 0, true, 0, notch},
      {"down on the pager's second page, nothing inside", {160, 75}, 0, -2, 320, false, 320, 0},
      {"tilted right over the grid", {160, 75}, 1, 0, 0, true, 320, 0},
      {"tilted right over the list, which goes only up and down", {160, 200}, 1, 0, 0, true, 320, 0},
      {"tilted left", {160, 75}, -1, 0, 320, true, 0, 0},
      {"mostly down, a little right", {160, 200}, 0.3, -1, 0, true, 0, notch},
      {"over the button", {160, 400}, 0, -1, 0, false, 0, 0},
      {"over the button, tilted", {160, 400}, 1, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pager->setContentOffset({c.pageBefore, 0});
    list->setContentOffset(CGPointZero);
    EXPECT_EQ(input.wheel(c.at, c.dx, c.dy), c.moved);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(pager->contentOffset(), CGPointMake(c.pageAfter, 0));
    EXPECT_EQ(list->contentOffset(), CGPointMake(0, c.listAfter));
    EXPECT_EQ(grid->contentOffset(), CGPointZero);
  }
  // While the pointer's button is down the wheel does nothing.
  pager->setContentOffset(CGPointZero);
  input.pointerDown({160, 200});
  EXPECT_FALSE(input.wheel({160, 200}, 0, -1));
  EXPECT_FALSE(input.wheel({160, 200}, 1, 0));
  input.pointerUp({160, 200});
  EXPECT_EQ(pager->contentOffset(), CGPointZero);
  EXPECT_EQ(list->contentOffset(), CGPointZero);
}

TEST_F(ScreenInputTest, KeysGoToTheTextBeingEditedOnly) {
  EXPECT_FALSE(input.typeText("字"));
  EXPECT_FALSE(input.backspace());
  EXPECT_FALSE(input.pressReturn());
  auto text = std::make_shared<UITextView>(CGRectMake(0, 0, 320, 100));
  pager->addSubview(text);
  ASSERT_TRUE(text->becomeFirstResponder());
  EXPECT_TRUE(input.typeText("第一行"));
  EXPECT_TRUE(input.pressReturn());
  EXPECT_TRUE(input.typeText("x"));
  EXPECT_TRUE(input.backspace());
  EXPECT_EQ(text->text(), "第一行\n");
  // While an input method composes, its keys are its own.
  input.setComposedText("di");
  EXPECT_FALSE(input.backspace());
  EXPECT_FALSE(input.pressReturn());
  EXPECT_TRUE(input.typeText("二"));
  EXPECT_TRUE(input.composedText().empty());
  EXPECT_EQ(text->text(), "第一行\n二");
}

// While the keyboard shows, a click on one of its keys presses it (released
// on another key or off the keyboard: nothing), and nothing under it takes
// the click or the wheel, not even a window above the application's.
TEST_F(ScreenInputTest, TheKeyboardTakesThePointerThatLandsOnIt) {
  auto field = std::make_shared<UITextField>(CGRectMake(0, 0, 320, 30));
  pager->addSubview(field);
  auto scroller = std::make_shared<UIScrollView>(CGRectMake(0, 400, 320, 168));
  scroller->setContentSize(CGSizeMake(320, 1000));
  root->view()->addSubview(scroller);
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(UIKeyboard::isVisible());
  auto centre = [](const std::string& label) {
    for (const auto& key : UIKeyboard::keys())
      if (key.label == label) return CGPointMake(CGRectGetMidX(key.frame), CGRectGetMidY(key.frame));
    return CGPointMake(-1, -1);
  };
  click(centre("o"));
  click(centre("k"));
  click(centre("z"), centre("x"));  // slid to another key
  click(centre("z"), {160, 200});    // slid off the keyboard
  EXPECT_EQ(field->text(), "ok");
  click(centre("⌫"));
  EXPECT_EQ(field->text(), "o");
  click({275, 505});  // the floating window's button, under the keyboard's ⌫
  EXPECT_EQ(answers->floats, 0);
  EXPECT_EQ(answers->presses, 0);
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(field->text(), "");
  click(centre("o"));
  EXPECT_FALSE(input.wheel({160, 500}, 0, -1));
  EXPECT_EQ(scroller->contentOffset(), CGPointZero);
  // The person's own keyboard types as before.
  EXPECT_TRUE(input.typeText("字"));
  EXPECT_EQ(field->text(), "o字");

  ASSERT_TRUE(field->resignFirstResponder());
  click({275, 505});
  EXPECT_EQ(answers->floats, 1);
  EXPECT_TRUE(input.wheel({160, 500}, 0, -1));
}

// A double click on a navigation bar's back button goes back one screen: the
// second click lands while the screen moves out, when touches are dropped.
TEST_F(ScreenInputTest, ADoubleClickOnTheBackButtonGoesBackOneScreen) {
  auto nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
  for (int i = 0; i < 2; ++i) nav->pushViewController_animated(std::make_shared<UIViewController>(), false);
  auto front = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  front->setRootViewController(nav);
  front->makeKeyAndVisible();
  RunLoop::main().runUntilIdle();
  auto back = nav->navigationBar()->backButton();
  ASSERT_TRUE(back);
  const CGRect frame = back->convertRect_toView(back->bounds(), nullptr);
  const CGPoint at{CGRectGetMidX(frame), CGRectGetMidY(frame)};
  click(at);
  RunLoop::main().advance(0.15);
  click(at);
  RunLoop::main().advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  // Once the screen is in, a click goes back again.
  click(at);
  RunLoop::main().advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
