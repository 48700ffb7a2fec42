/*
 * Implements the application singleton. Its state moves from inactive to active through launch,
 * and through the guarded resign, background, foreground and active steps; each step tells the
 * delegate first and then posts the matching notification. Windows are held weakly, registered
 * when they become key, and listed by level. resetForTesting clears all of this and advances an
 * epoch, so an InteractionPause begun before a reset cannot lower the ignore count that was set
 * afterwards.
 */
#include "uikit/UIApplication.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"
#include "graphics/CGGeometry.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplicationDelegate.h"
#include "uikit/UIDevice.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBarItem.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

// Only the types are kept.
std::shared_ptr<UIUserNotificationSettings> UIUserNotificationSettings::settingsForTypes_categories(unsigned types) {
  return std::make_shared<UIUserNotificationSettings>(types);
}

UIApplication::UIApplication() = default;

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
  // The function-local static is made once, on the first call, and lives for the whole process.
  // make_shared gives it the owning pointer that selfPtr needs.
  static const auto application = std::make_shared<UIApplication>();
  return application;
}

std::shared_ptr<UIApplication> UIApplication::selfPtr() {
  // This works only for an application owned by a shared_ptr, as the one from sharedApplication
  // is.
  return std::static_pointer_cast<UIApplication>(shared_from_this());
}

void UIApplication::post(const char* name) {
  NSNotificationCenter::defaultCenter().postNotificationName(name, selfPtr());
}

// ---------------------------------------------------------------- windows

std::shared_ptr<UIWindow> UIApplication::keyWindow() const { return keyWindow_.lock(); }

// Dead entries are left out of the answer but stay in windows_. The stable sort keeps registration
// order among equal levels. For example, A, B and C registered at levels 1, 0 and 0 come back as
// B, C, A.
std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
  std::vector<std::shared_ptr<UIWindow>> list;
  for (const auto& weak : windows_) {
    if (auto w = weak.lock()) list.push_back(w);
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  return list;
}

// The delegate's window wins even when it was never registered. Otherwise the first window of the
// lowest level is returned.
std::shared_ptr<UIWindow> UIApplication::delegateWindowOrFirst() const {
  if (delegate_) {
    if (const auto& window = delegate_->window()) return window;
  }
  auto list = windows();
  return list.empty() ? nullptr : list.front();
}

std::shared_ptr<UIWindow> UIApplication::windowTakingTouchAtScreenPoint(const CGPoint& screenPoint,
                                                                        CGPoint* windowPoint) const {
  // The keyboard is checked first, so a touch on it never reaches a window behind it.
  if (UIKeyboard::coversPoint(screenPoint)) return nullptr;
  auto list = windows();  // back to front
  // The list is walked in reverse: the highest level first, and the latest registered first within
  // a level.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const auto& window = *it;
    // An alpha below 0.01 counts as invisible.
    if (!window || window->isHidden() || window->alpha() < 0.01) continue;
    // Layout runs before the hit test so that frames are current.
    window->layoutIfNeeded();
    // The point is only translated by the window's origin. For example, screen (100, 300) in a
    // window at (0, 20) becomes (100, 280).
    const CGPoint local{screenPoint.x - window->frame().origin.x, screenPoint.y - window->frame().origin.y};
    if (!window->hitTest_withEvent(local, nullptr)) continue;
    if (windowPoint) *windowPoint = local;
    return window;
  }
  return nullptr;
}

void UIApplication::endIgnoringInteractionEvents() {
  if (ignoringInteraction_ > 0) --ignoringInteraction_;
}

void UIApplication::registerWindow(const std::shared_ptr<UIWindow>& window) {
  // Dead entries are pruned on each registration, so windows_ does not grow with destroyed
  // windows.
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](const auto& w) { return w.expired(); }),
                 windows_.end());
  for (const auto& weak : windows_) {
    // A window registered twice keeps its first position.
    if (weak.lock() == window) return;
  }
  windows_.push_back(window);
}

void UIApplication::windowBecameKey(const std::shared_ptr<UIWindow>& window) {
  registerWindow(window);
  auto old = keyWindow_.lock();
  // Making the key window key again posts nothing.
  if (old == window) return;
  keyWindow_ = window;
  auto& center = NSNotificationCenter::defaultCenter();
  // keyWindow_ is already updated, so observers of both notifications see the new key window.
  if (old) center.postNotificationName(UIWindowDidResignKeyNotification, old);
  center.postNotificationName(UIWindowDidBecomeKeyNotification, window);
}

// ---------------------------------------------------------------- status bar

