// What shows in front of the application's screens, and how "back" (and
// Escape in the window) leaves it.
#include "program/InFront.h"

#include <vector>

#include "broadcast/DRQButton.h"
#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControls.h"
#include "driver/UITestDriver.h"
#include "foundation/RunLoop.h"
#include "foundation/TypeName.h"
#include "framework/PanelInFront.h"
#include "framework/PopupBackgroundView.h"
#include "framework/UIViewController+PopupViewController.h"
#include "kits/PhotoBrowser.h"
#include "kits/ShareService.h"
#include "program/TerminalConsole.h"
#include "shell/AppDelegate.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UITextInput.h"
#include "uikit/UIWindow.h"

namespace {

// Answers in the terminal's words.
constexpr auto refusedText = &TerminalConsole::refusedText;

// How often a full-screen video waiting for its controls is looked at again.
constexpr double kFullScreenPoll = 0.05;

// Leaves the full-screen video by its 完成, bringing its controls back first
// when they are hidden or fading out; polls until then (nothing once the
// deadline passes or the video has left full screen).
void leaveFullScreen(const std::weak_ptr<DRQMoviePlayerControls>& video, double deadline) {
  UITestDriver driver;
  auto controls = video.lock();
  auto player = controls ? controls->moviePlayer() : nullptr;
  auto done = controls ? controls->fullscreenButton() : nullptr;
  if (!player || !player->isFullscreen() || !done) return;
  // Hidden controls come back with a tap on the video, as for a person. While they fade out a
  // tap would hide them again: the video is tapped once they have gone.
  if (!driver.checkTappable(done) && !controls->isShowing()) driver.tap(controls);
  if (driver.checkTappable(done)) {
    driver.tap(done);
    return;
  }
  if (RunLoop::main().now() >= deadline) return;
  RunLoop::main().dispatchAfter(kFullScreenPoll, [video, deadline] { leaveFullScreen(video, deadline); });
}

// Closes the panel a showing screen shows over itself (PanelInFront), looking
// from the controller in front of a window through its children, the last
// added first; answers whether one was closed.
bool closeScreenPanel(const std::shared_ptr<UIViewController>& controller, const UITestDriver& driver) {
  if (!controller) return false;
  const auto& children = controller->childViewControllers();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (closeScreenPanel(*it, driver)) return true;
  }
  auto* host = dynamic_cast<PanelInFront*>(controller.get());
  return host && controller->isViewLoaded() && driver.isShowing(controller->view()) && host->closePanelInFront();
}

}  // namespace

namespace InFront {

std::shared_ptr<UIViewController> presentedController() {
  auto app = AppDelegate::sharedDelegate();
  std::shared_ptr<UIViewController> top = app && app->window() ? app->window()->rootViewController() : nullptr;
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

std::shared_ptr<PhotoBrowser> photoBrowser() {
  auto windows = UITestDriver().visibleWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    auto controller = (*it)->rootViewController();
    while (controller && controller->presentedViewController()) controller = controller->presentedViewController();
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller)) controller = nav->topViewController();
    if (auto browser = std::dynamic_pointer_cast<PhotoBrowser>(controller)) return browser;
    if (controller) return nullptr;
  }
  return nullptr;
}

