#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "graphics/CGGeometry.h"
#include "uikit/UIEvent.h"
#include "uikit/UIInterfaceOrientation.h"
#include "uikit/UIResponder.h"

class NSError;
class NSURL;
class UIApplicationDelegate;
class UIWindow;
namespace uikit_internal {
class InteractionPause;
}

enum UIApplicationState {
  UIApplicationStateActive = 0,
  UIApplicationStateInactive = 1,
  UIApplicationStateBackground = 2,
};

enum UIStatusBarStyle {
  UIStatusBarStyleDefault = 0,
  UIStatusBarStyleLightContent = 1,
};

// Posted before and after the status bar turns (object: the application;
// user info: the new orientation, a long, under the key).
inline constexpr const char* UIApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* UIApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr const char* UIApplicationStatusBarOrientationUserInfoKey =
    "UIApplicationStatusBarOrientationUserInfoKey";

enum UIStatusBarAnimation {
  UIStatusBarAnimationNone = 0,
  UIStatusBarAnimationFade = 1,
  UIStatusBarAnimationSlide = 2,
};

// Kinds of remote notifications (the older registration and the user
// notification settings use the same bits).
enum UIRemoteNotificationType : unsigned {
  UIRemoteNotificationTypeNone = 0,
  UIRemoteNotificationTypeBadge = 1 << 0,
  UIRemoteNotificationTypeSound = 1 << 1,
  UIRemoteNotificationTypeAlert = 1 << 2,
  UIRemoteNotificationTypeNewsstandContentAvailability = 1 << 3,
};
enum UIUserNotificationType : unsigned {
  UIUserNotificationTypeNone = 0,
  UIUserNotificationTypeBadge = 1 << 0,
  UIUserNotificationTypeSound = 1 << 1,
  UIUserNotificationTypeAlert = 1 << 2,
};

// Notification names the application posts (object: the application).
inline constexpr const char* UIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

// Settings of user notifications (types; categories are not used).
class UIUserNotificationSettings : public NSObject {
 public:
  explicit UIUserNotificationSettings(unsigned types) : types_(types) {}
  static std::shared_ptr<UIUserNotificationSettings> settingsForTypes_categories(unsigned types);
  unsigned types() const { return types_; }

 private:
  unsigned types_;
};

// The application object: its delegate, state, windows, badge, status bar,
// network-activity indicator, URL opener, remote notifications and remote
// control. What the platform would do for the outside world (a push
// arrives, the user leaves the application, a headset button is pressed) is
// done by the "deliver" and state methods below, which tests and the terminal
// program call.
class UIApplication : public UIResponder {
 public:
  static std::shared_ptr<UIApplication> sharedApplication();

  // The delegate (kept alive by the application).
  std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  UIApplicationState applicationState() const { return state_; }

  // --- Windows ---
  std::shared_ptr<UIWindow> keyWindow() const;
  // Windows shown at least once and still alive, by window level, then order.
  std::vector<std::shared_ptr<UIWindow>> windows() const;
  // The application window: the delegate's window, else the first of the
  // windows; nullptr when there is none.
  std::shared_ptr<UIWindow> delegateWindowOrFirst() const;
  // The frontmost shown window that takes a touch at a point of the screen
  // (hit-testing finds a view there), and the point in its coordinates;
  // nullptr when none does, and where the on-screen keyboard shows (it takes
  // the touches there).
  std::shared_ptr<UIWindow> windowTakingTouchAtScreenPoint(const CGPoint& screenPoint, CGPoint* windowPoint) const;

  // --- Interaction events ---
  // While ignoring (begun more often than ended), a touch that begins on a
  // window is dropped; one already under way goes on to its end. Animated
  // pushes, pops, presentations and dismissals ignore them while they move,
  // as on the phone: the second click of a double click does not reach the
  // screen coming in. An end without a begin is ignored.
  void beginIgnoringInteractionEvents() { ++ignoringInteraction_; }
  void endIgnoringInteractionEvents();
  bool isIgnoringInteractionEvents() const { return ignoringInteraction_ > 0; }

  // --- Badge, status bar, activity indicator ---
  long applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(long badge) { badge_ = badge; }
  UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(UIStatusBarStyle style) { statusBarStyle_ = style; }
  void setStatusBarStyle_animated(UIStatusBarStyle style, bool animated) { statusBarStyle_ = style; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  void setStatusBarHidden_withAnimation(bool hidden, UIStatusBarAnimation animation) { statusBarHidden_ = hidden; }
  // The status bar's frame in screen coordinates: 20 points along the top of
  // the orientation's width while it shows, the zero rectangle while hidden.
  CGRect statusBarFrame() const;
  UIInterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
  // Turns the status bar (the device was turned): posts the will-change
  // notification, turns, posts the did-change one. The same value does nothing.
  void setStatusBarOrientation(UIInterfaceOrientation orientation);
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }

