/*
 * Lays out one list row with Auto Layout inside its content view: a rounded logo, a name label
 * just right of it, a playing indicator at the top right and a hairline along the bottom.
 * setLiveObj then fills these views from the station, using livetype to choose whether the radio
 * indicator images are shown.
 */
#include "broadcast/VQLiveCell.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/UIHelper.h"
#include "portal/VQLiveObj.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

VQLiveCell::VQLiveCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  imgView_ = std::make_shared<UIImageView>();
  imgView_->setContentMode(UIViewContentModeScaleToFill);
  imgView_->layer()->setCornerRadius(5);
  imgView_->setClipsToBounds(true);
  content->addSubview(imgView_);
  // Logo: 10 points from the left edge, centred vertically, 80 by 50.
  autoPinEdgeToSuperviewEdge_withInset(imgView_, ALEdgeLeft, 10);
  autoAlignAxisToSuperviewAxis(imgView_, ALAxisHorizontal);
  autoSetDimensionsToSize(imgView_, CGSizeMake(80, 50));

  nameLabel_ = std::make_shared<UILabel>();
  nameLabel_->setBackgroundColor(UIColor::clearColor());
  nameLabel_->setTextColor(UIColor::blackColor());
  nameLabel_->setFont(UIFont::systemFontOfSize(18));
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeTop, 20);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeRight, 30);
  // The name label's left edge sits 4 points past the logo's right edge; its top is 20 and its
  // right 30 points in.
  autoPinEdge_toEdge_ofView_withOffset(nameLabel_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  imgPlaying_ = std::make_shared<UIImageView>();
  imgPlaying_->setContentMode(UIViewContentModeScaleToFill);
  imgPlaying_->setClipsToBounds(true);
  content->addSubview(imgPlaying_);
  autoPinEdgeToSuperviewEdge_withInset(imgPlaying_, ALEdgeRight, 10);
  autoPinEdgeToSuperviewEdge_withInset(imgPlaying_, ALEdgeTop, 10);
  // Indicator: 50 by 50, 10 points in from the right and the top.
  autoSetDimensionsToSize(imgPlaying_, CGSizeMake(50, 50));

  btLine_ = UIHelper::separatorLine();
  btLine_->setTranslatesAutoresizingMaskIntoConstraints(false);
  content->addSubview(btLine_);
  autoPinEdgeToSuperviewEdge_withInset(btLine_, ALEdgeLeft, 0);
  autoPinEdgeToSuperviewEdge_withInset(btLine_, ALEdgeRight, 0);
  autoPinEdgeToSuperviewEdge_withInset(btLine_, ALEdgeBottom, 0);
  // A half-point line pinned to the left, right and bottom edges.
  autoSetDimension_toSize(btLine_, ALDimensionHeight, 0.5);
}

void VQLiveCell::setLiveObj(std::shared_ptr<VQLiveObj> liveObj) {
  liveObj_ = std::move(liveObj);
  // A missing station or a missing name both give an empty label.
  nameLabel_->setText(liveObj_ ? liveObj_->name.value_or("") : std::string());
  // Radio rows get the idle image and the playing image as the highlighted one; UIKit shows the
  // latter while the row is selected.
  if (livetype_ == 1) {
    imgPlaying_->setImage(UIImage::imageNamed("radio_noplay.png"));
    imgPlaying_->setHighlightedImage(UIImage::imageNamed("radio_playing.png"));
  } else {
    // Other types clear both images, so a reused radio row shows no indicator.
    imgPlaying_->setImage(nullptr);
    imgPlaying_->setHighlightedImage(nullptr);
  }
  // With a picture URL the placeholder shows until the image loads; without one the default image
  // stays.
  if (liveObj_ && liveObj_->picURL) {
    ImageLoader::setImageWithURL_placeholderImage(imgView_, liveObj_->picURL, UIImage::imageNamed("defaultimg"));
  } else {
    imgView_->setImage(UIImage::imageNamed("defaultimg"));
  }
}
