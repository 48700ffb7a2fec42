/*
 * Simulates a share service. Setters record each call and keep their values, and
 * presentSnsIconSheetView copies the visible platforms and their links into a ShareSheet kept in
 * sheets_. At most one sheet is open at a time: visibleSheet scans from newest to oldest for one
 * whose isOpen still holds. completeShare and dismissSheet both close that sheet through
 * closeSheet, which marks it closed and removes its view and anchor. Only completeShare posts a
 * response to the delegate on the main run loop. handleOpenURL answers from a test override, or
 * else by matching the URL scheme against the configured ids.
 */
#include "kits/ShareService.h"

#include <algorithm>

#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/StringText.h"
#include "kits/ShareSheetView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

// Comma-joins the names without a trailing comma: {"qq","sms"} gives "qq,sms", and an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) {
    if (!text.empty()) text += ",";
    text += name;
  }
  return text;
}

// An empty scheme never matches, and case is ignored, so scheme "WXabc" matches id "wxabc".
bool sameScheme(const std::string& a, const std::string& b) { return !a.empty() && StringText::equalsNoCase(a, b); }

}  // namespace

// ---------------------------------------------------------------- ShareResponse

std::optional<std::string> ShareResponse::firstPlatformName() const {
  // data is filled in order, so its first pair names the platform that completed the share.
  if (data.empty()) return std::nullopt;
  return data.front().first;
}

std::string ShareResponse::description() const {
  return "<ShareResponse code=" + std::to_string(responseCode) + " platform=" + firstPlatformName().value_or("(none)") +
         ">";
}

// ---------------------------------------------------------------- ShareSheet

bool ShareSheet::isOpen() const { return !closed_ && !(hadPresenter_ && presenter.expired()); }

std::optional<std::string> ShareSheet::linkForPlatform(const std::string& platform) const {
  for (const auto& [name, link] : links) {
    // The first match wins.
    if (name == platform) return link;
  }
  return std::nullopt;
}

std::string ShareSheet::description() const {
  return "<ShareSheet text=\"" + text + "\" platforms=" + joined(visiblePlatforms) + (isOpen() ? " open" : "") + ">";
}

// ---------------------------------------------------------------- ShareService

std::shared_ptr<ShareService> ShareService::shared() {
  // Created on the first call and shared by every caller after that.
  static const std::shared_ptr<ShareService> service = std::make_shared<ShareService>();
  return service;
}

void ShareService::setAppKey(std::string appKey) {
  record_.add("setAppKey");
  appKey_ = std::move(appKey);
}

void ShareService::setWXAppId_appSecret_url(std::string appId, std::string appSecret, std::string url) {
  record_.add("setWXAppId:appSecret:url:");
  wechatAppId_ = std::move(appId);
  wechatAppSecret_ = std::move(appSecret);
  wechatURL_ = std::move(url);
}

void ShareService::setQQWithAppId_appKey_url(std::string appId, std::string appKey, std::string url) {
  record_.add("setQQWithAppId:appKey:url:");
  qqAppId_ = std::move(appId);
  qqAppKey_ = std::move(appKey);
  qqURL_ = std::move(url);
}

void ShareService::hideNotInstallPlatforms(std::vector<std::string> platforms) {
  record_.add("hideNotInstallPlatforms:" + joined(platforms));
  hidden_ = std::move(platforms);
}

void ShareService::setURL_forPlatform(std::string url, const std::string& platform) {
  record_.add("setURL:forPlatform:" + platform);
  // Updates in place, so a platform keeps its original position; new platforms are appended.
  for (auto& [name, link] : links_) {
    if (name == platform) {
      link = std::move(url);
      return;
    }
  }
  links_.emplace_back(platform, std::move(url));
}

std::optional<std::string> ShareService::urlForPlatform(const std::string& platform) const {
  for (const auto& [name, link] : links_) {
    if (name == platform) return link;
  }
  return std::nullopt;
}

bool ShareService::isPlatformInstalled(const std::string& platform) const {
  // Platforms that belong to neither application count as installed.
  if (platform == SharePlatformWechatSession || platform == SharePlatformWechatTimeline) return wechatInstalled_;
  if (platform == SharePlatformQQ || platform == SharePlatformQzone) return qqInstalled_;
  return true;
}

