/*
 * Gathers the portal screens' helpers: toasts, error text for display, web page URLs,
 * mobile-number checks, image scaling, a screen size level and video thumbnails. The three toast
 * entry points all funnel into showInfoWithText_detailText_customImage_delay_onView, which builds
 * one ProgressHUD overlay that hides itself after kToastSeconds. Page URLs are the settings'
 * server root, a fixed path and query, then a percent-encoded value. Thumbnails come from http(s)
 * URLs or from file URLs inside the sandbox, decoded by VideoStill and turned into a UIImage here.
 */
#include "portal/FCUtil.h"

#include <cmath>
#include <filesystem>
#include <string_view>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ProgressHUD.h"
#include "media/VideoStill.h"
#include "portal/Settings.h"
#include "uikit/UIApplication.h"
#include "uikit/UIApplicationDelegate.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

constexpr const char* kUnknownError = "未知错误";
// Replaces digits 4 to 7 of a mobile number; for example "13812345678" becomes "138****5678".
constexpr std::string_view kMask = "****";

// How long the screens' toasts stay, and their look.
constexpr double kToastSeconds = 2.0;
constexpr double kToastOpacity = 0.8;
constexpr double kToastFontSize = 14;
constexpr CGSize kToastImageMinSize{150, 150};

// The window toasts go on: the application delegate's window, else (for a
// delegate that holds none) the key window; nullptr before any exists.
std::shared_ptr<UIView> toastWindow() {
  auto application = UIApplication::sharedApplication();
  // The delegate's window is preferred even when another window is key.
  if (auto delegate = application->delegate()) {
    if (const auto& window = delegate->window()) return window;
  }
  return application->keyWindow();
}

// An absent value adds nothing, so the URL ends with a bare "=" or "&password=".
std::string encoded(const std::optional<std::string>& value) {
  return value ? NSURL::percentEncodeQueryComponent(*value) : std::string();
}

std::string pageURL(std::string_view pathAndQuery, const std::optional<std::string>& value) {
  return Settings::serverRoot() + std::string(pathAndQuery) + encoded(value);
}

// Whether a local file lies inside the application's sandbox (after links
// and ".." are resolved), so that only files the system wrote are opened.
bool isInsideSandbox(const std::string& path) {
  std::error_code ec;
  const auto file = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const auto root = std::filesystem::weakly_canonical(Sandbox::root(), ec);
  if (ec) return false;
  // Paths are compared component by component, not as text, so with root /a/b the file /a/bc fails
  // while /a/b/c passes.
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *r) return false;
  }
  // The file must lie strictly below the root; the root itself fails.
  return f != file.end();
}

std::shared_ptr<UIImage> imageOfFrame(const VideoFrame& frame) {
  // The width is widened to size_t before multiplying so the pixel count cannot overflow int; rgba
  // holds four bytes per pixel.
  std::vector<uint32_t> pixels(static_cast<std::size_t>(frame.width) * frame.height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t* p = &frame.rgba[i * 4];
    const uint32_t a = p[3];
    // Premultiplied 0xAARRGGBB.
    const uint32_t r = p[0] * a / 255, g = p[1] * a / 255, b = p[2] * a / 255;
    pixels[i] = a << 24 | r << 16 | g << 8 | b;
  }
  return std::make_shared<UIImage>(frame.width, frame.height, std::move(pixels), 1.0);
}

}  // namespace

// ---------------------------------------------------------------- toasts

void FCUtil::showTopInfo(const std::string& text) { showInfo_onView(text, toastWindow()); }

void FCUtil::showErrorInfo(const std::shared_ptr<NSError>& error) {
  showInfo_detail_onView("", errorInfoMessage(error), toastWindow());
}

void FCUtil::showInfo_onView(const std::string& text, const std::shared_ptr<UIView>& view) {
  // Every toast helper silently does nothing without a view, for instance when toastWindow finds
  // no window yet.
  if (!view) return;
  showInfoWithText_detailText_customImage_delay_onView(text, std::nullopt, nullptr, kToastSeconds, view);
}

void FCUtil::showInfo_detail_onView(const std::string& title, const std::string& detail,
                                    const std::shared_ptr<UIView>& view) {
  if (!view) return;
  showInfoWithText_detailText_customImage_delay_onView(title, detail, nullptr, kToastSeconds, view);
}

void FCUtil::showInfoWithText_detailText_customImage_delay_onView(const std::string& text,
                                                                  const std::optional<std::string>& detailText,
                                                                  const std::shared_ptr<UIImage>& customImage,
                                                                  double delay, const std::shared_ptr<UIView>& view) {
  if (!view) return;
  // Each toast is an overlay of its own: earlier ones stay until they hide.
  auto hud = ProgressHUD::showHUDAddedTo_animated(view, true);
  hud->setMode(ProgressHUDModeText);
  hud->setOpacity(kToastOpacity);
  hud->setUserInteractionEnabled(false);  // taps reach the screen beneath
  hud->setLabelText(text);
  hud->setLabelFont(UIFont::systemFontOfSize(kToastFontSize));
  if (detailText) {
    hud->setDetailsLabelText(*detailText);
    hud->setDetailsLabelFont(UIFont::systemFontOfSize(kToastFontSize));
  }
  // A custom image switches the text mode set above to the custom-view mode, so the image shows
  // with the labels.
  if (customImage) {
    hud->setMode(ProgressHUDModeCustomView);
    hud->setCustomView(std::make_shared<UIImageView>(customImage));
    hud->setMinSize(kToastImageMinSize);
  }
  hud->setRemoveFromSuperViewOnHide(true);
  // A NaN delay hides the toast at once instead of passing NaN on.
  hud->hide_afterDelay(true, std::isnan(delay) ? 0.0 : delay);
}

