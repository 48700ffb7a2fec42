/*
 * Moves a button's image to the right of its title by shifting the title and image edge insets
 * after sizing the button to fit.
 */
#include "portal/UIButton+XB.h"

#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace UIButton_XB {

void moveImageToRightSide(const std::shared_ptr<UIButton>& button) {
  if (!button) return;
  button->sizeToFit();
  // Place the title and image for the new size before reading their widths.
  button->layoutIfNeeded();
  const double titleWidth = button->titleLabel()->frame().size.width;
  const double imageWidth = button->imageView()->frame().size.width;
  // With zero insets, a width of 100, a title of 60 and an image of 20 give a space of 20: the
  // title's left inset becomes -20 and the image's becomes +80.
  const double space = button->frame().size.width - titleWidth - imageWidth;

  const UIEdgeInsets title = button->titleEdgeInsets();
  button->setTitleEdgeInsets(
      UIEdgeInsetsMake(title.top, title.left - imageWidth, title.bottom, imageWidth - title.right));
  const UIEdgeInsets image = button->imageEdgeInsets();
  button->setImageEdgeInsets(
      UIEdgeInsetsMake(image.top, image.left + space + titleWidth, image.bottom, image.right - titleWidth - space));
}

}  // namespace UIButton_XB
