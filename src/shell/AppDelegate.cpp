/*
 * Runs the application's launch as a fixed sequence of steps and then handles what the platform
 * layer reports afterwards: remote notifications, remote-control events, activity changes and
 * opened URLs. The launch first clears leftovers of earlier runs, then pauses, then sets up audio,
 * the window, sharing, the database, the root controller, the welcome screens and push
 * registration, in that order. The launch leaves the window, database queue and root tab container
 * in members, and the later handlers rely on them. Pushes that arrive while active wait in
 * pendingPushes_ until their alert is answered; at any other time, a push opens its article at
 * once through the root container.
 */
#include "shell/AppDelegate.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "Common/Base/KDNavigationViewController.h"
#include "account/IMPhotoPickerController.h"
#include "broadcast/CustomPlayer.h"
#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "kits/DatabaseQueue.h"
#include "kits/ImageLoader.h"
#include "kits/PushClient.h"
#include "kits/SecureStore.h"
#include "kits/ShareService.h"
#include "media/AVAudioSession.h"
#include "media/PhotoAlbum.h"
#include "portal/DRQDatabase.h"
#include "portal/FCHTTPClient.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/Settings.h"
#include "portal/XBPathUtil.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/VQWelcomHelper.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UIEvent.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"
#include "uikit/WebEngineLoader.h"

namespace {

// Allocated once and never deleted, so the handler stays usable even while other statics are being
// destroyed at exit; it stays empty until setLaunchPauseHandler is called.
std::function<void(double)>& launchPauseHandler() {
  static auto* handler = new std::function<void(double)>();
  return *handler;
}

// An unset key gives an empty text, so the sharing and push calls always receive a string.
std::string setting(const char* key) { return Settings::value(key).value_or(""); }

// The article id of a payload as it is given: a text, or a number's decimal
// text. Absent when there is none to open (missing, empty, another type).
std::optional<std::string> payloadArticleId(const nlohmann::json& payload) {
  // An id of "" counts as missing, so startShow_title is never reached with an empty id; {"id":
  // 42} gives "42".
  auto id = JSON::stringValue(JSON::objectOrNil(payload, "id"));
  if (!id || id->empty()) return std::nullopt;
  return id;
}

// "aps"/"alert" when it is a text; absent for anything else.
std::optional<std::string> payloadAlert(const nlohmann::json& payload) {
  // The outer lookup receives whatever the inner one found, including nothing when "aps" is
  // absent; an alert given as an object rather than a text yields none.
  const nlohmann::json* alert = JSON::objectOrNil(JSON::objectOrNil(payload, "aps"), "alert");
  if (!alert || !alert->is_string()) return std::nullopt;
  return alert->get<std::string>();
}

// Temporary files that an earlier run left when it was killed mid-transfer or
// mid-write, or picked for an upload: downloads in the caches folder, picked
// photos and videos in the temporary folder, the atomic writes of the
// picture cache, the reply cache, the launch pictures, the picked files, the
// album, the keychain and the defaults, and the web engine's display cookie.
// Nothing is written yet at this point of the start.
void removeLeftoverTemporaryFiles() {
  // This runs first in the launch, before any step below could write a file of its own that these
  // sweeps would then remove.
  FCHTTPClient::removeLeftoverDownloads();
  IMPhotoPickerController::removeLeftoverPickedFiles();
  // The same sweep is applied to each of these folders in turn.
  for (const auto& folder : {XBPathUtil::cacheDirectory(), ImageLoader::diskCachePath(), FCHTTPClient::cacheRootPath(),
                             XBPathUtil::documentsDirectory(), NSTemporaryDirectory()}) {
    FileUtil::removeLeftoverTemporaryFiles(folder);
  }
  PhotoAlbum::removeLeftoverTemporaryFiles();
  SecureStore::removeLeftoverTemporaryFiles();
  NSUserDefaults::removeLeftoverTemporaryFiles();
  WebEngineLoader::removeLeftoverFiles();
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::sharedDelegate() {
  return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
}

void AppDelegate::setLaunchPauseHandler(std::function<void(double)> handler) {
  launchPauseHandler() = std::move(handler);
}

bool AppDelegate::application_didFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& application,
                                                            const nlohmann::json& launchOptions) {
  // This cleanup must precede the password check and every screen, which may otherwise find
  // half-written files.
  removeLeftoverTemporaryFiles();
  // A password that a killed run left without its user goes before any screen reads the user.
  FCUser::removePasswordWithoutUser();

  // 1. Dark status bar content.
  application->setStatusBarStyle(UIStatusBarStyleDefault);

  // 2. The launch screen stays up for a moment.
  if (launchPauseHandler()) {
    // The handler receives the pause in seconds and must itself last that long; main's handler
    // warms caches and waits for the demo portal within it.
    launchPauseHandler()(kLaunchPause);
  } else if (!RunLoop::main().isVirtualClock()) {
    // This sleep only happens on the real clock; with a virtual clock and no handler, there is no
    // pause. For example, a kLaunchPause of 1.5 would sleep 1500 ms, and the cast drops any
    // fraction of a millisecond.
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kLaunchPause * 1000)));
  }

  // 3. Playback in the background.
  if (UIDevice::currentDevice()->isMultitaskingSupported()) {
    // Failures in either call are only logged; the launch goes on without background playback.
    auto session = AVAudioSession::sharedInstance();
    std::shared_ptr<NSError> error;
    if (!session->setCategory_error(AVAudioSessionCategoryPlayback, &error)) {
      NSLog("set Category error:" + (error ? error->description() : std::string("(null)")));
    }
    std::shared_ptr<NSError> activationError;
    if (!session->setActive_error(true, &activationError)) {
      NSLog("active Category error:" + (activationError ? activationError->description() : std::string("(null)")));
    }
  }

  // 4. The window.
  window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());

  // 5. The sharing library.
  auto share = ShareService::shared();
  // Unset keys are passed as empty texts, and the platforms without installed clients are hidden
  // below.
  share->setAppKey(setting(Settings::kShareAppKey));
  const std::string site = Settings::portalSiteURL();
  share->setWXAppId_appSecret_url(setting(Settings::kWechatAppId), setting(Settings::kWechatAppSecret), site);
  share->setQQWithAppId_appKey_url(setting(Settings::kQQAppId), setting(Settings::kQQAppKey), site);
  share->hideNotInstallPlatforms(
      {SharePlatformQQ, SharePlatformQzone, SharePlatformWechatSession, SharePlatformWechatTimeline});

  // 6. The local database.
  dbqueue_ = DatabaseQueue::databaseQueueWithPath(DRQDatabase::databasePath());
  // createTables uses dbqueue_, so it has to come after the queue is assigned.
  createTables();

  // 7. The root tab container in the root navigation controller.
  mainvc_ = std::make_shared<NQMainPagedViewController>();
  // mainvc_ is kept as a member because startShow_title reaches the article screens through it.
  window_->setRootViewController(std::make_shared<KDNavigationViewController>(mainvc_));

  // 8.
  window_->makeKeyAndVisible();

  // 9. First-run guide or launch images.
  VQWelcomHelper::showWelcomeIfNeed();

  // 10.
  registerForRemoteNotifications(application);

  // 11. The push channel.
  PushClient::shared()->registerChannel(launchOptions, setting(Settings::kPushApiKey), PushModeProduction, std::nullopt,
                                        std::nullopt, std::nullopt, false);

  // 12. Launched from a notification: its article at once.
  if (const nlohmann::json* payload =
          JSON::objectOrNil(launchOptions, UIApplicationLaunchOptionsRemoteNotificationKey)) {
    // This comes after mainvc_ exists, since startShow_title does nothing without it; the alert
    // text goes along as the title and may be absent.
    if (auto articleId = payloadArticleId(*payload)) startShow_title(articleId, payloadAlert(*payload));
  }

  // 13.
  application->setApplicationIconBadgeNumber(0);
  // The launch always reports success.
  return true;
}