std::string FCUtil::errorInfoMessage(const std::shared_ptr<NSError>& error) {
  if (!error) return kUnknownError;
  // The localized description wins when it is non-empty; nullptr or an empty description falls
  // through to the other entries.
  if (const std::string* description = error->userInfoValue(NSLocalizedDescriptionKey)) {
    if (!description->empty()) return *description;
  }
  // The details in their own order: the first one that is a non-empty text.
  for (const auto& [key, value] : error->userInfo()) {
    if (!value.empty()) return value;
  }
  return kUnknownError;
}

// ---------------------------------------------------------------- page URLs

std::string FCUtil::webUrlStringWithID(const std::optional<std::string>& itemId) {
  return pageURL("wap/showplay.php?aid=", itemId);
}

std::string FCUtil::activeVoteWebUrlStringWithID(const std::optional<std::string>& topicId) {
  return pageURL("wap/showplayatc.php?id=", topicId);
}

std::string FCUtil::activeVoteWebUrlStringWithID_username_pwd(const std::optional<std::string>& topicId,
                                                              const std::optional<std::string>& username,
                                                              const std::optional<std::string>& pwd) {
  // The username and password are appended percent-encoded, each empty when absent.
  return pageURL("wap/showplayatc.php?id=", topicId) + "&username=" + encoded(username) + "&password=" + encoded(pwd);
}

std::string FCUtil::radiaowebUrlStringWithID(const std::optional<std::string>& itemId) {
  return pageURL("wap/showradio.php?aid=", itemId);
}

std::string FCUtil::picwebUrlStringWithID(const std::optional<std::string>& itemId) {
  return pageURL("wap/showpic.php?aid=", itemId);
}

// ---------------------------------------------------------------- mobile numbers

bool FCUtil::isValidateMobile(const std::optional<std::string>& text) {
  // ^((13[0-9])|(15[^4,\D])|(17[678])|(18[0-9]))\d{8}$ with ASCII digits only.
  if (!text || text->size() != 11) return false;
  // Any non-ASCII-digit byte fails, so full-width digits or a "+86" prefix are refused.
  for (char c : *text) {
    if (c < '0' || c > '9') return false;
  }
  const char* s = text->c_str();
  // The second digit picks the range: 3 and 8 allow any third digit, 5 any but 4, 7 only 6 to 8;
  // for example "17512345678" fails on its third digit 5.
  switch (s[1]) {
    case '3':
    case '8':
      break;
    case '5':
      if (s[2] == '4') return false;
      break;
    case '7':
      if (s[2] < '6' || s[2] > '8') return false;
      break;
    default:
      return false;
  }
  // The first digit is checked last but is required, so "23812345678" fails.
  return s[0] == '1';
}

std::string FCUtil::maskedUserName(const std::string& name) {
  // A name that is not a valid mobile number is shown unchanged.
  if (!isValidateMobile(name)) return name;
  return name.substr(0, 3) + std::string(kMask) + name.substr(7);
}

// ---------------------------------------------------------------- media

std::shared_ptr<UIImage> FCUtil::scaleToSize_size(const std::shared_ptr<UIImage>& image, CGSize size) {
  if (!image) return nullptr;
  return image->imageScaledToSize(size, 1.0);
}

// Heights of 800 and above fall back to level 1, the same as heights below 500; for example 667
// gives 3.
long FCUtil::screenLevelForHeight(double height) {
  if (height < 500) return 1;
  if (height < 600) return 2;
  if (height < 700) return 3;
  if (height < 800) return 4;
  return 1;
}

long FCUtil::getScreenLevel() { return screenLevelForHeight(UIScreen::mainScreen()->bounds().size.height); }

std::shared_ptr<UIImage> FCUtil::thumbnailImageForVideo_atTime(const std::shared_ptr<NSURL>& videoURL, double time) {
  if (!videoURL) return nullptr;
  std::string source;
  if (videoURL->isHTTPURL()) {
    source = videoURL->absoluteString();
  } else if (videoURL->isFileURL()) {
    source = videoURL->path();
    // Local files outside the sandbox, and any scheme other than http(s) or file, give no
    // thumbnail.
    if (!isInsideSandbox(source)) return nullptr;
  } else {
    return nullptr;
  }
  // The time's whole number in units of 1/60 s.
  if (!std::isfinite(time) || std::fabs(time) > 1e12) return nullptr;
  // For example time 125.7 truncates to 125 and asks for the frame at 125 / 60 ≈ 2.083 seconds.
  const double seconds = std::trunc(time) / 60.0;
  auto frame = VideoStill::frameAtTime(source, seconds);
  if (!frame) return nullptr;
  return imageOfFrame(*frame);
}
