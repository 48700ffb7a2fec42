/*
 * Builds a column row once at construction and refills it through setLiveObj on reuse. The logo is
 * a fixed 80 by 50 box, 10 in from the left and centred vertically. The name and the description
 * start 4 to its right and stop 4 from the right edge, with the description 4 below the name. A
 * 0.5-point line spans the bottom edge.
 */
#include "news/VideoLMCell.h"

#include "framework/SmallRowLayout.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/LMObject.h"
#include "portal/UIHelper.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

VideoLMCell::VideoLMCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  imgView_ = std::make_shared<UIImageView>();
  imgView_->setContentMode(UIViewContentModeScaleToFill);
  imgView_->setClipsToBounds(true);
  content->addSubview(imgView_);
  autoPinEdgeToSuperviewEdge_withInset(imgView_, ALEdgeLeft, 10);
  autoAlignAxis_toSameAxisOfView(imgView_, ALAxisHorizontal, content);
  autoSetDimensionsToSize(imgView_, CGSizeMake(80, 50));

  nameLabel_ = SmallRowLayout::label(16, UIColor::blackColor());
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeTop, 8);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeRight, 4);
  autoPinEdge_toEdge_ofView_withOffset(nameLabel_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  contentLabel_ = SmallRowLayout::label(13, UIColor::grayColor());
  // Two lines broken at any character, so a long description fills both lines before it is cut.
  contentLabel_->setNumberOfLines(2);
  contentLabel_->setLineBreakMode(NSLineBreakByCharWrapping);
  content->addSubview(contentLabel_);
  autoPinEdge_toEdge_ofView_withOffset(contentLabel_, ALEdgeTop, ALEdgeBottom, nameLabel_, 4);
  autoPinEdgeToSuperviewEdge_withInset(contentLabel_, ALEdgeRight, 4);
  autoPinEdge_toEdge_ofView_withOffset(contentLabel_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  btLine_ = UIHelper::separatorLine();
  content->addSubview(btLine_);
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(btLine_, UIEdgeInsetsZero, ALEdgeTop);
  autoSetDimension_toSize(btLine_, ALDimensionHeight, 0.5);
}

void VideoLMCell::setLiveObj(std::shared_ptr<LMObject> liveObj) {
  liveObj_ = std::move(liveObj);
  // A null column is only stored; the labels and the image keep what they showed.
  if (!liveObj_) return;
  nameLabel_->setText(liveObj_->name.value_or(""));
  contentLabel_->setText(liveObj_->desc.value_or(""));
  auto placeholder = UIImage::imageNamed("defaultimg");
  if (liveObj_->logo) {
    // The placeholder shows until the logo arrives.
    ImageLoader::setImageWithURL_placeholderImage(imgView_, liveObj_->logo, placeholder);
  } else {
    // The pending logo of the column shown before must not land here.
    ImageLoader::cancelCurrentImageLoad(imgView_);
    imgView_->setImage(placeholder);
  }
}
