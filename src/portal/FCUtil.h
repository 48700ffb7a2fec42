#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/CGGeometry.h"

class NSError;
class NSURL;
class UIImage;
class UIView;

// Class operations every screen uses: toasts on the application window, the
// portal's page URLs, the mobile-number check and three small media services.
class FCUtil {
 public:
  FCUtil() = delete;

  // --- Toasts: text overlays that do not block touches, hidden after a delay ---
  // A 2.0 s toast with the text on the application delegate's window.
  static void showTopInfo(const std::string& text);
  // A 2.0 s toast on the window with an empty title and errorInfoMessage(error)
  // in the detail line.
  static void showErrorInfo(const std::shared_ptr<NSError>& error);
  // Nothing without a view; else the primitive with no detail, no image, 2.0 s.
  static void showInfo_onView(const std::string& text, const std::shared_ptr<UIView>& view);
  // Nothing without a view; else the primitive with the detail, no image, 2.0 s.
  static void showInfo_detail_onView(const std::string& title, const std::string& detail,
                                     const std::shared_ptr<UIView>& view);
  // The primitive: a new text-only overlay on the view (opacity 0.8, message and
  // detail in the 14-pt system font, touches passing through; custom-view mode
  // with a minimum size of 150 × 150 when an image is given), hidden with
  // animation after `delay` seconds and then removed.
  static void showInfoWithText_detailText_customImage_delay_onView(const std::string& text,
                                                                   const std::optional<std::string>& detailText,
                                                                   const std::shared_ptr<UIImage>& customImage,
                                                                   double delay, const std::shared_ptr<UIView>& view);
  // The message showErrorInfo shows: the error's localized-description entry
  // when it is a non-empty text, else the first non-empty value of its
  // details in their order, else "未知错误" (also for no error at all).
  static std::string errorInfoMessage(const std::shared_ptr<NSError>& error);

  // --- Page URLs on the server root ---
  // Every value is percent-encoded as a query component, so plain digits and
  // letters stand as they are and "&", "=", "#", "+" or Chinese text cannot
  // change the URL's shape. An absent value is inserted as an empty text.
  // A URL that carries a password must never be logged.
  static std::string webUrlStringWithID(const std::optional<std::string>& itemId);  // wap/showplay.php?aid=
  static std::string activeVoteWebUrlStringWithID(
      const std::optional<std::string>& topicId);  // wap/showplayatc.php?id=
  static std::string activeVoteWebUrlStringWithID_username_pwd(const std::optional<std::string>& topicId,
                                                               const std::optional<std::string>& username,
                                                               const std::optional<std::string>& pwd);
  static std::string radiaowebUrlStringWithID(const std::optional<std::string>& itemId);  // wap/showradio.php?aid=
  static std::string picwebUrlStringWithID(const std::optional<std::string>& itemId);     // wap/showpic.php?aid=

  // --- Mobile numbers ---
  // Whether the whole text is a mainland mobile number: eleven ASCII digits
  // beginning 130-139, 150-153, 155-159, 176-178 or 180-189. False when absent.
  static bool isValidateMobile(const std::optional<std::string>& text);
  // The user name as the comment and post rows show it: a mobile number gets
  // its 4th to 7th characters replaced by "****"; any other name is unchanged.
  static std::string maskedUserName(const std::string& name);

  // --- Media ---
  // The image redrawn stretched to exactly `size` points at scale 1.
  static std::shared_ptr<UIImage> scaleToSize_size(const std::shared_ptr<UIImage>& image, CGSize size);
  // The main screen's height in points classed into levels: below 500 → 1,
  // below 600 → 2, below 700 → 3, below 800 → 4, 800 and above → 1.
  static long getScreenLevel();
  static long screenLevelForHeight(double height);
  // A still of the video at trunc(time)/60 seconds, upright (the track's
  // rotation applied). Only http and https URLs and files inside the
  // application's sandbox are opened. Nothing on any failure; works
  // synchronously (a remote video is read over the network).
  static std::shared_ptr<UIImage> thumbnailImageForVideo_atTime(const std::shared_ptr<NSURL>& videoURL, double time);
};
