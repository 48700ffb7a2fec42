/*
 * A control with an icon at the top and a bold white centred label at the bottom, both placed by
 * Auto Layout in setUp. Only the pressed state is handled: it swaps the icon image and greys the
 * label, and releasing restores both.
 */
#include "framework/CustomButton.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

CustomButton::CustomButton() : CustomButton(CGRectZero) {}

CustomButton::CustomButton(const CGRect& frame) : UIControl(frame) { setUp(); }

CustomButton::CustomButton(const CGRect& frame, const std::string& title, std::shared_ptr<UIImage> image,
                           std::shared_ptr<UIImage> selectedImage)
    : UIControl(frame) {
  setUp();
  lb_->setText(title);
  normalImage_ = std::move(image);
  // The image passed as selectedImage is the one shown while pressed.
  highligthImage_ = std::move(selectedImage);
}

void CustomButton::setUp() {
  icon_ = std::make_shared<UIImageView>();
  icon_->setTranslatesAutoresizingMaskIntoConstraints(false);
  icon_->setContentMode(UIViewContentModeScaleAspectFit);
  addSubview(icon_);
  // The icon is inset 5 points from the top, left and right edges, and its bottom is left free.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(icon_, UIEdgeInsetsMake(5, 5, 5, 5), ALEdgeBottom);
  // Height tied to its own width makes the icon square. A 60-wide button gives a 50×50 icon.
  autoMatchDimension_toDimension_ofView(icon_, ALDimensionHeight, ALDimensionWidth, icon_);

  lb_ = std::make_shared<UILabel>();
  lb_->setTranslatesAutoresizingMaskIntoConstraints(false);
  lb_->setBackgroundColor(UIColor::clearColor());
  lb_->setTextColor(UIColor::whiteColor());
  lb_->setFont(UIFont::boldSystemFontOfSize(17.5));
  lb_->setTextAlignment(NSTextAlignmentCenter);
  addSubview(lb_);
  // The label is pinned to the bottom, left and right with 5-point side insets; its top is free,
  // so its height comes from the text.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(lb_, UIEdgeInsetsMake(0, 5, 0, 5), ALEdgeTop);
}

void CustomButton::updateTitle(const std::string& title) { lb_->setText(title); }

void CustomButton::setHighlighted(bool highlighted) {
  UIControl::setHighlighted(highlighted);
  if (isHighlighted()) {
    icon_->setImage(highligthImage_);
    // Grey while pressed; white again on release.
    lb_->setTextColor(UIColorRGB255(140, 140, 140));
  } else {
    icon_->setImage(normalImage_);
    lb_->setTextColor(UIColor::whiteColor());
  }
}
