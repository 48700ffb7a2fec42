#pragma once

#include <optional>
#include <string>

// The application's settings: the portal's server root and API base URL and
// the other deployment values (service keys, outside sites). Each value is
// looked up in this order:
//  1. a value set in-process with setValue (the demo start-up, tests);
//  2. the environment: ORBENTA_ followed by the key in upper snake case
//     ("serverRoot" -> ORBENTA_SERVER_ROOT);
//  3. the settings file, a JSON object of texts: ORBENTA_SETTINGS_FILE, else
//     "settings.json" in the sandbox root;
//  4. the built-in default (only the server root has one: the demo portal).
class Settings {
 public:
  // Server root of the bundled demo portal, used when none is configured.
  static constexpr const char* kDemoServerRoot = "http://127.0.0.1:8090/";

  // Keys of the deployment values the application shell hands to the outside
  // services at start-up and of the two outside sites of the home grid. None
  // has a built-in value; an unset key reads as "" to the service.
  static constexpr const char* kShareAppKey = "shareAppKey";          // 24 hexadecimal digits
  static constexpr const char* kWechatAppId = "wechatAppId";          // "wx" and 16 hexadecimal digits
  static constexpr const char* kWechatAppSecret = "wechatAppSecret";  // 32 hexadecimal digits
  static constexpr const char* kQQAppId = "qqAppId";                  // 10 decimal digits
  static constexpr const char* kQQAppKey = "qqAppKey";                // 16 letters and digits
  static constexpr const char* kPushApiKey = "pushApiKey";            // 24 letters and digits
  static constexpr const char* kTrafficSiteURL = "trafficSiteURL";    // "违章查询"
  static constexpr const char* kHospitalSiteURL = "hospitalSiteURL";  // "挂号"
  // The credential store's item names ("keychainService", "keychainAccount")
  // are read by FCUser.

  // The portal site address: the server root without its final "/".
  static std::string portalSiteURL();

  // The portal's server root: an absolute http(s) URL ending in "/" (a "/" is
  // added when missing). A value that is not such a URL is logged and the
  // demo root is used instead.
  static std::string serverRoot();
  // Whether a server root is configured (else serverRoot() is the demo's).
  static bool hasConfiguredServerRoot();
  // The API base URL without a trailing slash: "apiBaseURL" when set, else
  // the server root followed by "do/myapi".
  static std::string apiBaseURL();

  // The value of any key, or nothing.
  static std::optional<std::string> value(const std::string& key);
  // Sets (or, with nothing, clears) an in-process value that wins over the
  // environment and the file.
  static void setValue(const std::string& key, std::optional<std::string> value);
  // Shortcut for setValue("serverRoot", root).
  static void setServerRoot(std::optional<std::string> root);
  // Clears every in-process value (tests).
  static void resetForTesting();

  // The settings file consulted (it may not exist).
  static std::string settingsFilePath();
  // "serverRoot" -> "ORBENTA_SERVER_ROOT".
  static std::string environmentName(const std::string& key);
};
