#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/NSObject.h"
#include "media/CallRecord.h"

class NSURL;
class UIImage;
class UIView;
class UIViewController;

// Names of the share platforms.
inline constexpr const char* SharePlatformWechatSession = "wxsession";
inline constexpr const char* SharePlatformWechatTimeline = "wxtimeline";
inline constexpr const char* SharePlatformQQ = "qq";
inline constexpr const char* SharePlatformQzone = "qzone";
inline constexpr const char* SharePlatformSms = "sms";

// The response code of a share that went through.
inline constexpr int ShareResponseCodeSuccess = 200;
// The response code of a share the user cancelled on the platform.
inline constexpr int ShareResponseCodeCancel = 5010;

// How a share ended.
class ShareResponse : public NSObject {
 public:
  int responseCode = 0;
  // Platform name → that platform's answer, in order.
  std::vector<std::pair<std::string, std::string>> data;

  // The first platform name of data, or nothing.
  std::optional<std::string> firstPlatformName() const;
  std::string description() const override;
};

// Receives the end of a share started from a share sheet.
class ShareSheetDelegate {
 public:
  virtual ~ShareSheetDelegate() = default;
  virtual void didFinishShareWithResponse(const std::shared_ptr<ShareResponse>& response) {}
};

// One presentation of the share sheet, as it was asked for.
class ShareSheet : public NSObject {
 public:
  std::weak_ptr<UIViewController> presenter;
  std::string appKey;  // the key the sheet was opened with
  std::string text;
  std::shared_ptr<UIImage> image;
  // The platforms asked for, in order.
  std::vector<std::string> platforms;
  // Those the sheet shows: the asked ones less those hidden because their
  // application is missing.
  std::vector<std::string> visiblePlatforms;
  // Platform → the link it shares, taken from the share data when the sheet
  // opened; only platforms with a link.
  std::vector<std::pair<std::string, std::string>> links;
  std::weak_ptr<ShareSheetDelegate> delegate;
  // The sheet on screen (over the presenter's window), while it is open.
  std::weak_ptr<UIView> view;
  // Whether the sheet still shows (neither completed nor dismissed, and its
  // presenting screen still exists).
  bool isOpen() const;

  std::optional<std::string> linkForPlatform(const std::string& platform) const;
  std::string description() const override;

 private:
  friend class ShareService;
  bool closed_ = false;
  bool hadPresenter_ = false;
};

// Stand-in for the social-sharing library with its WeChat and QQ handlers.
// It keeps the keys and settings it is given, the per-platform links, and
// every share sheet it is asked to show; a test or a person then completes
// the share on a platform (or dismisses the sheet), and the sheet's delegate
// receives the response on the main queue. It also answers the URLs that
// the platforms hand back to the application. Keys are kept in memory only:
// never logged, never in calls() or description(). Main thread only.
//
// Applications: the WeChat application serves "wxsession" and "wxtimeline",
// the QQ application "qq" and "qzone"; "sms" is always there. Both
// applications count as installed unless a test or a person says otherwise.
class ShareService : public NSObject {
 public:
  static std::shared_ptr<ShareService> shared();

  // --- Set-up ---
  void setAppKey(std::string appKey);
  void setWXAppId_appSecret_url(std::string appId, std::string appSecret, std::string url);
  void setQQWithAppId_appKey_url(std::string appId, std::string appKey, std::string url);
  // Platforms the sheet leaves out when their application is not installed.
  void hideNotInstallPlatforms(std::vector<std::string> platforms);

  const std::string& appKey() const { return appKey_; }
  const std::string& wechatAppId() const { return wechatAppId_; }
  const std::string& wechatAppSecret() const { return wechatAppSecret_; }
  const std::string& wechatURL() const { return wechatURL_; }
  const std::string& qqAppId() const { return qqAppId_; }
  const std::string& qqAppKey() const { return qqAppKey_; }
  const std::string& qqURL() const { return qqURL_; }
  const std::vector<std::string>& hiddenWhenNotInstalled() const { return hidden_; }

  // --- Share data ---
  // The link a platform shares (the last one set wins).
  void setURL_forPlatform(std::string url, const std::string& platform);
  std::optional<std::string> urlForPlatform(const std::string& platform) const;

  // --- Share sheet ---
  // Shows the sheet over the presenting screen. Refused (logged, answers
  // nullptr) while another sheet is open. The sheet keeps the links set for
  // its platforms at this moment.
  std::shared_ptr<ShareSheet> presentSnsIconSheetView(const std::shared_ptr<UIViewController>& presenter,
                                                      std::string appKey, std::string shareText,
                                                      std::shared_ptr<UIImage> shareImage,
                                                      std::vector<std::string> shareToSnsNames,
                                                      std::weak_ptr<ShareSheetDelegate> delegate);
  // The open sheet, or nullptr.
  std::shared_ptr<ShareSheet> visibleSheet() const;
  // Every sheet shown since the last reset, oldest first.
  const std::vector<std::shared_ptr<ShareSheet>>& presentedSheets() const { return sheets_; }

  // --- The outside ---
  // The user shared on a platform of the open sheet and the platform answered
  // with the code: the sheet closes and its delegate gets a response whose
  // data names the platform, on the main queue. Answers false (nothing
  // happens) when no sheet is open or the sheet does not show the platform.
  bool completeShare(const std::string& platform, int responseCode = ShareResponseCodeSuccess);
  // The user closed the open sheet without sharing: no response. Answers
  // false when no sheet is open.
  bool dismissSheet();

  // Whether the WeChat and the QQ application are installed (default yes).
  void setWechatInstalled(bool installed) { wechatInstalled_ = installed; }
  void setQQInstalled(bool installed) { qqInstalled_ = installed; }
  bool isPlatformInstalled(const std::string& platform) const;

  // --- Open-URL hand-back ---
  // A URL a platform's application handed back. Recorded; answers the answer
  // a test set, else whether the URL's scheme belongs to a configured
  // platform: the WeChat application id, or "tencent" followed by the QQ
  // application id.
  bool handleOpenURL(const std::shared_ptr<NSURL>& url);
  // Every URL handed back, oldest first.
  const std::vector<std::shared_ptr<NSURL>>& handledURLs() const { return handledURLs_; }
  // Fixes the answer of handleOpenURL; nothing goes back to the rule above.
  void setOpenURLAnswerForTesting(std::optional<bool> answer) { openURLAnswer_ = answer; }

  // --- Record ---
  // "setAppKey", "setWXAppId:appSecret:url:", "setQQWithAppId:appKey:url:",
  // "hideNotInstallPlatforms:<names>", "setURL:forPlatform:<name>",
  // "presentSnsIconSheetView:<platforms>", "completeShare:<name>:<code>",
  // "dismissSheet", "handleOpenURL" in order (no key, no URL).
  const std::vector<std::string>& calls() const { return record_.calls(); }
  void setCallObserver(CallRecord::Observer observer) { record_.setObserver(std::move(observer)); }
  // Forgets everything: keys, links, sheets, URLs, applications installed.
  void resetForTesting();

  std::string description() const override;

 private:
  std::string appKey_;
  std::string wechatAppId_, wechatAppSecret_, wechatURL_;
  std::string qqAppId_, qqAppKey_, qqURL_;
  std::vector<std::string> hidden_;
  std::vector<std::pair<std::string, std::string>> links_;
  std::vector<std::shared_ptr<ShareSheet>> sheets_;
  std::vector<std::shared_ptr<NSURL>> handledURLs_;
  std::optional<bool> openURLAnswer_;
  bool wechatInstalled_ = true;
  bool qqInstalled_ = true;
  CallRecord record_;
};
