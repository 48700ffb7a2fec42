/*
 * Lays out a topic row once in the constructor with SmallRowLayout, and setObj fills it for each
 * record. The two mark layers are made once and moved on or off the picture's layer on each fill,
 * so a reused row never shows both. The title's grey comes from the record's read flag or, when it
 * is unread, from the shared read marks.
 */
#include "account/VQActiveVoteCell.h"

#include <cmath>

#include "foundation/NSDate.h"
#include "foundation/NSDateFormatter.h"
#include "foundation/NumberText.h"
#include "framework/SmallRowLayout.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "portal/VQActiveVoeteObj.h"
#include "shell/ReadMarks.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace {

// The play mark's frame reuses this size so that it covers the picture exactly.
constexpr CGSize kActiveVoteThumbSize{70, 60};

}  // namespace

VQActiveVoteCell::VQActiveVoteCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();
  imgView_ = SmallRowLayout::addThumbnail(content, {kActiveVoteThumbSize, 8, UIViewContentModeScaleAspectFit});

  nameLabel_ = SmallRowLayout::label(16, UIColor::blackColor());
  nameLabel_->setNumberOfLines(1);
  SmallRowLayout::addTitle(content, nameLabel_, imgView_, 4);

  timeLable_ = SmallRowLayout::label(13, UIColor::lightGrayColor());
  hitsLabel_ = SmallRowLayout::label(13, UIColor::lightGrayColor());
  SmallRowLayout::addDateAndHits(content, timeLable_, hitsLabel_, imgView_, 4);

  tagView_ = SmallRowLayout::addTag(content, CGSizeMake(20, 20), 2);
  btLine_ = SmallRowLayout::addSeparator(content);

  // The play mark covers the picture; the vote mark sits at its top right,
  // centred at (56, 8).
  maskLayer_ = SmallRowLayout::mark(CGRectMake(0, 0, kActiveVoteThumbSize.width, kActiveVoteThumbSize.height),
                                    "video_playbtn_s.png");
  // The mark is 30×20 with its origin at 56 − 15 = 41 and 8 − 10 = −2, so its top lies 2 points
  // above the picture's top.
  maskLayer2_ = SmallRowLayout::mark(CGRectMake(56 - 15, 8 - 10, 30, 20), "active_vote_show_s.png");
}

std::string VQActiveVoteCell::dateText(const std::optional<std::string>& postTime) {
  if (!postTime) return "";
  std::size_t used = 0;
  // Only the leading number is read: "1500000000abc" uses 10 characters and gives 1500000000.
  // Nothing read, or an infinite or NaN value, gives an empty date.
  const double seconds = NumberText::leading(*postTime, &used);
  if (used == 0 || !std::isfinite(seconds)) return "";
  return NSDateFormatter::format(NSDate::dateWithTimeIntervalSince1970(seconds), "yyyy-MM-dd");
}

void VQActiveVoteCell::setObj(std::shared_ptr<VQActiveVoeteObj> obj) {
  obj_ = std::move(obj);
  // No record (a row past the end of the list) shows a blank row, not the
  // topic this reused row showed before.
  static const auto noTopic = std::make_shared<VQActiveVoeteObj>();
  // The shared empty record gives empty name, date and hit texts, so a reused row does not keep
  // the old topic's texts.
  const auto& topic = obj_ ? obj_ : noTopic;
  nameLabel_->setText(topic->name.value_or(""));
  timeLable_->setText(dateText(topic->postTime));
  hitsLabel_->setText(topic->hits.value_or(""));
  tagView_->setImage(UIImage::imageNamed("vod_click_count.png"));

  // Only the first image URL is shown; a missing or empty list passes null.
  SmallRowLayout::showPicture(imgView_, topic->imgURLs && !topic->imgURLs->empty() ? topic->imgURLs->front() : nullptr);

  // The vote mark takes precedence over the play mark, even when a vote topic also has a video.
  if (topic->ifvote == 1) {
    maskLayer_->removeFromSuperlayer();
    imgView_->layer()->addSublayer(maskLayer2_);
  } else {
    maskLayer2_->removeFromSuperlayer();
    if (topic->vodid && !topic->vodid->empty()) {
      imgView_->layer()->addSublayer(maskLayer_);
    } else {
      maskLayer_->removeFromSuperlayer();
    }
  }

  // A record already marked read is not looked up again. An unread one is checked against the read
  // marks, which can turn its title grey at once.
  if (topic->isRead) {
    nameLabel_->setTextColor(UIColor::lightGrayColor());
  } else {
    nameLabel_->setTextColor(UIColor::blackColor());
    itemReaded(*this);
  }
}

void VQActiveVoteCell::itemReaded(VQActiveVoteCell& cell) {
  // The record is changed in place, so a later setObj of the same record takes the grey path
  // without asking the read marks.
  if (!cell.obj_ || !ReadMarks::isMarked(cell.obj_->mid)) return;
  cell.obj_->isRead = true;
  cell.nameLabel_->setTextColor(UIColor::lightGrayColor());
}
