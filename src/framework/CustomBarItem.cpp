/*
 * An icon-only control. One image view fills the control, and the highlighted and selected states
 * choose which of three stored images it shows.
 */
#include "framework/CustomBarItem.h"

#include "graphics/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIView+AutoLayout.h"

CustomBarItem::CustomBarItem() : CustomBarItem(CGRectZero) {}

CustomBarItem::CustomBarItem(const CGRect& frame) : UIControl(frame) { setUp(); }

CustomBarItem::CustomBarItem(const CGRect& frame, std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> pressImage,
                             std::shared_ptr<UIImage> selectedImage, long tag)
    : UIControl(frame) {
  // setUp runs first so the icon exists; the images are only stored here, so nothing shows until a
  // state changes.
  setUp();
  normalImage_ = std::move(image);
  highligthImage_ = std::move(pressImage);
  selectedImage_ = std::move(selectedImage);
  setTag(tag);
}

void CustomBarItem::setUp() {
  icon_ = std::make_shared<UIImageView>();
  icon_->setTranslatesAutoresizingMaskIntoConstraints(false);
  icon_->setContentMode(UIViewContentModeScaleAspectFit);
  addSubview(icon_);
  // The icon fills the control on every edge, with no inset.
  UIView_AutoLayout::autoPinEdgesToSuperviewEdgesWithInsets(icon_, UIEdgeInsetsZero);
}

void CustomBarItem::setHighlighted(bool highlighted) {
  UIControl::setHighlighted(highlighted);
  // While pressed the pressed image shows, whether the item is selected or not.
  if (isHighlighted())
    icon_->setImage(highligthImage_);
  else if (!isSelected())
    icon_->setImage(normalImage_);
  // Released while selected: the icon keeps what it shows.
}

void CustomBarItem::setSelected(bool selected) {
  UIControl::setSelected(selected);
  // Selecting shows the selected image and deselecting the normal one. The selected image stays
  // through a later release, since setHighlighted leaves it in place then.
  icon_->setImage(isSelected() ? selectedImage_ : normalImage_);
}
