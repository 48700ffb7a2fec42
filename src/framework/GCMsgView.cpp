/*
 * A coloured bar with a fixed-width icon on the left and a ticker filling the rest. goScrool
 * starts the text moving, and the ticker does nothing until it is called.
 */
#include "framework/GCMsgView.h"

#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/TickerView.h"
#include "uikit/UIImageView.h"

namespace {
// Width of the icon on the left.
constexpr double kIconWidth = 85;
// Points per second the text travels.
constexpr double kTickerSpeed = 50;
}  // namespace

GCMsgView::GCMsgView() : GCMsgView(CGRectZero) {}

GCMsgView::GCMsgView(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColorRGB255(163, 117, 64));

  // The icon's height follows the frame passed in.
  iconView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, kIconWidth, frame.size.height));
  iconView_->setContentMode(UIViewContentModeScaleAspectFit);
  iconView_->setImage(UIImage::imageNamed("icon"));
  addSubview(iconView_);

  const double iconRight = CGRectGetMaxX(iconView_->frame());
  tickerView_ =
      std::make_shared<TickerView>(CGRectMake(iconRight + 4, 0, frame.size.width - iconRight - 8, frame.size.height));
  tickerView_->setDirection(TickerDirectionLeftToRight);
  tickerView_->setScrollSpeed(kTickerSpeed);
  addSubview(tickerView_);
  // Sent behind the icon, so where the two overlap the icon is drawn on top.
  sendSubviewToBack(tickerView_);
}

void GCMsgView::goScrool() {
  // Does nothing when the ticker has been replaced with nullptr.
  if (tickerView_) tickerView_->start();
}