std::string back(double fullScreenDeadline) {
  UITestDriver driver;
  // An alert or action sheet, in front of everything: the button that declines.
  if (driver.isDialogShowing()) return refusedText(driver.cancelDialog());
  // A full-screen video: its 完成 button, which shows with its controls.
  for (auto& controls : driver.findViewsOfClass<DRQMoviePlayerControls>()) {
    auto player = controls->moviePlayer();
    if (!player || !player->isFullscreen()) continue;
    auto done = controls->fullscreenButton();
    if (!done) return "refused: a full-screen video shows without its 完成 button\n";
    if (driver.checkTappable(done)) return refusedText(driver.tap(done));
    leaveFullScreen(controls, fullScreenDeadline);
    return "";
  }
  // The share sheet: its 取消 row.
  if (auto sheet = ShareService::shared()->visibleSheet()) {
    if (auto view = sheet->view.lock()) {
      for (auto& button : driver.findViewsOfClass<UIButton>()) {
        if (button->currentTitle() != std::string("取消") || !button->isDescendantOfView(view)) continue;
        return refusedText(driver.tap(button));
      }
    }
    return "refused: the share sheet shows: share dismiss closes it\n";
  }
  // A popup: a finger on its shade beside the popup, where a tap closes it.
  auto popups = driver.findViews(
      [](const UIView& view) { return view.tag() == UIViewController_PopupViewController::kPopupViewTag; });
  if (!popups.empty()) {
    auto popup = popups.front();
    auto overlay = popup->superview();
    std::shared_ptr<UIView> shade;
    for (auto& child : overlay ? overlay->subviews() : std::vector<std::shared_ptr<UIView>>{}) {
      if (std::dynamic_pointer_cast<PopupBackgroundView>(child)) shade = child;
    }
    if (shade && driver.isShowing(shade)) {
      const CGRect card = driver.visibleFrame(popup);
      const CGRect area = driver.visibleFrame(shade);
      const CGPoint beside[] = {
          {CGRectGetMidX(card), (CGRectGetMinY(area) + CGRectGetMinY(card)) / 2},
          {CGRectGetMidX(card), (CGRectGetMaxY(card) + CGRectGetMaxY(area)) / 2},
          {(CGRectGetMinX(area) + CGRectGetMinX(card)) / 2, CGRectGetMidY(card)},
          {(CGRectGetMaxX(card) + CGRectGetMaxX(area)) / 2, CGRectGetMidY(card)},
      };
      auto window = shade->window();
      for (const CGPoint& point : beside) {
        if (!window || CGRectContainsPoint(card, point) || !CGRectContainsPoint(area, point)) continue;
        const CGPoint inWindow{point.x, point.y};
        if (window->hitTest_withEvent(inWindow, nullptr) != shade) continue;
        const CGPoint onScreen{point.x + window->frame().origin.x, point.y + window->frame().origin.y};
        return refusedText(driver.tapAtScreenPoint(onScreen));
      }
    }
    return "refused: a popup shows and nothing of its shade can be touched: its close button closes it\n";
  }
  // The photo browser: its 完成 when it was presented, else the back button;
  // with its bars hidden (a tap on the picture hides them) it closes as 完成 closes it.
  if (auto browser = photoBrowser()) {
    auto nav = browser->navigationController();
    auto bar = nav && browser->navigationItem()->rightBarButtonItem() ? nav->navigationBar() : nullptr;
    for (auto& button : bar ? driver.findViewsOfClass<UIButton>() : std::vector<std::shared_ptr<UIButton>>{}) {
      if (button->currentTitle() != std::string("完成") || !button->isDescendantOfView(bar)) continue;
      if (driver.checkTappable(button)) return refusedText(driver.tap(button));
    }
    if (driver.goBack()) return "";
    browser->done();
    return "";
  }
  // A panel a screen shows over itself (the article's font panel): closed as
  // a touch beside it closes it, the screen staying.
  auto windows = driver.visibleWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    auto controller = (*it)->rootViewController();
    while (controller && controller->presentedViewController()) controller = controller->presentedViewController();
    if (closeScreenPanel(controller, driver)) return "";
  }
  const auto result = driver.goBack();
  if (result) return "";
  // A screen whose way back is its 取消: the frontmost bar's left button.
  for (auto& bar : driver.findViewsOfClass<UINavigationBar>()) {
    for (auto& item : bar->leftItemViews()) {
      auto button = std::dynamic_pointer_cast<UIButton>(item);
      if (button && button->currentTitle() == std::string("取消") && driver.isShowing(button)) {
        return refusedText(driver.tap(button));
      }
    }
  }
  // A screen shown over the others (a modal screen) without a back button.
  auto modal = presentedController();
  if (modal && modal->presentingViewController()) {
    // A bare form's own 取消, brought above the keyboard when it is under it.
    for (auto& button : driver.findViewsOfClass<UIButton>()) {
      if (button->currentTitle() != std::string("取消") || !button->isDescendantOfView(modal->view())) continue;
      if (!driver.checkTappable(button)) driver.scrollToShow(button);
      if (driver.checkTappable(button)) return refusedText(driver.tap(button));
    }
    std::string buttons;
    for (auto& button : driver.findViewsOfClass<UIButton>()) {
      const auto title = button->currentTitle();
      if (!title || title->empty() || !button->isDescendantOfView(modal->view()) || !driver.checkTappable(button)) {
        continue;
      }
      buttons += (buttons.empty() ? "" : ", ") + *title;
    }
    auto shown = modal;
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(modal); nav && nav->topViewController()) {
      shown = nav->topViewController();
    }
    return "refused: " + TypeName::ofObject(*shown) + " shows over the screen without a back button" +
           (buttons.empty() ? std::string() : ": tap one of its buttons (" + buttons + ")") + "\n";
  }
  // A field being edited whose keyboard has lifted the screen, its back button with it, out of
  // sight (the comment screen's keyboard manager does): the field gives up the keyboard, as a
  // tap beside it does, and the screen comes down with its way back.
  auto responder = UIResponder::currentFirstResponder();
  if (std::dynamic_pointer_cast<UITextInput>(responder) && responder->resignFirstResponder()) {
    return "";
  }
  return refusedText(result);
}

}  // namespace InFront
