#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/UITestDriver.h"
#include "foundation/NSUserDefaults.h"
#include "framework/CustomBarItem.h"
#include "kits/ValuePopupSlider.h"
#include "news/GWebViewController.h"
#include "program/TerminalConsole.h"
#include "support/OrbentaTest.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

class Answers : public UIAlertViewDelegate, public UIActionSheetDelegate {
 public:
  void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>&, long index) override {
    clicked.push_back(index);
  }
  void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>&, long index) override {
    clicked.push_back(index);
  }
  std::vector<long> clicked;
};

// A pushed screen whose navigation bar shows a back button, under the dialog.
class TerminalConsoleBackTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    UIScreen::mainScreen()->setSize(CGSizeMake(320, 568));
    nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    nav->pushViewController_animated(std::make_shared<UIViewController>(), false);
    loop().runUntilIdle();
  }
  void TearDown() override {
    UIAlertView::resetForTesting();
    UIActionSheet::resetForTesting();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }
  std::istringstream in;
  std::ostringstream out;
  TerminalConsole console{in, out};
  std::shared_ptr<UINavigationController> nav;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

// `back` answers an alert or action sheet by the button that declines, as
// Escape does: its 取消 or 关闭 even where another button is declared its
// cancel one (清理缓存's 确定), else its cancel button; one without such a
// button stays, and the screen under it stays.
TEST_F(TerminalConsoleBackTest, BackDeclinesTheDialogInFront) {
  constexpr long kNone = -1;
  struct Case {
    const char* name;
    bool sheet;
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    long clicked;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"the push alert", false, "关闭", {"启动"}, 0, ""},
      {"the scanner's failure alert", false, "确定", {}, 0, ""},
      {"清理缓存, whose declared cancel 确定 clears", false, "确定", {"取消"}, 1, ""},
      {"the version offer", false, "以后再说", {"更新"}, 0, ""},
      {"the avatar sheet", true, "取消", {"拍照", "从相册中选取"}, 2, ""},
      {"a sheet without cancel", true, std::nullopt, {"拍照", "从相册中选取"}, kNone,
       "refused: not interactive: the action sheet has no button that declines: answer one of its buttons (0 拍照, "
       "1 从相册中选取)\n"},
      {"an alert without cancel", false, std::nullopt, {"好"}, kNone,
       "refused: not interactive: the alert has no button that declines: answer one of its buttons (0 好)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers->clicked.clear();
    std::shared_ptr<UIAlertView> alert;
    std::shared_ptr<UIActionSheet> sheet;
    if (c.sheet) {
      sheet = std::make_shared<UIActionSheet>(std::nullopt, answers, c.cancel, std::nullopt, c.others);
      sheet->showInView(window);
    } else {
      alert = std::make_shared<UIAlertView>(std::string("标题"), std::nullopt, answers, c.cancel, c.others);
      alert->show();
    }
    EXPECT_EQ(console.execute("back"), c.said);
    loop().runUntilIdle();
    EXPECT_EQ(answers->clicked, c.clicked == kNone ? std::vector<long>{} : std::vector<long>{c.clicked});
    EXPECT_EQ(c.sheet ? sheet->isVisible() : alert->isVisible(), c.clicked == kNone);
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "went back under the dialog";
    UIAlertView::resetForTesting();
    UIActionSheet::resetForTesting();
  }
  // With no dialog, `back` goes back.
  EXPECT_EQ(console.execute("back"), "");
  loop().runUntilIdle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// With the article's font panel showing, `back` closes the panel as a touch
// on the page does, storing the size chosen, and keeps the article; the next
// `back` leaves the article. The panel closed, `back` goes back at once.
TEST_F(TerminalConsoleBackTest, BackClosesTheArticlesFontPanelBeforeTheArticle) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  defaults.removeObjectForKey(GWebViewController::kShowFontSizeKey);
  for (const bool opened : {true, false}) {
    SCOPED_TRACE(opened ? "the panel shows" : "the panel hidden");
    auto page = std::make_shared<GWebViewController>();
    page->setHtml(std::string("<div id='contentShow'>台风预警</div>"));
    nav->pushViewController_animated(page, false);
    loop().runUntilIdle();
    UITestDriver driver;
    if (opened) {
      ASSERT_TRUE(driver.tap(page->fontBtn()));
      driver.advance(0.31);
      ASSERT_EQ(page->clickTimes(), 1);
      ASSERT_TRUE(driver.isShowing(page->fontSetting()));
      page->slider()->userSlideToValue(1.5);
      EXPECT_EQ(console.execute("back"), "");
      driver.advance(0.31);
      EXPECT_EQ(page->clickTimes(), 0);
      EXPECT_FALSE(driver.isShowing(page->fontSetting())) << "the panel went below the screen";
      EXPECT_EQ(nav->topViewController(), page) << "the article stays";
      EXPECT_EQ(defaults.floatForKey(GWebViewController::kShowFontSizeKey), 1.5f);
    }
    EXPECT_EQ(console.execute("back"), "");
    loop().runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the article left";
  }
}

}  // namespace
