/*
 * A control that shows a square icon above a centred text label. The icon swaps between two images
 * as the control's highlight changes.
 */
#include "shell/HomeItemView.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

HomeItemView::HomeItemView() : HomeItemView(CGRectZero) {}

HomeItemView::HomeItemView(const CGRect& frame) : UIControl(frame) { commonInit(); }

HomeItemView::HomeItemView(const CGRect& frame, const std::string& title, std::shared_ptr<UIImage> image,
                           std::shared_ptr<UIImage> selectedImage)
    : HomeItemView(frame) {
  lb_->setText(title);
  normalImage_ = std::move(image);
  highligthImage_ = std::move(selectedImage);
}

void HomeItemView::commonInit() {
  icon_ = std::make_shared<UIImageView>();
  icon_->setContentMode(UIViewContentModeScaleAspectFit);
  addSubview(icon_);
  // The icon is pinned to the top, left and right, and its height is tied to its width, so a
  // 60-wide item gets a 60 × 60 icon. No constraint separates the icon from the label, so they
  // overlap when the control is shorter than its width plus the label.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(icon_, UIEdgeInsetsZero, ALEdgeBottom);
  autoMatchDimension_toDimension_ofView(icon_, ALDimensionHeight, ALDimensionWidth, icon_);

  lb_ = std::make_shared<UILabel>();
  lb_->setBackgroundColor(UIColor::clearColor());
  lb_->setTextColor(UIColor::blackColor());
  lb_->setFont(UIFont::systemFontOfSize(13.5));
  lb_->setTextAlignment(NSTextAlignmentCenter);
  addSubview(lb_);
  // Without a height constraint the label keeps its text's own height.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(lb_, UIEdgeInsetsZero, ALEdgeTop);
}

void HomeItemView::setHighlighted(bool highlighted) {
  UIControl::setHighlighted(highlighted);
  // The icon has no image until the highlight is first set.
  icon_->setImage(highlighted ? highligthImage_ : normalImage_);
}
