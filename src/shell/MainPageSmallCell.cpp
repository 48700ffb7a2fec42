#include "shell/MainPageSmallCell.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/DatabaseQueue.h"
#include "kits/ImageLoader.h"
#include "portal/UIHelper.h"
#include "portal/VQImageObj.h"
#include "shell/AppDelegate.h"
#include "shell/DRQDatabase.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

namespace {

constexpr CGSize kThumbSize{80, 50};

bool smallCellIsVideo(const VQImageObj& item) { return item.vodid && !item.vodid->empty(); }

}  // namespace

bool MainPageCellReadMark::isMarked(const std::optional<std::string>& itemId) {
  if (!itemId) return false;
  auto app = AppDelegate::sharedDelegate();
  auto queue = app ? app->dbqueue() : nullptr;
  if (!queue) return false;
  bool marked = false;
  queue->inDatabase([&](Database& db) { marked = DRQDatabase::isRead(db, *itemId); });
  return marked;
}

MainPageSmallCell::MainPageSmallCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  imgView_ = std::make_shared<UIImageView>();
  imgView_->setContentMode(UIViewContentModeScaleToFill);
  imgView_->setClipsToBounds(true);
  content->addSubview(imgView_);
  autoSetDimensionsToSize(imgView_, kThumbSize);
  autoPinEdgeToSuperviewEdge_withInset(imgView_, ALEdgeLeft, 10);
  autoAlignAxis_toSameAxisOfView(imgView_, ALAxisHorizontal, content);

  nameLabel_ = std::make_shared<UILabel>();
  nameLabel_->setBackgroundColor(UIColor::clearColor());
  nameLabel_->setTextColor(UIColor::blackColor());
  nameLabel_->setNumberOfLines(2);
  nameLabel_->setLineBreakMode(NSLineBreakByCharWrapping);
  nameLabel_->setFont(UIFont::systemFontOfSize(15));
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeTop, 8);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeRight, 8);
  autoPinEdge_toEdge_ofView_withOffset(nameLabel_, ALEdgeLeft, ALEdgeRight, imgView_, 4);

  tagView_ = std::make_shared<UIImageView>();
  tagView_->setContentMode(UIViewContentModeScaleAspectFill);
  tagView_->setClipsToBounds(true);
  content->addSubview(tagView_);
  autoSetDimensionsToSize(tagView_, CGSizeMake(40, 20));
  autoPinEdgeToSuperviewEdge_withInset(tagView_, ALEdgeRight, 8);
  autoPinEdgeToSuperviewEdge_withInset(tagView_, ALEdgeBottom, 12);

  btLine_ = UIHelper::separatorLine();
  content->addSubview(btLine_);
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(btLine_, UIEdgeInsetsZero, ALEdgeTop);
  autoSetDimension_toSize(btLine_, ALDimensionHeight, 0.5);

  maskLayer_ = CALayer::layer();
  maskLayer_->setFrame(CGRectMake(0, 0, kThumbSize.width, kThumbSize.height));
  maskLayer_->setContents(UIImage::imageNamed("video_playbtn_s.png"));
  maskLayer_->setOpacity(0.85);
}

void MainPageSmallCell::setObj(std::shared_ptr<VQImageObj> obj) {
  obj_ = std::move(obj);
  if (!obj_) return;
  nameLabel_->setText(obj_->name.value_or(""));

  auto placeholder = UIImage::imageNamed("defaultimg");
  if (obj_->picURL) {
    ImageLoader::setImageWithURL_placeholderImage(imgView_, obj_->picURL, placeholder);
  } else {
    ImageLoader::cancelCurrentImageLoad(imgView_);
    imgView_->setImage(placeholder);
  }

  if (smallCellIsVideo(*obj_)) {
    imgView_->layer()->addSublayer(maskLayer_);
    tagView_->setImage(UIImage::imageNamed("video_type.png"));
  } else {
    maskLayer_->removeFromSuperlayer();
    tagView_->setImage(nullptr);
  }

  if (obj_->isRead) {
    nameLabel_->setTextColor(UIColor::lightGrayColor());
  } else {
    nameLabel_->setTextColor(UIColor::blackColor());
    itemReaded(*this);
  }
}

void MainPageSmallCell::itemReaded(MainPageSmallCell& cell) {
  if (!cell.obj_ || !MainPageCellReadMark::isMarked(cell.obj_->mid)) return;
  cell.obj_->isRead = true;
  cell.nameLabel_->setTextColor(UIColor::lightGrayColor());
}
