/*
 * Builds the avatar row's views once in the constructor and pins them with auto layout: the label
 * 15 points from the left and the picture two points from the right, both centred vertically.
 * setIcon only starts a load and never clears the picture.
 */
#include "account/RightIconShowCell.h"

#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/ImageLoader.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

RightIconShowCell::RightIconShowCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  nameLabel_ = std::make_shared<UILabel>();
  nameLabel_->setText("头像");
  nameLabel_->setTextColor(UIColor::blackColor());
  nameLabel_->setFont(UIFont::systemFontOfSize(16.5));
  nameLabel_->setBackgroundColor(UIColor::clearColor());
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeLeft, 15);
  autoAlignAxisToSuperviewAxis(nameLabel_, ALAxisHorizontal);

  imgView_ = std::make_shared<UIImageView>();
  // Scale-to-fill stretches any avatar to the 54-point square without keeping its ratio. Clipping
  // makes the 4-point corner radius round the picture itself.
  imgView_->setContentMode(UIViewContentModeScaleToFill);
  imgView_->setClipsToBounds(true);
  imgView_->layer()->setCornerRadius(4);
  content->addSubview(imgView_);
  autoSetDimensionsToSize(imgView_, CGSizeMake(54, 54));
  autoPinEdgeToSuperviewEdge_withInset(imgView_, ALEdgeRight, 2);
  autoAlignAxisToSuperviewAxis(imgView_, ALAxisHorizontal);
}

void RightIconShowCell::setIcon(std::optional<std::string> icon) {
  icon_ = std::move(icon);
  // A reused row given an empty text keeps the previous avatar.
  if (icon_ && !icon_->empty()) {
    ImageLoader::setImageWithURL_placeholderImage(imgView_, NSURL::URLWithString(*icon_), nullptr);
  }
}

void RightIconShowCell::setSelected_animated(bool selected, bool animated) {
  // Only forwards to the base class; the row adds no selection styling of its own.
  UITableViewCell::setSelected_animated(selected, animated);
}
