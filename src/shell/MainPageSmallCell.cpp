/*
 * Builds the following rows of a home section and fills them from one item, in the same steps as
 * the large cell. The constructor uses SmallRowLayout to place the thumbnail, the two-line title
 * beside it, the tag, the separator and a play badge layer that is not yet attached. setObj sets
 * the title and thumbnail, then the badge and the video tag together, then the title colour,
 * checking the read marks only for items not yet flagged read.
 */
#include "shell/MainPageSmallCell.h"

#include "framework/SmallRowLayout.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "portal/VQImageObj.h"
#include "shell/ReadMarks.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace {

constexpr CGSize kThumbSize{80, 50};

bool smallCellIsVideo(const VQImageObj& item) { return item.vodid && !item.vodid->empty(); }

}  // namespace

MainPageSmallCell::MainPageSmallCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();
  imgView_ = SmallRowLayout::addThumbnail(content, {kThumbSize, 10, UIViewContentModeScaleToFill});

  nameLabel_ = SmallRowLayout::label(15, UIColor::blackColor());
  nameLabel_->setNumberOfLines(2);
  // Wrapping by character lets a title with no spaces still fill both lines before it is cut.
  nameLabel_->setLineBreakMode(NSLineBreakByCharWrapping);
  SmallRowLayout::addTitle(content, nameLabel_, imgView_, 8);

  tagView_ = SmallRowLayout::addTag(content, CGSizeMake(40, 20), 12);
  btLine_ = SmallRowLayout::addSeparator(content);
  // The badge layer has the thumbnail's full 80 by 50 frame, so it covers the whole picture once
  // attached.
  maskLayer_ = SmallRowLayout::mark(CGRectMake(0, 0, kThumbSize.width, kThumbSize.height), "video_playbtn_s.png");
}

void MainPageSmallCell::setObj(std::shared_ptr<VQImageObj> obj) {
  obj_ = std::move(obj);
  if (!obj_) return;
  nameLabel_->setText(obj_->name.value_or(""));

  SmallRowLayout::showPicture(imgView_, obj_->picURL);

  if (smallCellIsVideo(*obj_)) {
    imgView_->layer()->addSublayer(maskLayer_);
    // The tag picture is set for videos and cleared otherwise, so a reused cell loses the tag of
    // an earlier video item.
    tagView_->setImage(UIImage::imageNamed("video_type.png"));
  } else {
    maskLayer_->removeFromSuperlayer();
    tagView_->setImage(nullptr);
  }

  if (obj_->isRead) {
    nameLabel_->setTextColor(UIColor::lightGrayColor());
  } else {
    nameLabel_->setTextColor(UIColor::blackColor());
    // The title turns black first and goes grey again only if the item's id is found among the
    // read marks.
    itemReaded(*this);
  }
}

void MainPageSmallCell::itemReaded(MainPageSmallCell& cell) {
  if (!cell.obj_ || !ReadMarks::isMarked(cell.obj_->mid)) return;
  cell.obj_->isRead = true;
  cell.nameLabel_->setTextColor(UIColor::lightGrayColor());
}
