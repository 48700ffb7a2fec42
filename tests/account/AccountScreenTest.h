#pragma once

// Fixture of the account screens' tests: a loopback portal as the server
// root, a fresh sandbox with nobody logged in, and a key window whose root
// navigation controller holds a plain root screen, so the screens under test
// are pushed or presented as the application does.

#include <memory>
#include <string>
#include <vector>

#include "foundation/NSLog.h"
#include "kits/ProgressHUD.h"
#include "portal/FCUser.h"
#include "support/PortalTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

class AccountScreenTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    UITestDriver::resetAll();
    FCUser::clearCurrentUser();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    rootScreen = std::make_shared<UIViewController>();
    nav = std::make_shared<UINavigationController>(rootScreen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.runUntilIdle();
  }
  void TearDown() override {
    Log::endCapture();
    FCUser::clearCurrentUser();
    if (window) window->setHidden(true);
    nav.reset();
    rootScreen.reset();
    window.reset();
    UITestDriver::resetAll();
    PortalTest::TearDown();
  }

  // Pushes a screen without animation and lets it appear.
  void push(const std::shared_ptr<UIViewController>& screen) {
    nav->pushViewController_animated(screen, false);
    driver.runUntilIdle();
  }
  // Lets animated transitions (pushes, pops, modal slides) finish.
  void finishTransitions() {
    driver.runUntilIdle();
    driver.advance(1);
    driver.runUntilIdle();
  }
  // Types into a field through the driver (a tap, then the characters).
  void type(const std::shared_ptr<UITextField>& field, const std::string& text) {
    ASSERT_TRUE(field);
    ASSERT_TRUE(driver.typeText(field, text)) << "field " << field->placeholder().value_or("");
  }
  // The showing button with that title (not a bar title or a label that
  // reads the same), or nullptr.
  std::shared_ptr<UIButton> buttonTitled(const std::string& title) const {
    for (const auto& button : driver.findViewsOfClass<UIButton>()) {
      if (button->currentTitle() == title && driver.checkTappable(button)) return button;
    }
    return nullptr;
  }
  // Taps the button with that title, else the frontmost view showing the text.
  UITouchResult tapButton(const std::string& title) {
    if (auto button = buttonTitled(title)) return driver.tap(button);
    return driver.tapText(title);
  }
  // The texts of the overlays that show, message then detail, skipping empty ones.
  static std::vector<std::string> shownToasts() {
    std::vector<std::string> texts;
    for (const auto& hud : ProgressHUD::visibleHUDs()) {
      if (!hud->labelText().empty()) texts.push_back(hud->labelText());
      if (!hud->detailsLabelText().empty()) texts.push_back(hud->detailsLabelText());
    }
    return texts;
  }
  // Waits until a toast with the text shows.
  bool waitForToast(const std::string& text) {
    return waitFor([&] {
      for (const auto& t : shownToasts()) {
        if (t == text) return true;
      }
      return false;
    });
  }
  // Lets the toasts of a step hide (they last 2 s on the clock).
  void clearToasts() {
    driver.advance(3);
    driver.runUntilIdle();
  }
  // A stored logged-in user.
  static std::shared_ptr<FCUser> storeUser(const char* uid, const char* name, const char* nickname, const char* pwd) {
    auto user = std::make_shared<FCUser>();
    user->mid = uid;
    user->name = name;
    user->nickname = nickname;
    user->pwd = pwd;
    EXPECT_TRUE(FCUser::saveCurrentUser(user));
    return user;
  }
  // The captured log lines that contain the text.
  static std::vector<std::string> logLinesContaining(const std::string& text) {
    std::vector<std::string> lines;
    for (const auto& line : Log::captured()) {
      if (line.find(text) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> rootScreen;
  std::shared_ptr<UINavigationController> nav;
};
