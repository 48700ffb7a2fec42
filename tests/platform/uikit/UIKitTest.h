#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

// Base of the UI platform's tests: a fresh run loop on the virtual clock, a
// fresh sandbox and a fresh UI platform (no windows, alerts or first
// responder), and a driver.
class UIKitTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UIApplication::resetForTesting();
  }
  void TearDown() override {
    UIApplication::resetForTesting();
    OrbentaTest::TearDown();
  }

  // A key, visible window of the screen's size with the root controller.
  std::shared_ptr<UIWindow> showWindow(std::shared_ptr<UIViewController> root = nullptr) {
    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    if (root) window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
  }

  UITestDriver driver;
};

// A controller that writes its lifecycle calls into a shared log as
// "name:call".
class RecordingController : public UIViewController {
 public:
  RecordingController(std::string name, std::shared_ptr<std::vector<std::string>> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  void viewDidLoad() override { add("viewDidLoad"); }
  void viewWillAppear(bool) override { add("willAppear"); }
  void viewDidAppear(bool) override { add("didAppear"); }
  void viewWillDisappear(bool) override { add("willDisappear"); }
  void viewDidDisappear(bool) override { add("didDisappear"); }
  void willMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override {
    add(parent ? "willMove" : "willMove:nil");
  }
  void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override {
    add(parent ? "didMove" : "didMove:nil");
  }
  bool shouldAutomaticallyForwardAppearanceMethods() const override { return forwards; }

  bool forwards = true;

 private:
  void add(const std::string& call) { log_->push_back(name_ + ":" + call); }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};
