// Tab and Shift+Tab move editing between the text fields and text views of
// the screen in front, as a hardware keyboard does on the phone.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/UserInfoEditDelegate.h"
#include "account/VQBLViewController.h"
#include "account/VQLoginViewController.h"
#include "account/VQUserChangePwdViewController.h"
#include "account/VQUserInfoEditViewController.h"
#include "display/ScreenInput.h"
#include "driver/UITestDriver.h"
#include "framework/RUVKTextView.h"
#include "kits/KeyboardManager.h"
#include "support/OrbentaTest.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIWindow.h"

namespace {

// What names an input in the checks: a field's placeholder, a text view's
// placeholder (RUVKTextView), else its text.
std::string inputName(const std::shared_ptr<UIView>& view) {
  if (auto field = std::dynamic_pointer_cast<UITextField>(view)) return field->placeholder().value_or(field->text());
  if (auto text = std::dynamic_pointer_cast<RUVKTextView>(view)) return text->placeholder();
  if (auto text = std::dynamic_pointer_cast<UITextView>(view)) return text->text();
  return "?";
}

std::vector<std::string> names(const std::vector<std::shared_ptr<UIView>>& views) {
  std::vector<std::string> list;
  for (const auto& view : views) list.push_back(inputName(view));
  return list;
}

// A key window whose root navigation controller holds a plain root screen,
// so that screens are pushed or presented as the application does.
class ScreenInputTabTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    UIScreen::mainScreen()->setSize(CGSizeMake(320, 568));
    KeyboardManager::sharedManager();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    rootScreen = std::make_shared<UIViewController>();
    nav = std::make_shared<UINavigationController>(rootScreen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    settle();
  }
  void TearDown() override {
    if (window) window->setHidden(true);
    nav.reset();
    rootScreen.reset();
    window.reset();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }
  // Lets transitions and animations end.
  void settle() {
    driver.runUntilIdle();
    driver.advance(1);
    driver.runUntilIdle();
  }
  std::string edited() const {
    auto view = ScreenInput::editedView();
    return view ? inputName(view) : "(none)";
  }
  bool tab(bool backwards = false) {
    const bool moved = input.tab(backwards);
    settle();
    return moved;
  }

  ScreenInput input;
  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> rootScreen;
  std::shared_ptr<UINavigationController> nav;
};

class NoEdits : public UserInfoEditDelegate {
 public:
  void updateUserInfo_value(long, const std::string&) override {}
};