  // --- Opening URLs outside the application ---
  // Records the URL and answers the opener's answer (settable; true by
  // default). A missing URL is not opened and answers false.
  bool openURL(const std::shared_ptr<NSURL>& url);
  // Every URL handed to openURL, in order.
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  // What the opener answers (a handler wins over the fixed answer).
  void setOpenURLAnswer(bool answer) { openAnswer_ = answer; }

  // --- Remote notifications ---
  // Registration through user notification settings (system 8 and later).
  void registerUserNotificationSettings(const std::shared_ptr<UIUserNotificationSettings>& settings);
  void registerForRemoteNotifications();
  // The older registration with the notification types (system 7).
  void registerForRemoteNotificationTypes(unsigned types);
  // Whether this platform has isRegisteredForRemoteNotifications (and user
  // notification settings): system version 8 or later.
  bool respondsToIsRegisteredForRemoteNotifications() const;
  // What was asked: the types (from either registration), how many times,
  // and whether user notification settings were registered.
  unsigned registeredNotificationTypes() const { return registeredTypes_; }
  int remoteNotificationRegistrationCount() const { return registrationCount_; }
  bool registeredUserNotificationSettings() const { return userSettingsRegistered_; }

  // --- Remote control (lock screen, headset) ---
  void beginReceivingRemoteControlEvents() { receivingRemoteControl_ = true; }
  bool isReceivingRemoteControlEvents() const { return receivingRemoteControl_; }

  // --- The outside world (tests, the terminal program) ---
  // Launches: sets the delegate, tells it didFinishLaunching with the options,
  // then makes the application active (didBecomeActive).
  void launch(std::shared_ptr<UIApplicationDelegate> delegate, const nlohmann::json& launchOptions);
  // The user leaves (resign active, enter background), comes back (enter
  // foreground, become active), or the system ends the application.
  void resignActive();
  void enterBackground();
  void enterForeground();
  void becomeActive();
  void terminate();
  // The system is short of memory: the delegate, every shown controller and the
  // observers of UIApplicationDidReceiveMemoryWarningNotification hear it.
  void simulateMemoryWarning();
  // The push service answers a registration.
  void deliverDeviceToken(const std::string& token);
  void deliverRemoteNotificationRegistrationError(const std::shared_ptr<NSError>& error);
  // A push payload arrives (the delegate is told in every state).
  void deliverRemoteNotification(const nlohmann::json& payload);
  // Another application opens a URL of this one; answers the delegate's answer.
  bool deliverOpenURL(const std::shared_ptr<NSURL>& url, const std::string& sourceApplication);
  // A lock-screen or headset command: goes to the first responder (else the
  // application) and up the responder chain, only while remote-control
  // events are being received. Answers whether it was delivered.
  bool deliverRemoteControlEvent(UIEventSubtype subtype);

  // The application's own responder chain ends in the delegate when it is a responder.
  UIResponder* nextResponder() const override;

  // Back to a fresh, not launched application: no delegate, no windows,
  // state inactive, badge 0, status bar default, shown and portrait, indicator off,
  // nothing opened or registered; also the screen and device settings,
  // visible alerts and action sheets, the first responder, pending layouts
  // and animations. Tests call it with RunLoop::resetForTesting.
  static void resetForTesting();

  // Used by windows.
  void registerWindow(const std::shared_ptr<UIWindow>& window);
  void windowBecameKey(const std::shared_ptr<UIWindow>& window);

  UIApplication();

 private:
  std::shared_ptr<UIApplication> selfPtr();
  void post(const char* name);

  std::shared_ptr<UIApplicationDelegate> delegate_;
  UIApplicationState state_ = UIApplicationStateInactive;
  std::weak_ptr<UIWindow> keyWindow_;
  std::vector<std::weak_ptr<UIWindow>> windows_;
  long badge_ = 0;
  UIStatusBarStyle statusBarStyle_ = UIStatusBarStyleDefault;
  bool statusBarHidden_ = false;
  UIInterfaceOrientation statusBarOrientation_ = UIInterfaceOrientationPortrait;
  bool networkActivity_ = false;
  std::vector<std::string> openedURLs_;
  bool openAnswer_ = true;
  std::function<bool(const std::shared_ptr<NSURL>&)> openHandler_;
  unsigned registeredTypes_ = 0;
  int registrationCount_ = 0;
  bool userSettingsRegistered_ = false;
  bool receivingRemoteControl_ = false;
  int ignoringInteraction_ = 0;
  // Counts resets, so that a pause begun before one does not end one begun after.
  unsigned interactionEpoch_ = 0;
  friend class uikit_internal::InteractionPause;
};

// Runs an application: makes the delegate, launches it on the main run loop
// (real clock) and turns the loop until RunLoop::main().stop(). Answers 0.
int UIApplicationMain(int argc, char* argv[],
                      const std::function<std::shared_ptr<UIApplicationDelegate>()>& makeDelegate);
