#include "news/VQNewsCell.h"

#include "foundation/JSON.h"
#include "foundation/NSDate.h"
#include "foundation/NSDateFormatter.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/UIHelper.h"
#include "portal/VQNewsObj.h"
#include "shell/MainPageSmallCell.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

namespace {

constexpr CGSize kNewsCellThumbSize{80, 50};

std::shared_ptr<UIColor> newsCellGrey() { return UIColorRGB255(170, 170, 170); }

std::shared_ptr<UILabel> newsCellLabel(double fontSize, const std::shared_ptr<UIColor>& color) {
  auto label = std::make_shared<UILabel>();
  label->setFont(UIFont::systemFontOfSize(fontSize));
  label->setTextColor(color);
  label->setBackgroundColor(UIColor::clearColor());
  return label;
}

}  // namespace

VQNewsCell::VQNewsCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  imgView_ = std::make_shared<UIImageView>();
  imgView_->setContentMode(UIViewContentModeScaleToFill);
  imgView_->setClipsToBounds(true);
  content->addSubview(imgView_);
  autoSetDimensionsToSize(imgView_, kNewsCellThumbSize);
  autoPinEdgeToSuperviewEdge_withInset(imgView_, ALEdgeLeft, 10);
  autoAlignAxis_toSameAxisOfView(imgView_, ALAxisHorizontal, content);

  nameLabel_ = newsCellLabel(15.5, UIColor::blackColor());
  nameLabel_->setNumberOfLines(2);
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeTop, 8);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeRight, 4);
  autoPinEdge_toEdge_ofView_withOffset(nameLabel_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  timeLable_ = newsCellLabel(13, newsCellGrey());
  content->addSubview(timeLable_);
  autoPinEdgeToSuperviewEdge_withInset(timeLable_, ALEdgeBottom, 6);
  autoPinEdge_toEdge_ofView_withOffset(timeLable_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  hitsLabel_ = newsCellLabel(13, newsCellGrey());
  content->addSubview(hitsLabel_);
  autoAlignAxis_toSameAxisOfView(hitsLabel_, ALAxisHorizontal, timeLable_);
  autoPinEdgeToSuperviewEdge_withInset(hitsLabel_, ALEdgeRight, 32);

  tagView_ = std::make_shared<UIImageView>();
  tagView_->setContentMode(UIViewContentModeScaleAspectFill);
  tagView_->setClipsToBounds(true);
  content->addSubview(tagView_);
  autoSetDimensionsToSize(tagView_, CGSizeMake(20, 20));
  autoPinEdgeToSuperviewEdge_withInset(tagView_, ALEdgeRight, 8);
  autoPinEdgeToSuperviewEdge_withInset(tagView_, ALEdgeBottom, 4);

  btLine_ = UIHelper::separatorLine();
  content->addSubview(btLine_);
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(btLine_, UIEdgeInsetsZero, ALEdgeTop);
  autoSetDimension_toSize(btLine_, ALDimensionHeight, 0.5);

  maskLayer_ = CALayer::layer();
  maskLayer_->setFrame(CGRectMake(0, 0, kNewsCellThumbSize.width, kNewsCellThumbSize.height));
  maskLayer_->setContents(UIImage::imageNamed("video_playbtn_s.png"));
  maskLayer_->setOpacity(0.85);
}

VQNewsCell::VQNewsCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier, WithoutViews)
    : UITableViewCell(style, std::move(reuseIdentifier)) {}

std::string VQNewsCell::dateText(const std::optional<std::string>& postTime) {
  const double seconds = postTime ? JSON::doubleValueOfText(*postTime) : 0;
  return NSDateFormatter::format(NSDate::dateWithTimeIntervalSince1970(seconds), "yyyy-MM-dd");
}

void VQNewsCell::setObj(std::shared_ptr<VQNewsObj> obj) {
  obj_ = std::move(obj);
  // A row built without the news row's views shows no news item.
  if (!obj_ || !hitsLabel_) return;
  nameLabel_->setText(obj_->name.value_or(""));
  timeLable_->setText(dateText(obj_->postTime));
  hitsLabel_->setText(obj_->hits.value_or(""));
  tagView_->setImage(UIImage::imageNamed("vod_click_count.png"));

  auto placeholder = UIImage::imageNamed("defaultimg");
  std::shared_ptr<NSURL> picture = obj_->imgURLs && !obj_->imgURLs->empty() ? obj_->imgURLs->front() : nullptr;
  if (picture) {
    ImageLoader::setImageWithURL_placeholderImage(imgView_, picture, placeholder);
  } else {
    // The pending load of the row's previous item must not land here.
    ImageLoader::cancelCurrentImageLoad(imgView_);
    imgView_->setImage(placeholder);
  }

  if (obj_->vodid && !obj_->vodid->empty()) {
    imgView_->layer()->addSublayer(maskLayer_);
  } else {
    maskLayer_->removeFromSuperlayer();
  }

  if (obj_->isRead) {
    nameLabel_->setTextColor(newsCellGrey());
  } else {
    nameLabel_->setTextColor(UIColor::blackColor());
    itemReaded(*this);
  }
}

void VQNewsCell::itemReaded(VQNewsCell& cell) {
  if (!cell.obj_ || !MainPageCellReadMark::isMarked(cell.obj_->mid)) return;
  cell.obj_->isRead = true;
  cell.nameLabel_->setTextColor(newsCellGrey());
}