void AppDelegate::createTables() {
  // Both statements run even if the first fails; the results are only logged.
  dbqueue_->inDatabase([](Database& db) {
    NSLog(db.executeUpdate(DRQDatabase::kCreateCollectionTable) ? "创建表成功" : "创建表失败");
    NSLog(db.executeUpdate(DRQDatabase::kCreateReadTable) ? "创建表成功2" : "创建表失败2");
  });
}

void AppDelegate::registerForRemoteNotifications(const std::shared_ptr<UIApplication>& application) {
  // The three kinds are combined as bit flags into one mask.
  const unsigned types = UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert;
  // When the newer registration call is available it is used; otherwise the older type-based call
  // is made with the same three kinds.
  if (application->respondsToIsRegisteredForRemoteNotifications()) {
    application->registerUserNotificationSettings(UIUserNotificationSettings::settingsForTypes_categories(types));
    application->registerForRemoteNotifications();
  } else {
    application->registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound |
                                                    UIRemoteNotificationTypeAlert);
  }
}

void AppDelegate::application_didRegisterForRemoteNotificationsWithDeviceToken(const std::shared_ptr<UIApplication>&,
                                                                               const std::string& deviceToken) {
  auto push = PushClient::shared();
  // The token is handed over before binding; a bind error is shown to the user, and a successful
  // reply is ignored.
  push->registerDeviceToken(deviceToken);
  push->bindChannelWithCompleteHandler([](const nlohmann::json&, const std::shared_ptr<NSError>& error) {
    if (error) FCUtil::showErrorInfo(error);
  });
}

void AppDelegate::application_didFailToRegisterForRemoteNotificationsWithError(const std::shared_ptr<UIApplication>&,
                                                                               const std::shared_ptr<NSError>& error) {
  FCUtil::showErrorInfo(error);
}

