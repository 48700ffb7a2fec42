/*
 * Builds the first row of a home section and fills it from one item. The constructor lays out a
 * 16:9 picture the width of the screen less 2 points on each side, a caption strip over its lower
 * edge, and a play badge layer that is made but not yet attached. setObj then sets the title,
 * starts the picture load or shows the placeholder, attaches or detaches the badge, and picks the
 * title colour. It asks the read marks only when the item is not already flagged read, so each
 * reuse of the cell sets every one of these parts again.
 */
#include "shell/MainPageLargeCell.h"

#include "framework/LaunchPictures.h"
#include "framework/VQLabelOnImage.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/VQImageObj.h"
#include "shell/ReadMarks.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"

namespace {

constexpr double kCaptionHeight = 30;
constexpr double kBadgeSize = 40;

bool largeCellIsVideo(const VQImageObj& item) { return item.vodid && !item.vodid->empty(); }

}  // namespace

MainPageLargeCell::MainPageLargeCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  // Example: on a 375-point screen the picture is 371 wide and 371 * 9 / 16 ≈ 208.7 high.
  const double width = UIScreen::mainScreen()->bounds().size.width - 4;
  const double height = width * 9 / 16;

  imgView_ = std::make_shared<UIImageView>(CGRectMake(2, 0, width, height));
  imgView_->setContentMode(UIViewContentModeScaleToFill);
  imgView_->setClipsToBounds(true);
  contentView()->addSubview(imgView_);

  // The strip lies inside the bottom 30 points of the picture, so the title is drawn over the
  // image and not below it.
  nameLabel_ = std::make_shared<VQLabelOnImage>(CGRectMake(2, height - kCaptionHeight, width, kCaptionHeight));
  nameLabel_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.65));
  contentView()->addSubview(nameLabel_);

  maskLayer_ = CALayer::layer();
  // Only the 40-point size is fixed here; setObj gives the position each time the badge is shown.
  maskLayer_->setFrame(CGRectMake(0, 0, kBadgeSize, kBadgeSize));
  maskLayer_->setContents(UIImage::imageNamed(LaunchPictures::kPlayBadge));
}

void MainPageLargeCell::setObj(std::shared_ptr<VQImageObj> obj) {
  obj_ = std::move(obj);
  // With a null item nothing is reset, so the cell keeps showing what it showed before.
  if (!obj_) return;
  nameLabel_->setText(obj_->name.value_or(""));

  auto placeholder = UIImage::imageNamed(LaunchPictures::kLargePlaceholder);
  if (obj_->picURL) {
    ImageLoader::setImageWithURL_placeholderImage(imgView_, obj_->picURL, placeholder);
  } else {
    // Cancelling first stops a load started for an earlier item from landing later over the
    // placeholder.
    ImageLoader::cancelCurrentImageLoad(imgView_);
    imgView_->setImage(placeholder);
  }

  if (largeCellIsVideo(*obj_)) {
    // Centred on the picture, measured from the width of the table that
    // holds the cell (the screen's before the cell is in one).
    auto holder = superview();
    const double width = (holder ? holder->bounds().size.width : UIScreen::mainScreen()->bounds().size.width) - 4;
    // width * 9 / 32 is half the 16:9 height, so the badge is centred both ways; for a width of
    // 371 that is (185.5, ≈104.3).
    maskLayer_->setPosition(CGPointMake(width / 2, width * 9 / 32));
    imgView_->layer()->addSublayer(maskLayer_);
  } else {
    maskLayer_->removeFromSuperlayer();
  }

  if (obj_->isRead) {
    nameLabel_->setTextColor(UIColor::lightGrayColor());
  } else {
    nameLabel_->setTextColor(UIColor::whiteColor());
    // The title turns white first and goes grey again only if the item's id is found among the
    // read marks.
    itemReaded(*this);
  }
}

void MainPageLargeCell::itemReaded(MainPageLargeCell& cell) {
  // A missing id also ends here, since the read-mark lookup answers false without one.
  if (!cell.obj_ || !ReadMarks::isMarked(cell.obj_->mid)) return;
  cell.obj_->isRead = true;
  cell.nameLabel_->setTextColor(UIColor::lightGrayColor());
}
