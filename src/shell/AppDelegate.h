#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "uikit/UIAlertView.h"
#include "uikit/UIApplicationDelegate.h"
#include "uikit/UIResponder.h"

class DatabaseQueue;
class NQMainPagedViewController;
class UIWindow;

// The application's delegate: starts the system in a fixed order, owns the
// main window, the database queue on "drq.db" and the root tab container,
// routes pushed articles, relays lock-screen commands to the radio and hands
// the sharing platforms' return URLs to the sharing library.
class AppDelegate : public UIResponder, public UIApplicationDelegate, public UIAlertViewDelegate {
 public:
  AppDelegate() = default;

  // The application's delegate when it is an AppDelegate, else nullptr.
  static std::shared_ptr<AppDelegate> sharedDelegate();

  // UIApplicationDelegate: the main window.
  const std::shared_ptr<UIWindow>& window() const override { return window_; }
  const std::shared_ptr<DatabaseQueue>& dbqueue() const { return dbqueue_; }
  const std::shared_ptr<NQMainPagedViewController>& mainvc() const { return mainvc_; }
  // The alert text of the last push received while active.
  const std::optional<std::string>& strTempTitle() const { return strTempTitle_; }

  // Forwards to the root tab container, which pushes the article page.
  void startShow_title(const std::optional<std::string>& articleId, const std::optional<std::string>& title);

  // The pause of start-up step 2 (seconds). By default the main thread
  // sleeps on the real clock and not at all on the virtual clock (tests);
  // a handler replaces that (tests record it). Empty: back to the default.
  static void setLaunchPauseHandler(std::function<void(double)> handler);
  static constexpr double kLaunchPause = 0.5;

  // UIApplicationDelegate:
  bool application_didFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& application,
                                                 const nlohmann::json& launchOptions) override;
  void application_didRegisterForRemoteNotificationsWithDeviceToken(const std::shared_ptr<UIApplication>& application,
                                                                    const std::string& deviceToken) override;
  void application_didFailToRegisterForRemoteNotificationsWithError(const std::shared_ptr<UIApplication>& application,
                                                                    const std::shared_ptr<NSError>& error) override;
  void application_didReceiveRemoteNotification(const std::shared_ptr<UIApplication>& application,
                                                const nlohmann::json& userInfo) override;
  void applicationWillResignActive(const std::shared_ptr<UIApplication>& application) override;
  void applicationDidBecomeActive(const std::shared_ptr<UIApplication>& application) override;
  void applicationDidEnterBackground(const std::shared_ptr<UIApplication>& application) override {}
  void applicationWillEnterForeground(const std::shared_ptr<UIApplication>& application) override {}
  void applicationWillTerminate(const std::shared_ptr<UIApplication>& application) override {}
  bool application_handleOpenURL(const std::shared_ptr<UIApplication>& application,
                                 const std::shared_ptr<NSURL>& url) override;
  bool application_openURL_sourceApplication_annotation(const std::shared_ptr<UIApplication>& application,
                                                        const std::shared_ptr<NSURL>& url,
                                                        const std::string& sourceApplication,
                                                        const nlohmann::json& annotation) override;

  // UIAlertViewDelegate (the push alert):
  void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) override;

  // UIResponder:
  bool canBecomeFirstResponder() const override { return true; }
  void remoteControlReceivedWithEvent(const std::shared_ptr<UIEvent>& event) override;

 private:
  // What a push alert opens when "启动" is chosen.
  struct PendingPush {
    std::weak_ptr<UIAlertView> alert;
    std::optional<std::string> articleId;
    std::optional<std::string> title;
  };

  void createTables();
  void registerForRemoteNotifications(const std::shared_ptr<UIApplication>& application);

  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<DatabaseQueue> dbqueue_;
  std::shared_ptr<NQMainPagedViewController> mainvc_;
  std::optional<std::string> strTempTitle_;
  std::vector<PendingPush> pendingPushes_;
};
