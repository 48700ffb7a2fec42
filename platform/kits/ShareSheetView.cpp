/*
 * Builds the on-screen share sheet and wires its buttons to the shared ShareService. showInWindow
 * covers the window with a dimming shade and builds a bottom panel holding a title, one row per
 * visible platform and a cancel row, then adds the whole view to the window. A platform row calls
 * completeShare with its own platform, while the shade and the cancel row call dismissSheet. The
 * view keeps no state of its own, so closing and removing it is left to ShareService.
 * titleForPlatform gives each row its text.
 */
#include "kits/ShareSheetView.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/ShareService.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

namespace {

// Height of each row slot in points; buttons are drawn 0.5 shorter, so the panel's grey background
// shows through as a hairline between rows.
constexpr double kRowHeight = 44;
constexpr double kTitleHeight = 36;

// Shared look for platform rows and the cancel row: a blue size-18 title on white, filling the
// given frame.
std::shared_ptr<UIButton> makeRowButton(const std::string& title, const CGRect& frame) {
  auto button = std::make_shared<UIButton>(frame);
  button->setTitle_forState(title, UIControlStateNormal);
  button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(18));
  button->setBackgroundColor(UIColor::whiteColor());
  return button;
}

}  // namespace

ShareSheetView::ShareSheetView(const CGRect& frame) : UIView(frame) {}

// An identifier not listed here comes back unchanged, so a platform without a title still gets a
// row labelled by its identifier.
std::string ShareSheetView::titleForPlatform(const std::string& platform) {
  if (platform == SharePlatformWechatSession) return "微信好友";
  if (platform == SharePlatformWechatTimeline) return "微信朋友圈";
  if (platform == SharePlatformQQ) return "QQ";
  if (platform == SharePlatformQzone) return "QQ空间";
  if (platform == SharePlatformSms) return "短信";
  return platform;
}

std::shared_ptr<ShareSheetView> ShareSheetView::showInWindow(const std::shared_ptr<ShareSheet>& sheet,
                                                             const std::shared_ptr<UIView>& window) {
  // A missing sheet gives nullptr as well as a missing window, and nothing is added anywhere.
  if (!sheet || !window) return nullptr;
  const CGRect area = window->bounds();
  auto view = std::make_shared<ShareSheetView>(area);
  // Only the outer view resizes with the window, so the shade follows it; the panel and its rows
  // keep the frames computed below.
  view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  // The shade: a tap on it closes the sheet.
  auto shade = std::make_shared<UIControl>(area);
  shade->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.4));
  shade->addTargetAction_forControlEvents(
      UITargetAction::makeBlock([](const UITargetAction::Sender&) { ShareService::shared()->dismissSheet(); }),
      UIControlEventTouchUpInside);
  view->addSubview(shade);

  const auto& platforms = sheet->visiblePlatforms;
  // The +1 is the cancel row; with three platforms the panel is 36 + 4 × 44 = 212 points tall.
  const double height = kTitleHeight + static_cast<double>(platforms.size() + 1) * kRowHeight;
  // Anchored so its bottom edge meets the bottom of the window.
  auto panel = std::make_shared<UIView>(CGRectMake(0, area.size.height - height, area.size.width, height));
  panel->setBackgroundColor(UIColor::colorWithWhite_alpha(0.94, 1));
  view->addSubview(panel);
  auto title = std::make_shared<UILabel>(CGRectMake(0, 0, area.size.width, kTitleHeight));
  title->setText(std::string("分享到"));
  title->setTextAlignment(NSTextAlignmentCenter);
  title->setTextColor(UIColor::grayColor());
  title->setFont(UIFont::systemFontOfSize(14));
  panel->addSubview(title);
  double y = kTitleHeight;
  for (const auto& platform : platforms) {
    // Each platform row starts at y and is 43.5 tall; with three platforms the rows start at 36,
    // 80 and 124.
    auto button = makeRowButton(titleForPlatform(platform), CGRectMake(0, y, area.size.width, kRowHeight - 0.5));
    // Lets a platform's row be found by its identifier.
    button->setAccessibilityIdentifier(platform);
    // The platform is captured by value, so each button reports its own platform after the loop
    // has moved on.
    button->addTargetAction_forControlEvents(UITargetAction::makeBlock([platform](const UITargetAction::Sender&) {
                                               ShareService::shared()->completeShare(platform);
                                             }),
                                             UIControlEventTouchUpInside);
    panel->addSubview(button);
    y += kRowHeight;
  }
  // Starts half a point below the last slot; with three platforms y is 168, so cancel spans 168.5
  // to 212 and ends exactly at the panel's bottom.
  auto cancel = makeRowButton("取消", CGRectMake(0, y + 0.5, area.size.width, kRowHeight - 0.5));
  cancel->addTargetAction_forControlEvents(
      UITargetAction::makeBlock([](const UITargetAction::Sender&) { ShareService::shared()->dismissSheet(); }),
      UIControlEventTouchUpInside);
  panel->addSubview(cancel);
  // Added last and on top of the window's existing subviews, so the shade catches taps meant for
  // them.
  window->addSubview(view);
  return view;
}
