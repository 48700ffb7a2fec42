/*
 * A picture caption: a single label set 8 points in from the left, with white 16.5-point system
 * text on a clear background. setText and setTextColor pass straight through to that label.
 */
#include "framework/VQLabelOnImage.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UILabel.h"

VQLabelOnImage::VQLabelOnImage() : VQLabelOnImage(CGRectZero) {}

VQLabelOnImage::VQLabelOnImage(const CGRect& frame) : UIView(frame) {
  // The label takes the frame's full width, so it reaches 8 points past the view's right edge; it
  // is sized only here.
  infoLabel_ = std::make_shared<UILabel>(CGRectMake(8, 0, frame.size.width, frame.size.height));
  infoLabel_->setBackgroundColor(UIColor::clearColor());
  infoLabel_->setFont(UIFont::systemFontOfSize(16.5));
  infoLabel_->setTextColor(UIColor::whiteColor());
  infoLabel_->setBaselineAdjustment(UIBaselineAdjustmentAlignCenters);
  addSubview(infoLabel_);
}

void VQLabelOnImage::setText(const std::string& text) { infoLabel_->setText(text); }

void VQLabelOnImage::setTextColor(std::shared_ptr<UIColor> color) { infoLabel_->setTextColor(std::move(color)); }
