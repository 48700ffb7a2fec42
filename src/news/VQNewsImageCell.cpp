/*
 * Lays out a title and three pictures in a row with Auto Layout in the constructor. setObj fills
 * them from a news item, loading each picture by URL through ImageLoader with a placeholder.
 * prepareForReuse cancels and clears the three loads, so a recycled row cannot show an older
 * item's pictures. The row's height comes from the table, and the pictures take whatever the title
 * and the margins leave.
 */
#include "news/VQNewsImageCell.h"

#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/UIHelper.h"
#include "portal/VQNewsObj.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

namespace {

constexpr double kImageCellMargin = 8;
constexpr double kImageCellTitleGap = 4;
// Separator height; the pictures stop 8 plus this above the bottom edge.
constexpr double kImageCellLineHeight = 0.5;

std::shared_ptr<UIImageView> imageCellPicture(const std::shared_ptr<UIView>& content) {
  auto picture = std::make_shared<UIImageView>();
  picture->setContentMode(UIViewContentModeScaleAspectFill);
  // Aspect fill can spill past the frame, so clipping keeps each picture inside its box.
  picture->setClipsToBounds(true);
  content->addSubview(picture);
  return picture;
}

}  // namespace

VQNewsImageCell::VQNewsImageCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  nameLabel_ = std::make_shared<UILabel>();
  nameLabel_->setFont(UIFont::systemFontOfSize(16));
  nameLabel_->setTextColor(UIColor::blackColor());
  nameLabel_->setBackgroundColor(UIColor::clearColor());
  content->addSubview(nameLabel_);
  // Pinned to the top, left and right with 8-point insets; its height comes from its text.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(
      nameLabel_, UIEdgeInsetsMake(kImageCellMargin, kImageCellMargin, 0, kImageCellMargin), ALEdgeBottom);

  imgView1_ = imageCellPicture(content);
  imgView2_ = imageCellPicture(content);
  imgView3_ = imageCellPicture(content);
  btLine_ = UIHelper::separatorLine();
  content->addSubview(btLine_);

  // Three equal pictures with 8 between them and at either side, from 4 under
  // the title down to 8 above the separator on the bottom edge. The layout
  // pass places each view from its own constraints, so the shares of the
  // width and the height left are written out for the first picture and the
  // others follow it.
  NSLayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
      imgView1_, NSLayoutAttributeWidth, NSLayoutRelationEqual, content, NSLayoutAttributeWidth, 1.0 / 3,
      -4 * kImageCellMargin / 3)
      ->setActive(true);
  // The width rule above gives each picture a third of the content width less 32/3; on 375 points
  // that is 114.33, and three pictures plus four 8-point gaps make 375.
  autoPinEdgeToSuperviewEdge_withInset(imgView1_, ALEdgeLeft, kImageCellMargin);
  autoPinEdge_toEdge_ofView_withOffset(imgView1_, ALEdgeTop, ALEdgeBottom, nameLabel_, kImageCellTitleGap);
  autoPinEdgeToSuperviewEdge_withInset(imgView1_, ALEdgeBottom, kImageCellMargin + kImageCellLineHeight);

  // Each later picture sits 8 right of the one before it and copies the first picture's centre
  // line, width and height.
  for (const auto& [picture, left] : {std::pair{imgView2_, imgView1_}, std::pair{imgView3_, imgView2_}}) {
    autoPinEdge_toEdge_ofView_withOffset(picture, ALEdgeLeft, ALEdgeRight, left, kImageCellMargin);
    autoAlignAxis_toSameAxisOfView(picture, ALAxisHorizontal, imgView1_);
    autoMatchDimension_toDimension_ofView(picture, ALDimensionWidth, ALDimensionWidth, imgView1_);
    autoMatchDimension_toDimension_ofView(picture, ALDimensionHeight, ALDimensionHeight, imgView1_);
  }

  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(btLine_, UIEdgeInsetsZero, ALEdgeTop);
  autoSetDimension_toSize(btLine_, ALDimensionHeight, kImageCellLineHeight);
}

void VQNewsImageCell::setObj(std::shared_ptr<VQNewsObj> obj) {
  obj_ = std::move(obj);
  if (!obj_) return;
  nameLabel_->setText(obj_->name.value_or(""));
  // One placeholder shared by all three loads.
  auto placeholder = UIImage::imageNamed("defaultimg");
  const std::shared_ptr<UIImageView> pictures[] = {imgView1_, imgView2_, imgView3_};
  for (std::size_t k = 0; k < 3; ++k) {
    // Views beyond the item's URLs are not touched here; for a reused row prepareForReuse has
    // already cleared them.
    if (obj_->imgURLs && k < obj_->imgURLs->size())
      ImageLoader::setImageWithURL_placeholderImage(pictures[k], (*obj_->imgURLs)[k], placeholder);
  }
}

void VQNewsImageCell::prepareForReuse() {
  UITableViewCell::prepareForReuse();
  // Each load is cancelled before the image is cleared, so a late result cannot fill the view
  // again.
  for (const auto& picture : {imgView1_, imgView2_, imgView3_}) {
    ImageLoader::cancelCurrentImageLoad(picture);
    picture->setImage(nullptr);
  }
}
