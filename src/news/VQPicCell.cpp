/*
 * Lays out a gallery row once at construction and fills it per set through setObj. The picture is
 * pinned 2 points in from the top and sides and kTextBand from the bottom, and the label sits 5
 * below it, inside that band.
 */
#include "news/VQPicCell.h"

#include "foundation/NSURL.h"
#include "framework/LaunchPictures.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/VQPicListObj.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

VQPicCell::VQPicCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  imgv_ = std::make_shared<UIImageView>();
  imgv_->setContentMode(UIViewContentModeScaleToFill);
  imgv_->setClipsToBounds(true);
  content->addSubview(imgv_);
  autoPinEdgesToSuperviewEdgesWithInsets(imgv_, UIEdgeInsetsMake(2, 2, kTextBand, 2));

  nameLabel_ = std::make_shared<UILabel>();
  nameLabel_->setBackgroundColor(UIColor::clearColor());
  nameLabel_->setTextColor(UIColor::blackColor());
  nameLabel_->setFont(UIFont::systemFontOfSize(16));
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeLeft, 10);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeRight, 10);
  autoPinEdge_toEdge_ofView_withOffset(nameLabel_, ALEdgeTop, ALEdgeBottom, imgv_, 5);
}

void VQPicCell::setObj(std::shared_ptr<VQPicListObj> obj) {
  obj_ = std::move(obj);
  // A null set passes a null URL, so only the large placeholder is shown.
  ImageLoader::setImageWithURL_placeholderImage(imgv_, obj_ ? obj_->picURL : nullptr,
                                                UIImage::imageNamed(LaunchPictures::kLargePlaceholder));
  // Text is set on every call, empty for a null set or a missing description, so a reused row
  // never keeps the previous set's text.
  nameLabel_->setText(obj_ ? obj_->desc.value_or("") : std::string());
}
