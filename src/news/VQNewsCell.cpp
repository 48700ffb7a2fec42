/*
 * Builds the news row's views through SmallRowLayout and fills them from a news item in setObj,
 * which also sets the play mark and the title colour. itemReaded checks the shared read marks for
 * the item's mid and greys the title when it is marked, so an item opened elsewhere shows as read
 * on its next fill. The protected constructor lets a subclass skip all of these views, and setObj
 * then shows nothing.
 */
#include "news/VQNewsCell.h"

#include "framework/SmallRowLayout.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "portal/VQNewsObj.h"
#include "shell/ReadMarks.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace {

constexpr CGSize kNewsCellThumbSize{80, 50};

std::shared_ptr<UIColor> newsCellGrey() { return UIColorRGB255(170, 170, 170); }

}  // namespace

VQNewsCell::VQNewsCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();
  imgView_ = SmallRowLayout::addThumbnail(content, {kNewsCellThumbSize, 10, UIViewContentModeScaleToFill});

  nameLabel_ = SmallRowLayout::label(15.5, UIColor::blackColor());
  nameLabel_->setNumberOfLines(2);
  SmallRowLayout::addTitle(content, nameLabel_, imgView_, 4);

  timeLable_ = SmallRowLayout::label(13, newsCellGrey());
  hitsLabel_ = SmallRowLayout::label(13, newsCellGrey());
  SmallRowLayout::addDateAndHits(content, timeLable_, hitsLabel_, imgView_, 6);

  tagView_ = SmallRowLayout::addTag(content, CGSizeMake(20, 20), 4);
  btLine_ = SmallRowLayout::addSeparator(content);
  // The play mark covers the whole 80 × 50 thumbnail; setObj attaches it to the thumbnail only for
  // video items.
  maskLayer_ = SmallRowLayout::mark(CGRectMake(0, 0, kNewsCellThumbSize.width, kNewsCellThumbSize.height),
                                    "video_playbtn_s.png");
}

VQNewsCell::VQNewsCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier, WithoutViews)
    : UITableViewCell(style, std::move(reuseIdentifier)) {}

std::string VQNewsCell::dateText(const std::optional<std::string>& postTime) {
  return SmallRowLayout::dateText(postTime);
}

void VQNewsCell::setObj(std::shared_ptr<VQNewsObj> obj) {
  obj_ = std::move(obj);
  // A row built without the news row's views shows no news item.
  if (!obj_ || !hitsLabel_) return;
  nameLabel_->setText(obj_->name.value_or(""));
  timeLable_->setText(dateText(obj_->postTime));
  hitsLabel_->setText(obj_->hits.value_or(""));
  tagView_->setImage(UIImage::imageNamed("vod_click_count.png"));

  // Only the first URL is shown; an item without URLs passes nullptr.
  SmallRowLayout::showPicture(imgView_, obj_->imgURLs && !obj_->imgURLs->empty() ? obj_->imgURLs->front() : nullptr);

  if (obj_->vodid && !obj_->vodid->empty()) {
    // Added or removed on every fill, because a reused row may still carry the mark of a video
    // item shown before.
    imgView_->layer()->addSublayer(maskLayer_);
  } else {
    maskLayer_->removeFromSuperlayer();
  }

  // An item not yet flagged still gets a read-marks lookup, which may turn the title grey right
  // after it was set black.
  if (obj_->isRead) {
    nameLabel_->setTextColor(newsCellGrey());
  } else {
    nameLabel_->setTextColor(UIColor::blackColor());
    itemReaded(*this);
  }
}

void VQNewsCell::itemReaded(VQNewsCell& cell) {
  // A row without an item, or an item whose mid is not marked, is left as it is.
  if (!cell.obj_ || !ReadMarks::isMarked(cell.obj_->mid)) return;
  cell.obj_->isRead = true;
  cell.nameLabel_->setTextColor(newsCellGrey());
}
