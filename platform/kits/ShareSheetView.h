#pragma once

#include <memory>

#include "uikit/UIView.h"

class ShareSheet;

// What the open share sheet looks like on screen: a shade over the whole
// window and, at the bottom, a panel with a button per platform the sheet
// shows and "取消". A platform's button shares there (the platform answers
// success); "取消" or a tap on the shade closes the sheet without sharing.
class ShareSheetView : public UIView {
 public:
  explicit ShareSheetView(const CGRect& frame);

  // Shows the sheet over the window; nullptr without a window.
  static std::shared_ptr<ShareSheetView> showInWindow(const std::shared_ptr<ShareSheet>& sheet,
                                                      const std::shared_ptr<UIView>& window);
  // The text of a platform's button ("微信好友" for "wxsession"...).
  static std::string titleForPlatform(const std::string& platform);
};