void AppDelegate::application_didReceiveRemoteNotification(const std::shared_ptr<UIApplication>& application,
                                                           const nlohmann::json& userInfo) {
  // When the application is not active, the push is treated as one the user opened: the badge is
  // cleared and the article shows with no alert.
  if (application->applicationState() != UIApplicationStateActive) {
    application->setApplicationIconBadgeNumber(0);
    if (auto articleId = payloadArticleId(userInfo)) startShow_title(articleId, payloadAlert(userInfo));
    return;
  }
  // Each push replaces the last title; a push without alert text shows nothing and opens nothing.
  strTempTitle_.reset();
  strTempTitle_ = payloadAlert(userInfo);
  if (!strTempTitle_) return;

  auto alert = std::make_shared<UIAlertView>(std::string("推送消息"), strTempTitle_, weakSelf<AppDelegate>(),
                                             std::string("关闭"), std::vector<std::string>{"启动"});
  // The alert keeps the id as given; "启动" opens exactly this push's article.
  std::erase_if(pendingPushes_, [](const PendingPush& p) { return p.alert.expired(); });
  // The alert is held weakly; the entry keeps its own copy of the id and title.
  pendingPushes_.push_back({alert, payloadArticleId(userInfo), strTempTitle_});
  alert->show();
}

void AppDelegate::alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) {
  // Entries are matched by alert identity, so two alerts on screen each open their own push's
  // article.
  auto it = std::find_if(pendingPushes_.begin(), pendingPushes_.end(),
                         [&](const PendingPush& p) { return p.alert.lock() == alertView; });
  if (it == pendingPushes_.end()) return;
  // The entry is copied before erase invalidates the iterator.
  PendingPush push = *it;
  pendingPushes_.erase(it);
  // Index 0 is the cancel button "关闭" and index 1 is "启动"; a push without an id only closes.
  if (buttonIndex == 1 && push.articleId) startShow_title(push.articleId, push.title);
}

void AppDelegate::startShow_title(const std::optional<std::string>& articleId,
                                  const std::optional<std::string>& title) {
  // Before the root container exists, the request is dropped.
  if (mainvc_) mainvc_->startShow_title(articleId, title);
}

void AppDelegate::remoteControlReceivedWithEvent(const std::shared_ptr<UIEvent>& event) {
  // Non-remote-control events, such as touches, are ignored.
  if (!event || event->type() != UIEventTypeRemoteControl) return;
  const char* status = nullptr;
  switch (event->subtype()) {
    case UIEventSubtypeRemoteControlPlay:
      status = "UIEventSubtypeRemoteControlPlay";
      break;
    case UIEventSubtypeRemoteControlPause:
      status = "UIEventSubtypeRemoteControlPause";
      break;
    case UIEventSubtypeRemoteControlNextTrack:
      status = "UIEventSubtypeRemoteControlNextTrack";
      break;
    case UIEventSubtypeRemoteControlPreviousTrack:
      status = "UIEventSubtypeRemoteControlPreviousTrack";
      break;
    // Other subtypes, such as stop or toggle, post nothing.
    default:
      return;
  }
  // The radio screens receive the subtype's name as text under DRQRadioKeyStatus.
  NSNotificationCenter::defaultCenter().postNotificationName(DRQRadioViewStatusNotifiation, nullptr,
                                                             {{DRQRadioKeyStatus, std::string(status)}});
}

void AppDelegate::applicationWillResignActive(const std::shared_ptr<UIApplication>& application) {
  auto player = CustomPlayer::sharedInstance();
  // When nothing is playing, leaving the active state changes nothing.
  if (!player->isPlaying()) return;
  application->beginReceivingRemoteControlEvents();
  // The delegate becomes first responder because remote-control events are delivered to the first
  // responder, and they reach remoteControlReceivedWithEvent this way.
  becomeFirstResponder();
  player->setIsApplicationEnterBackground(true);
  NSNotificationCenter::defaultCenter().postNotificationName(DRQRadioViewSetSongInformationNotification);
}

void AppDelegate::applicationDidBecomeActive(const std::shared_ptr<UIApplication>&) {
  // This undoes the background flag that was set in applicationWillResignActive.
  CustomPlayer::sharedInstance()->setIsApplicationEnterBackground(false);
}

// Both URL entry points defer to the sharing service and return whether it handled the URL.
bool AppDelegate::application_handleOpenURL(const std::shared_ptr<UIApplication>&, const std::shared_ptr<NSURL>& url) {
  return ShareService::shared()->handleOpenURL(url);
}

bool AppDelegate::application_openURL_sourceApplication_annotation(const std::shared_ptr<UIApplication>&,
                                                                   const std::shared_ptr<NSURL>& url,
                                                                   const std::string&, const nlohmann::json&) {
  return ShareService::shared()->handleOpenURL(url);
}
