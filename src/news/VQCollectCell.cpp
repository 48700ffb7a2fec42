/*
 * Lays out a favourite row in code over the news row's fields and fills it from a VQCollectObj.
 * The constructor builds the thumbnail, title, time, tag and separator with Auto Layout pins and
 * prepares a play-mark layer. setCollectObj then sets the text and picture and adds or removes the
 * mark and tag by type, so a reused row does not keep the marks of its last favourite.
 */
#include "news/VQCollectCell.h"

#include "foundation/NSURL.h"
#include "framework/SmallRowLayout.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/UIHelper.h"
#include "portal/VQCollectObj.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

namespace {

constexpr CGSize kCollectCellThumbSize{80, 50};

}  // namespace

VQCollectCell::VQCollectCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : VQNewsCell(style, std::move(reuseIdentifier), WithoutViews{}) {
  auto content = contentView();

  imgView_ = std::make_shared<UIImageView>();
  imgView_->setContentMode(UIViewContentModeScaleToFill);
  imgView_->setClipsToBounds(true);
  content->addSubview(imgView_);
  autoPinEdgeToSuperviewEdge_withInset(imgView_, ALEdgeLeft, 10);
  // Centred on the vertical axis, so the 80 × 50 thumbnail sits in the middle of any row height.
  autoAlignAxis_toSameAxisOfView(imgView_, ALAxisHorizontal, content);
  autoSetDimensionsToSize(imgView_, kCollectCellThumbSize);

  nameLabel_ = SmallRowLayout::label(15.5, UIColor::blackColor());
  nameLabel_->setNumberOfLines(2);
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeTop, 8);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeRight, 4);
  // The title starts 4 points right of the thumbnail and stops 4 points short of the right edge,
  // wrapping onto two lines.
  autoPinEdge_toEdge_ofView_withOffset(nameLabel_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  timeLable_ = SmallRowLayout::label(13, UIColor::lightGrayColor());
  content->addSubview(timeLable_);
  autoPinEdgeToSuperviewEdge_withInset(timeLable_, ALEdgeBottom, 6);
  autoPinEdge_toEdge_ofView_withOffset(timeLable_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  tagView_ = std::make_shared<UIImageView>();
  tagView_->setContentMode(UIViewContentModeScaleAspectFill);
  tagView_->setClipsToBounds(true);
  content->addSubview(tagView_);
  autoPinEdgeToSuperviewEdge_withInset(tagView_, ALEdgeRight, 8);
  autoPinEdgeToSuperviewEdge_withInset(tagView_, ALEdgeBottom, 4);
  // A fixed 40 × 20 box at the bottom right corner, below the end of the title.
  autoSetDimensionsToSize(tagView_, CGSizeMake(40, 20));

  btLine_ = UIHelper::separatorLine();
  content->addSubview(btLine_);
  // Pinned to the left, right and bottom edges and 0.5 high, so it runs along the row's bottom.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(btLine_, UIEdgeInsetsZero, ALEdgeTop);
  autoSetDimension_toSize(btLine_, ALDimensionHeight, 0.5);

  maskLayer_ = CALayer::layer();
  // The same size as the thumbnail, so the play mark covers all of it. It is made once per cell
  // and attached or detached by setCollectObj.
  maskLayer_->setFrame(CGRectMake(0, 0, kCollectCellThumbSize.width, kCollectCellThumbSize.height));
  maskLayer_->setContents(UIImage::imageNamed("video_playbtn_s.png"));
  maskLayer_->setOpacity(0.85);
}

void VQCollectCell::setCollectObj(std::shared_ptr<VQCollectObj> record) {
  collectObj_ = std::move(record);
  if (!collectObj_) return;
  nameLabel_->setText(collectObj_->name.value_or(""));
  timeLable_->setText(collectObj_->collecttime.value_or(""));

  auto placeholder = UIImage::imageNamed("defaultimg");
  // A missing or unparsable address leaves picture null and takes the placeholder branch.
  auto picture = collectObj_->basepicurl ? NSURL::URLWithString(*collectObj_->basepicurl) : nullptr;
  if (picture) {
    ImageLoader::setImageWithURL_placeholderImage(imgView_, picture, placeholder);
  } else {
    // The pending load of the row's previous favourite must not land here.
    ImageLoader::cancelCurrentImageLoad(imgView_);
    imgView_->setImage(placeholder);
  }

  // Type 1 gets the play mark and the video tag; any other type has both taken off.
  if (collectObj_->type == 1) {
    imgView_->layer()->addSublayer(maskLayer_);
    tagView_->setImage(UIImage::imageNamed("video_type.png"));
  } else {
    maskLayer_->removeFromSuperlayer();
    tagView_->setImage(nullptr);
  }
}
