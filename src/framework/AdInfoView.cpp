/*
 * A caption strip whose one label is white 16.5-point system text on a clear background, inset 10
 * points on the left and stopping 80 points short of the right edge.
 */
#include "framework/AdInfoView.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UILabel.h"

AdInfoView::AdInfoView() : AdInfoView(CGRectZero) {}

AdInfoView::AdInfoView(const CGRect& frame) : UIView(frame) {
  // The label's width comes from the frame passed in. For example, a 320-wide frame gives a
  // 230-wide label at x 10; a zero frame gives a negative width.
  infoLabel_ = std::make_shared<UILabel>(CGRectMake(10, 0, frame.size.width - 90, frame.size.height));
  infoLabel_->setBackgroundColor(UIColor::clearColor());
  infoLabel_->setFont(UIFont::systemFontOfSize(16.5));
  infoLabel_->setTextColor(UIColor::whiteColor());
  infoLabel_->setBaselineAdjustment(UIBaselineAdjustmentAlignCenters);
  addSubview(infoLabel_);
}

void AdInfoView::setText(const std::string& text) { infoLabel_->setText(text); }
