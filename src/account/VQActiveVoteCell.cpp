#include "account/VQActiveVoteCell.h"

#include <cmath>
#include <cstdlib>

#include "foundation/NSDate.h"
#include "foundation/NSDateFormatter.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/UIHelper.h"
#include "portal/VQActiveVoeteObj.h"
#include "shell/MainPageSmallCell.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

namespace {

constexpr CGSize kActiveVoteThumbSize{70, 60};

std::shared_ptr<UILabel> activeVoteCellLabel(double fontSize, const std::shared_ptr<UIColor>& color) {
  auto label = std::make_shared<UILabel>();
  label->setFont(UIFont::systemFontOfSize(fontSize));
  label->setTextColor(color);
  label->setBackgroundColor(UIColor::clearColor());
  return label;
}

std::shared_ptr<CALayer> activeVoteMark(const CGRect& frame, const char* image) {
  auto mark = CALayer::layer();
  mark->setFrame(frame);
  mark->setContents(UIImage::imageNamed(image));
  mark->setOpacity(0.85);
  return mark;
}

}  // namespace

VQActiveVoteCell::VQActiveVoteCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  imgView_ = std::make_shared<UIImageView>();
  imgView_->setContentMode(UIViewContentModeScaleAspectFit);
  imgView_->setClipsToBounds(true);
  content->addSubview(imgView_);
  autoPinEdgeToSuperviewEdge_withInset(imgView_, ALEdgeLeft, 8);
  autoAlignAxis_toSameAxisOfView(imgView_, ALAxisHorizontal, content);
  autoSetDimensionsToSize(imgView_, kActiveVoteThumbSize);

  nameLabel_ = activeVoteCellLabel(16, UIColor::blackColor());
  nameLabel_->setNumberOfLines(1);
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeTop, 8);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeRight, 4);
  autoPinEdge_toEdge_ofView_withOffset(nameLabel_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  timeLable_ = activeVoteCellLabel(13, UIColor::lightGrayColor());
  content->addSubview(timeLable_);
  autoPinEdgeToSuperviewEdge_withInset(timeLable_, ALEdgeBottom, 4);
  autoPinEdge_toEdge_ofView_withOffset(timeLable_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  hitsLabel_ = activeVoteCellLabel(13, UIColor::lightGrayColor());
  content->addSubview(hitsLabel_);
  autoAlignAxis_toSameAxisOfView(hitsLabel_, ALAxisHorizontal, timeLable_);
  autoPinEdgeToSuperviewEdge_withInset(hitsLabel_, ALEdgeRight, 32);

  tagView_ = std::make_shared<UIImageView>();
  tagView_->setContentMode(UIViewContentModeScaleAspectFill);
  tagView_->setClipsToBounds(true);
  content->addSubview(tagView_);
  autoPinEdgeToSuperviewEdge_withInset(tagView_, ALEdgeRight, 8);
  autoPinEdgeToSuperviewEdge_withInset(tagView_, ALEdgeBottom, 2);
  autoSetDimensionsToSize(tagView_, CGSizeMake(20, 20));

  btLine_ = UIHelper::separatorLine();
  content->addSubview(btLine_);
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(btLine_, UIEdgeInsetsZero, ALEdgeTop);
  autoSetDimension_toSize(btLine_, ALDimensionHeight, 0.5);

  // The play mark covers the picture; the vote mark sits at its top right,
  // centred at (56, 8).
  maskLayer_ = activeVoteMark(CGRectMake(0, 0, kActiveVoteThumbSize.width, kActiveVoteThumbSize.height),
                              "video_playbtn_s.png");
  maskLayer2_ = activeVoteMark(CGRectMake(56 - 15, 8 - 10, 30, 20), "active_vote_show_s.png");
}

std::string VQActiveVoteCell::dateText(const std::optional<std::string>& postTime) {
  if (!postTime) return "";
  const char* text = postTime->c_str();
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || !std::isfinite(seconds)) return "";
  return NSDateFormatter::format(NSDate::dateWithTimeIntervalSince1970(seconds), "yyyy-MM-dd");
}

void VQActiveVoteCell::setObj(std::shared_ptr<VQActiveVoeteObj> obj) {
  obj_ = std::move(obj);
  // No record (a row past the end of the list) shows a blank row, not the
  // topic this reused row showed before.
  static const auto noTopic = std::make_shared<VQActiveVoeteObj>();
  const auto& topic = obj_ ? obj_ : noTopic;
  nameLabel_->setText(topic->name.value_or(""));
  timeLable_->setText(dateText(topic->postTime));
  hitsLabel_->setText(topic->hits.value_or(""));
  tagView_->setImage(UIImage::imageNamed("vod_click_count.png"));

  auto placeholder = UIImage::imageNamed("defaultimg");
  std::shared_ptr<NSURL> picture = topic->imgURLs && !topic->imgURLs->empty() ? topic->imgURLs->front() : nullptr;
  if (picture) {
    ImageLoader::setImageWithURL_placeholderImage(imgView_, picture, placeholder);
  } else {
    imgView_->setImage(placeholder);  // also stops a picture still loading for an earlier topic
  }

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

  if (topic->isRead) {
    nameLabel_->setTextColor(UIColor::lightGrayColor());
  } else {
    nameLabel_->setTextColor(UIColor::blackColor());
    itemReaded(*this);
  }
}

void VQActiveVoteCell::itemReaded(VQActiveVoteCell& cell) {
  if (!cell.obj_ || !MainPageCellReadMark::isMarked(cell.obj_->mid)) return;
  cell.obj_->isRead = true;
  cell.nameLabel_->setTextColor(UIColor::lightGrayColor());
}
