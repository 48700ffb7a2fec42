#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

class NSError;
class NSURL;
class UIApplication;
class UIWindow;

// Keys of the launch options.
inline constexpr const char* UIApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";

// What the application tells its delegate. Every method is optional.
class UIApplicationDelegate {
 public:
  virtual ~UIApplicationDelegate() = default;

  // The application's main window, which the delegate holds; nullptr for
  // none (the default).
  virtual const std::shared_ptr<UIWindow>& window() const {
    static const std::shared_ptr<UIWindow> none;
    return none;
  }

  // Launch options: a JSON object (the remote-notification payload under
  // UIApplicationLaunchOptionsRemoteNotificationKey); null when there are none.
  virtual bool application_didFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& application,
                                                         const nlohmann::json& launchOptions) {
    return true;
  }
  virtual void applicationWillResignActive(const std::shared_ptr<UIApplication>& application) {}
  virtual void applicationDidEnterBackground(const std::shared_ptr<UIApplication>& application) {}
  virtual void applicationWillEnterForeground(const std::shared_ptr<UIApplication>& application) {}
  virtual void applicationDidBecomeActive(const std::shared_ptr<UIApplication>& application) {}
  virtual void applicationWillTerminate(const std::shared_ptr<UIApplication>& application) {}
  virtual void applicationDidReceiveMemoryWarning(const std::shared_ptr<UIApplication>& application) {}

  // The device token as raw bytes.
  virtual void application_didRegisterForRemoteNotificationsWithDeviceToken(
      const std::shared_ptr<UIApplication>& application, const std::string& deviceToken) {}
  virtual void application_didFailToRegisterForRemoteNotificationsWithError(
      const std::shared_ptr<UIApplication>& application, const std::shared_ptr<NSError>& error) {}
  // A push payload: {"id": ..., "aps": {"alert": ...}}.
  virtual void application_didReceiveRemoteNotification(const std::shared_ptr<UIApplication>& application,
                                                        const nlohmann::json& userInfo) {}

  // Another application hands a URL back. The platform calls the second form;
  // its default answers through the first.
  virtual bool application_handleOpenURL(const std::shared_ptr<UIApplication>& application,
                                         const std::shared_ptr<NSURL>& url) {
    return false;
  }
  virtual bool application_openURL_sourceApplication_annotation(const std::shared_ptr<UIApplication>& application,
                                                                const std::shared_ptr<NSURL>& url,
                                                                const std::string& sourceApplication,
                                                                const nlohmann::json& annotation) {
    return application_handleOpenURL(application, url);
  }
};