std::shared_ptr<ShareSheet> ShareService::presentSnsIconSheetView(const std::shared_ptr<UIViewController>& presenter,
                                                                  std::string appKey, std::string shareText,
                                                                  std::shared_ptr<UIImage> shareImage,
                                                                  std::vector<std::string> shareToSnsNames,
                                                                  std::weak_ptr<ShareSheetDelegate> delegate) {
  record_.add("presentSnsIconSheetView:" + joined(shareToSnsNames));
  // The call is recorded even when it is refused.
  if (visibleSheet()) {
    NSLog("ShareService: a share sheet is already open; the new one is not shown");
    return nullptr;
  }
  auto sheet = std::make_shared<ShareSheet>();
  sheet->presenter = presenter;
  // Remembered so that a sheet opened without a presenter is not taken as closed just because its
  // weak pointer is empty.
  sheet->hadPresenter_ = static_cast<bool>(presenter);
  sheet->appKey = std::move(appKey);
  sheet->text = std::move(shareText);
  sheet->image = std::move(shareImage);
  sheet->delegate = std::move(delegate);
  for (const auto& platform : shareToSnsNames) {
    const bool hidden = std::find(hidden_.begin(), hidden_.end(), platform) != hidden_.end();
    // A platform is dropped only when it is in the hidden list and its application is missing.
    // With QQ uninstalled and only "qq" hidden, "qzone" still shows.
    if (!hidden || isPlatformInstalled(platform)) sheet->visiblePlatforms.push_back(platform);
    // Links are copied now, so later setURL_forPlatform calls do not change this sheet.
    if (auto link = urlForPlatform(platform)) sheet->links.emplace_back(platform, *link);
  }
  sheet->platforms = std::move(shareToSnsNames);
  sheets_.push_back(sheet);
  // Without a loaded view or a window, the sheet is still kept and returned; it has no view but
  // counts as open.
  if (presenter && presenter->isViewLoaded()) {
    if (auto window = presenter->view()->window()) {
      sheet->view = ShareSheetView::showInWindow(sheet, window);
      // The anchor is added to the presenter's view and kept weakly so that closeSheet can remove
      // it.
      auto anchor = std::make_shared<ShareSheetAnchor>(sheet);
      presenter->view()->addSubview(anchor);
      sheet->anchor = anchor;
    }
  }
  return sheet;
}

std::shared_ptr<ShareSheet> ShareService::visibleSheet() const {
  // Newest first, so the most recently shown open sheet is found.
  for (auto it = sheets_.rbegin(); it != sheets_.rend(); ++it) {
    if ((*it)->isOpen()) return *it;
  }
  return nullptr;
}

bool ShareService::completeShare(const std::string& platform, int responseCode) {
  record_.add("completeShare:" + platform + ":" + std::to_string(responseCode));
  const auto sheet = visibleSheet();
  if (!sheet) return false;
  const auto& shown = sheet->visiblePlatforms;
  // A platform the sheet does not show is refused, even if it was asked for.
  if (std::find(shown.begin(), shown.end(), platform) == shown.end()) return false;
  // The sheet is closed before the response is posted, so the delegate already sees it as not
  // open.
  closeSheet(*sheet);
  auto response = std::make_shared<ShareResponse>();
  response->responseCode = responseCode;
  response->data.emplace_back(platform, "");
  // The delegate is held weakly: if it is gone when the task runs, the response is dropped.
  RunLoop::main().post([delegate = sheet->delegate, response] {
    if (const auto receiver = delegate.lock()) receiver->didFinishShareWithResponse(response);
  });
  return true;
}

bool ShareService::dismissSheet() {
  record_.add("dismissSheet");
  const auto sheet = visibleSheet();
  if (!sheet) return false;
  closeSheet(*sheet);
  return true;
}

void ShareService::closeSheetOfGoneScreen(const std::shared_ptr<ShareSheet>& sheet) {
  // A null or already closed sheet is ignored, so this close is recorded at most once per sheet.
  if (!sheet || sheet->closed_) return;
  record_.add("dismissSheet:screen gone");
  closeSheet(*sheet);
}

void ShareService::closeSheet(ShareSheet& sheet) {
  sheet.closed_ = true;
  if (auto view = sheet.view.lock()) view->removeFromSuperview();
  if (auto anchor = sheet.anchor.lock()) anchor->removeFromSuperview();
}

bool ShareService::handleOpenURL(const std::shared_ptr<NSURL>& url) {
  record_.add("handleOpenURL");
  // A null URL is not stored in handledURLs_; it answers the override, or false.
  if (!url) return openURLAnswer_.value_or(false);
  handledURLs_.push_back(url);
  if (openURLAnswer_) return *openURLAnswer_;
  const std::string scheme = url->scheme().value_or("");
  // QQ matches "tencent" followed by its id; the empty check stops a bare "tencent" scheme from
  // matching when no QQ id is set.
  return sameScheme(scheme, wechatAppId_) || (!qqAppId_.empty() && sameScheme(scheme, "tencent" + qqAppId_));
}

void ShareService::resetForTesting() {
  appKey_.clear();
  wechatAppId_.clear();
  wechatAppSecret_.clear();
  wechatURL_.clear();
  qqAppId_.clear();
  qqAppKey_.clear();
  qqURL_.clear();
  hidden_.clear();
  links_.clear();
  // Sheets are closed before they are dropped, so their views leave the screen.
  for (const auto& sheet : sheets_) closeSheet(*sheet);
  sheets_.clear();
  handledURLs_.clear();
  openURLAnswer_.reset();
  // Both applications count as installed again.
  wechatInstalled_ = true;
  qqInstalled_ = true;
  record_.clear();
}

std::string ShareService::description() const {
  std::string text = "<ShareService";
  // Only the open sheet is described; keys never appear.
  if (const auto sheet = visibleSheet()) text += " sheet=" + sheet->description();
  return text + ">";
}