// The forms of the account and the news tip: Tab visits their inputs top to
// bottom and goes round from the last to the first; Shift+Tab goes the other
// way. With none edited, Tab begins the first, Shift+Tab the last.
TEST_F(ScreenInputTabTest, TabGoesRoundTheInputsOfEachForm) {
  auto editorDelegate = std::make_shared<NoEdits>();
  struct Case {
    const char* name;
    std::function<void()> open;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"log-in",
       [&] { nav->pushViewController_animated(std::make_shared<VQLoginViewController>(), false); },
       {"用户名", "密码"}},
      {"registration, presented over the log-in form",
       [&] {
         auto login = std::make_shared<VQLoginViewController>();
         nav->pushViewController_animated(login, false);
         settle();
         login->signin(nullptr);
       },
       {"昵称", "用户名", "邮箱", "密码", "确认密码"}},
      {"password change: its first row's field is disabled",
       [&] { nav->pushViewController_animated(std::make_shared<VQUserChangePwdViewController>(), false); },
       {"请输入旧密码", "请输入新密码", "请再次输入新密码"}},
      {"a profile editor, presented in its own navigation controller",
       [&] {
         auto editor = std::make_shared<VQUserInfoEditViewController>();
         editor->setUid(std::string("8"));
         editor->setType(UserInfoEditFieldReferee);
         editor->setValue(std::string(""));
         editor->setDelegate(std::static_pointer_cast<UserInfoEditDelegate>(editorDelegate));
         rootScreen->presentViewController_animated_completion(std::make_shared<UINavigationController>(editor),
                                                               false, nullptr);
       },
       {"请输入推荐人姓名或者手机号码"}},
      {"the news tip",
       [&] {
         auto tip = std::make_shared<VQBLViewController>();
         tip->setBlLMID(std::string("12"));
         nav->pushViewController_animated(tip, false);
       },
       {"请输入爆料内容."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    settle();
    ASSERT_EQ(names(ScreenInput::tabOrder()), c.order);
    const auto& order = c.order;
    const std::size_t n = order.size();
    // The profile editor begins editing its field as it shows.
    if (auto shown = ScreenInput::editedView()) {
      ASSERT_TRUE(shown->resignFirstResponder());
    }

    EXPECT_TRUE(tab(true)) << "Shift+Tab with none edited";
    EXPECT_EQ(edited(), order.back());
    EXPECT_EQ(tab(), n > 1) << "Tab from the last";
    EXPECT_EQ(edited(), n > 1 ? order.front() : order.back());
    for (std::size_t i = 1; i < n; ++i) {
      EXPECT_TRUE(tab());
      EXPECT_EQ(edited(), order[i]);
    }
    EXPECT_EQ(tab(true), n > 1) << "Shift+Tab from the last";
    if (n > 1) {
      EXPECT_EQ(edited(), order[n - 2]);
    }
    EXPECT_TRUE(UIKeyboard::isVisible());
    // Typing goes to the one edited now, and nothing typed a tab character.
    EXPECT_TRUE(input.typeText("x"));
    EXPECT_EQ(ScreenInput::editedInput()->text().find('\t'), std::string::npos);

    // With none edited again, Tab begins the first.
    ASSERT_TRUE(ScreenInput::editedView()->resignFirstResponder());
    EXPECT_TRUE(tab());
    EXPECT_EQ(edited(), order.front());
    ScreenInput::editedView()->resignFirstResponder();

    // The next case starts on the root screen.
    nav->dismissViewControllerAnimated_completion(false, nullptr);
    nav->popToRootViewControllerAnimated(false);
    settle();
  }
}

// A plain screen with inputs a person can and cannot reach, and delegates
// that note what they are told.
class ScreenInputTabReachTest : public ScreenInputTabTest {
 protected:
  class Delegate : public UITextFieldDelegate, public UITextViewDelegate {
   public:
    explicit Delegate(std::vector<std::string>& log) : log(log) {}
    bool textFieldShouldBeginEditing(const std::shared_ptr<UITextField>& field) override {
      log.push_back("should begin " + inputName(field));
      return inputName(field) != refusesToBegin;
    }
    void textFieldDidBeginEditing(const std::shared_ptr<UITextField>& field) override {
      log.push_back("did begin " + inputName(field));
    }
    bool textFieldShouldEndEditing(const std::shared_ptr<UITextField>& field) override {
      log.push_back("should end " + inputName(field));
      return inputName(field) != refusesToEnd;
    }
    void textFieldDidEndEditing(const std::shared_ptr<UITextField>& field) override {
      log.push_back("did end " + inputName(field));
    }
    void textViewDidBeginEditing(const std::shared_ptr<UITextView>& view) override {
      log.push_back("did begin " + inputName(view));
    }
    void textViewDidEndEditing(const std::shared_ptr<UITextView>& view) override {
      log.push_back("did end " + inputName(view));
    }
    std::vector<std::string>& log;
    std::string refusesToBegin, refusesToEnd;
  };

  void SetUp() override {
    ScreenInputTabTest::SetUp();
    screen = std::make_shared<UIViewController>();
    nav->pushViewController_animated(screen, false);
    settle();
    auto view = screen->view();
    auto add = [&](const CGRect& frame, const std::string& placeholder,
                   const std::shared_ptr<UIView>& in = nullptr) {
      auto field = std::make_shared<UITextField>(frame);
      field->setPlaceholder(placeholder);
      field->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(delegate));
      (in ? in : view)->addSubview(field);
      return field;
    };
    // Side by side: the right one added first.
    add(CGRectMake(170, 10, 140, 30), "右");
    add(CGRectMake(10, 10, 140, 30), "左");
    add(CGRectMake(10, 50, 300, 30), "隐藏")->setHidden(true);
    add(CGRectMake(10, 90, 300, 30), "停用")->setEnabled(false);
    auto untouchable = add(CGRectMake(10, 130, 300, 30), "不接触摸");
    untouchable->setUserInteractionEnabled(false);
    auto box = std::make_shared<UIView>(CGRectMake(0, 170, 320, 40));
    view->addSubview(box);
    add(CGRectMake(10, 5, 300, 30), "盒中", box);
    auto hiddenBox = std::make_shared<UIView>(CGRectMake(0, 210, 320, 40));
    hiddenBox->setHidden(true);
    view->addSubview(hiddenBox);
    add(CGRectMake(10, 5, 300, 30), "隐藏的盒中", hiddenBox);
    auto readOnly = std::make_shared<UITextView>(CGRectMake(10, 250, 300, 60));
    readOnly->setText("只读");
    readOnly->setEditable(false);
    view->addSubview(readOnly);
    note = std::make_shared<UITextView>(CGRectMake(10, 320, 300, 60));
    note->setText("多行");
    note->setDelegate(std::static_pointer_cast<UITextViewDelegate>(delegate));
    view->addSubview(note);
    // Low on the screen: under where the keyboard shows.
    add(CGRectMake(10, 450, 300, 30), "底部");
    settle();
  }

  std::vector<std::string> log;
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>(log);
  std::shared_ptr<UIViewController> screen;
  std::shared_ptr<UITextView> note;
};