CGRect UIApplication::statusBarFrame() const {
  // A hidden bar answers the zero rectangle in every orientation.
  if (statusBarHidden_) return CGRectZero;
  const CGRect screen = UIScreen::mainScreen()->bounds();
  // A 320x480 screen in landscape gives {0, 0, 20, 480}.
  const bool landscape = statusBarOrientation_ == UIInterfaceOrientationLandscapeLeft ||
                         statusBarOrientation_ == UIInterfaceOrientationLandscapeRight;
  // Like the platform, the frame is in screen coordinates: a landscape bar
  // runs along the screen's long side.
  return landscape ? CGRect{0, 0, 20, screen.size.height} : CGRect{0, 0, screen.size.width, 20};
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation) {
  // Setting the same orientation posts nothing.
  if (orientation == statusBarOrientation_) return;
  NSNotificationCenter::defaultCenter().postNotificationName(
      UIApplicationWillChangeStatusBarOrientationNotification, selfPtr(),
      {{UIApplicationStatusBarOrientationUserInfoKey, static_cast<long>(orientation)}});
  // The orientation is set between the two posts. Will-change observers still read the old value
  // from statusBarOrientation(), and did-change observers read the new one.
  statusBarOrientation_ = orientation;
  NSNotificationCenter::defaultCenter().postNotificationName(
      UIApplicationDidChangeStatusBarOrientationNotification, selfPtr(),
      {{UIApplicationStatusBarOrientationUserInfoKey, static_cast<long>(orientation)}});
}

// ---------------------------------------------------------------- URLs

bool UIApplication::openURL(const std::shared_ptr<NSURL>& url) {
  if (!url) return false;
  // The URL is recorded before any answer, even when the handler answers false.
  openedURLs_.push_back(url->absoluteString());
  if (openHandler_) return openHandler_(url);
  return openAnswer_;
}

// ---------------------------------------------------------------- remote notifications

void UIApplication::registerUserNotificationSettings(const std::shared_ptr<UIUserNotificationSettings>& settings) {
  userSettingsRegistered_ = true;
  // Null settings still mark the settings as registered but leave the types unchanged.
  if (settings) registeredTypes_ = settings->types();
}

void UIApplication::registerForRemoteNotifications() {
  // This call only counts; the types are unchanged.
  ++registrationCount_;
}

void UIApplication::registerForRemoteNotificationTypes(unsigned types) {
  registeredTypes_ = types;
  ++registrationCount_;
}

bool UIApplication::respondsToIsRegisteredForRemoteNotifications() const {
  const auto& version = UIDevice::currentDevice()->systemVersion();
  // Compares the number that leads the system version string with 8.
  return NumberText::leading(version) >= 8.0;
}

// ---------------------------------------------------------------- the outside world

void UIApplication::launch(std::shared_ptr<UIApplicationDelegate> delegate, const nlohmann::json& launchOptions) {
  // Each method holds self so that delegate calls receive the shared pointer.
  auto self = selfPtr();
  delegate_ = std::move(delegate);
  // The delegate sees the inactive state during didFinishLaunching; becomeActive then moves the
  // application to active.
  state_ = UIApplicationStateInactive;
  if (auto d = delegate_) d->application_didFinishLaunchingWithOptions(self, launchOptions);
  post(UIApplicationDidFinishLaunchingNotification);
  becomeActive();
}

void UIApplication::resignActive() {
  // Only an active application resigns, so repeated calls do nothing.
  if (state_ != UIApplicationStateActive) return;
  auto self = selfPtr();
  state_ = UIApplicationStateInactive;
  if (auto d = delegate_) d->applicationWillResignActive(self);
  post(UIApplicationWillResignActiveNotification);
}

void UIApplication::enterBackground() {
  if (state_ == UIApplicationStateBackground) return;
  // From the active state, the delegate hears willResignActive before didEnterBackground. From the
  // inactive state, resignActive does nothing.
  resignActive();
  auto self = selfPtr();
  state_ = UIApplicationStateBackground;
  if (auto d = delegate_) d->applicationDidEnterBackground(self);
  post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
  // Only a backgrounded application enters the foreground.
  if (state_ != UIApplicationStateBackground) return;
  auto self = selfPtr();
  state_ = UIApplicationStateInactive;
  if (auto d = delegate_) d->applicationWillEnterForeground(self);
  post(UIApplicationWillEnterForegroundNotification);
}

void UIApplication::becomeActive() {
  if (state_ == UIApplicationStateActive) return;
  // From the background, the application passes through enterForeground, so willEnterForeground
  // comes before didBecomeActive.
  if (state_ == UIApplicationStateBackground) enterForeground();
  auto self = selfPtr();
  state_ = UIApplicationStateActive;
  if (auto d = delegate_) d->applicationDidBecomeActive(self);
  post(UIApplicationDidBecomeActiveNotification);
}

// The state is left unchanged.
void UIApplication::terminate() {
  auto self = selfPtr();
  if (auto d = delegate_) d->applicationWillTerminate(self);
  post(UIApplicationWillTerminateNotification);
}

namespace {
// Warns depth-first: the controller, then its children, then its presented controller.
void warnControllers(const std::shared_ptr<UIViewController>& controller) {
  if (!controller) return;
  controller->didReceiveMemoryWarning();
  auto children = controller->childViewControllers();
  for (auto& child : children) warnControllers(child);
  // A controller that names itself as presented is not warned twice.
  if (auto presented = controller->presentedViewController(); presented && presented != controller) {
    warnControllers(presented);
  }
}
}  // namespace

void UIApplication::simulateMemoryWarning() {
  auto self = selfPtr();
  if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(self);
  // Root controllers are warned in window-level order, after the delegate.
  for (auto& window : windows()) warnControllers(window->rootViewController());
  post(UIApplicationDidReceiveMemoryWarningNotification);
}