TEST_F(ScreenInputTabReachTest, OnlyInputsAPersonCanReachAreInTheOrder) {
  EXPECT_EQ(names(ScreenInput::tabOrder()), (std::vector<std::string>{"左", "右", "盒中", "多行", "底部"}));
  // A screen pushed over it takes the order; gone again, the order is back.
  auto over = std::make_shared<UIViewController>();
  auto field = std::make_shared<UITextField>(CGRectMake(10, 10, 300, 30));
  field->setPlaceholder("上面");
  over->view()->addSubview(field);
  nav->pushViewController_animated(over, false);
  settle();
  EXPECT_EQ(names(ScreenInput::tabOrder()), std::vector<std::string>{"上面"});
  nav->popViewControllerAnimated(false);
  settle();
  // A screen presented over it, likewise, and its fields only.
  auto presented = std::make_shared<UIViewController>();
  presented->view()->addSubview(field);
  nav->presentViewController_animated_completion(presented, false, nullptr);
  settle();
  EXPECT_EQ(names(ScreenInput::tabOrder()), std::vector<std::string>{"上面"});
  nav->dismissViewControllerAnimated_completion(false, nullptr);
  settle();
  EXPECT_EQ(ScreenInput::tabOrder().size(), 5u);
}

// Moving on goes through the path a tap takes: the new one is asked, the old
// one asked to end and told, then the new one told; the keyboard manager
// keeps it above the keyboard. One that refuses to begin is passed over; one
// that refuses to end keeps editing.
TEST_F(ScreenInputTabReachTest, EditingMovesAsATapMovesIt) {
  ASSERT_TRUE(tab());
  EXPECT_EQ(edited(), "左");
  log.clear();
  ASSERT_TRUE(tab());
  EXPECT_EQ(edited(), "右");
  EXPECT_EQ(log, (std::vector<std::string>{"should begin 右", "should end 左", "did end 左", "did begin 右"}));

  delegate->refusesToBegin = "盒中";
  log.clear();
  ASSERT_TRUE(tab());
  EXPECT_EQ(edited(), "多行") << "the one refusing is passed over";
  EXPECT_EQ(log.front(), "should begin 盒中");
  EXPECT_EQ(log.back(), "did begin 多行");
  EXPECT_TRUE(input.pressReturn());
  EXPECT_EQ(note->text(), "多行\n") << "Return in a text view still starts a new line";

  ASSERT_TRUE(tab());
  EXPECT_EQ(edited(), "底部");
  auto bottom = ScreenInput::editedView();
  const CGRect shown = bottom->convertRect_toView(bottom->bounds(), nullptr);
  EXPECT_LE(CGRectGetMaxY(shown) + KeyboardManager::kKeyboardDistance, UIKeyboard::frame().origin.y + 0.5)
      << "the keyboard manager lifts the field above the keyboard";

  delegate->refusesToEnd = "底部";
  EXPECT_FALSE(tab());
  EXPECT_FALSE(tab(true));
  EXPECT_EQ(edited(), "底部");
  delegate->refusesToEnd.clear();
  EXPECT_TRUE(tab());
  EXPECT_EQ(edited(), "左") << "round from the last to the first";
}

// While an alert shows or an input method composes, Tab moves nothing.
TEST_F(ScreenInputTabReachTest, TabWaitsForAnAlertAndAnInputMethod) {
  ASSERT_TRUE(tab());
  auto alert = std::make_shared<UIAlertView>(std::string("标题"), std::string("内容"), std::weak_ptr<UIAlertViewDelegate>(),
                                             std::string("确定"),
                                             std::vector<std::string>{});
  alert->show();
  EXPECT_TRUE(ScreenInput::tabOrder().empty());
  EXPECT_FALSE(tab());
  EXPECT_FALSE(tab(true));
  EXPECT_EQ(edited(), "左");
  alert->dismissWithClickedButtonIndex_animated(0, false);
  settle();
  input.setComposedText("zi");
  EXPECT_FALSE(tab());
  EXPECT_EQ(edited(), "左");
  input.setComposedText("");
  EXPECT_TRUE(tab());
  EXPECT_EQ(edited(), "右");
}

}  // namespace