void UIApplication::deliverDeviceToken(const std::string& token) {
  auto self = selfPtr();
  if (auto d = delegate_) d->application_didRegisterForRemoteNotificationsWithDeviceToken(self, token);
}

void UIApplication::deliverRemoteNotificationRegistrationError(const std::shared_ptr<NSError>& error) {
  auto self = selfPtr();
  if (auto d = delegate_) d->application_didFailToRegisterForRemoteNotificationsWithError(self, error);
}

void UIApplication::deliverRemoteNotification(const nlohmann::json& payload) {
  auto self = selfPtr();
  if (auto d = delegate_) d->application_didReceiveRemoteNotification(self, payload);
}

bool UIApplication::deliverOpenURL(const std::shared_ptr<NSURL>& url, const std::string& sourceApplication) {
  auto self = selfPtr();
  if (auto d = delegate_) {
    // The annotation is always an empty JSON value.
    return d->application_openURL_sourceApplication_annotation(self, url, sourceApplication, nlohmann::json());
  }
  return false;
}

bool UIApplication::deliverRemoteControlEvent(UIEventSubtype subtype) {
  // Before beginReceivingRemoteControlEvents, nothing is delivered and the answer is false.
  if (!receivingRemoteControl_) return false;
  auto self = selfPtr();
  auto event = std::make_shared<UIEvent>(UIEventTypeRemoteControl, subtype);
  std::shared_ptr<UIResponder> start = UIResponder::currentFirstResponder();
  // With no first responder, the event starts at the application, whose chain continues to the
  // delegate.
  if (!start) start = self;
  start->remoteControlReceivedWithEvent(event);
  return true;
}

// The answer is null when the delegate is not a responder, which ends the chain.
UIResponder* UIApplication::nextResponder() const { return dynamic_cast<UIResponder*>(delegate_.get()); }

// ---------------------------------------------------------------- testing

void UIApplication::resetForTesting() {
  // The same singleton instance stays in place; only its fields are cleared.
  auto app = sharedApplication();
  app->delegate_ = nullptr;
  app->state_ = UIApplicationStateInactive;
  app->keyWindow_.reset();
  app->windows_.clear();
  app->badge_ = 0;
  app->statusBarStyle_ = UIStatusBarStyleDefault;
  app->statusBarHidden_ = false;
  app->statusBarOrientation_ = UIInterfaceOrientationPortrait;
  app->networkActivity_ = false;
  app->openedURLs_.clear();
  app->openAnswer_ = true;
  app->openHandler_ = nullptr;
  app->registeredTypes_ = 0;
  app->registrationCount_ = 0;
  app->userSettingsRegistered_ = false;
  app->receivingRemoteControl_ = false;
  app->ignoringInteraction_ = 0;
  // Advancing the epoch makes every pause begun earlier stale.
  ++app->interactionEpoch_;
  UIScreen::mainScreen()->resetToSetting();
  UIDevice::currentDevice()->resetForTesting();
  UIAlertView::resetForTesting();
  UIActionSheet::resetForTesting();
  UIKeyboard::resetForTesting();
  UITabBarItem::resetAppearanceForTesting();
  uikit_internal::runResetsForTesting();
  UIResponder::clearFirstResponderForTesting();
  uikit_internal::resetViewStateForTesting();
  uikit_internal::resetScrollStateForTesting();
}

namespace uikit_internal {

InteractionPause::InteractionPause() {
  auto app = UIApplication::sharedApplication();
  application_ = app;
  // The epoch is remembered at construction so that end can tell whether a reset came between.
  epoch_ = app->interactionEpoch_;
  // Constructing a pause begins ignoring; end must be called to undo it.
  app->beginIgnoringInteractionEvents();
}

void InteractionPause::end() {
  // A second end does nothing, so it cannot release another pause's begin.
  if (ended_) return;
  ended_ = true;
  auto app = std::static_pointer_cast<UIApplication>(application_.lock());
  // The count is lowered only while the application lives and no reset has come since this pause
  // began.
  if (app && app->interactionEpoch_ == epoch_) app->endIgnoringInteractionEvents();
}

namespace {
std::vector<std::function<void()>>& resetsForTesting() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

// Resets run in the order they were added and stay registered across runs.
void addResetForTesting(std::function<void()> reset) { resetsForTesting().push_back(std::move(reset)); }

void runResetsForTesting() {
  for (const auto& reset : resetsForTesting()) reset();
}

}  // namespace uikit_internal

// ---------------------------------------------------------------- main

int UIApplicationMain(int, char*[], const std::function<std::shared_ptr<UIApplicationDelegate>()>& makeDelegate) {
  auto& loop = RunLoop::main();
  // The loop runs on the real clock.
  loop.useRealClock();
  auto delegate = makeDelegate ? makeDelegate() : nullptr;
  // Launch is posted, so it runs once the loop turns.
  loop.post([delegate] { UIApplication::sharedApplication()->launch(delegate, nlohmann::json()); });
  loop.run();
  // The answer is always 0.
  return 0;
}
