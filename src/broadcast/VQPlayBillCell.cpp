/*
 * Builds a schedule row's three labels and bottom separator with auto layout, then fills them from
 * a VQPlayBillObj. setPlayBillObj sets the texts and calls updateCellStatus, which can also be
 * called alone to recolour the row after the programme's flags change.
 */
#include "broadcast/VQPlayBillCell.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/UIHelper.h"
#include "portal/VQPlayBillObj.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

namespace {

// Shared look of the three labels: clear background and black 14.5-point text, recoloured later by
// the status.
std::shared_ptr<UILabel> playBillCellLabel() {
  auto label = std::make_shared<UILabel>();
  label->setBackgroundColor(UIColor::clearColor());
  label->setTextColor(UIColor::blackColor());
  label->setFont(UIFont::systemFontOfSize(14.5));
  return label;
}

}  // namespace

VQPlayBillCell::VQPlayBillCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();
  // Read once here, so the name width below follows the frame the cell has when it is constructed,
  // not later resizes.
  const double width = frame().size.width;

  time_ = playBillCellLabel();
  content->addSubview(time_);
  autoSetDimensionsToSize(time_, CGSizeMake(60, 30));
  autoPinEdgeToSuperviewEdge_withInset(time_, ALEdgeLeft, 4);
  autoAlignAxisToSuperviewAxis(time_, ALAxisHorizontal);

  name_ = playBillCellLabel();
  content->addSubview(name_);
  autoSetDimensionsToSize(name_, CGSizeMake(width - 100, 30));
  autoPinEdge_toEdge_ofView_withOffset(name_, ALEdgeLeft, ALEdgeRight, time_, 5);
  autoAlignAxisToSuperviewAxis(name_, ALAxisHorizontal);

  status_ = playBillCellLabel();
  content->addSubview(status_);
  autoPinEdgeToSuperviewEdge_withInset(status_, ALEdgeRight, 4);
  autoAlignAxisToSuperviewAxis(status_, ALAxisHorizontal);

  btLine_ = UIHelper::separatorLine();
  content->addSubview(btLine_);
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(btLine_, UIEdgeInsetsZero, ALEdgeTop);
  // A 0.5-point line along the bottom, pinned to the left, right and bottom edges.
  autoSetDimension_toSize(btLine_, ALDimensionHeight, 0.5);
}

void VQPlayBillCell::setPlayBillObj(std::shared_ptr<VQPlayBillObj> playBillObj) {
  playBillObj_ = std::move(playBillObj);
  // A null programme is stored, but the labels keep showing the previous one.
  if (!playBillObj_) return;
  time_->setText(playBillObj_->time.value_or(""));
  name_->setText(playBillObj_->name.value_or(""));
  updateCellStatus();
}

void VQPlayBillCell::updateCellStatus() {
  if (!playBillObj_) return;
  std::shared_ptr<UIColor> color;
  if (playBillObj_->enabled) {
    status_->setText(playBillObj_->currentLive ? "直播" : "回播");
    color = UIColor::blackColor();
  } else {
    status_->setText("等待");
    color = UIColor::lightGrayColor();
  }
  // Playing wins over every other state, so even a waiting row turns red.
  if (playBillObj_->currentPlay) color = UIColor::redColor();
  for (const auto& label : {time_, name_, status_}) label->setTextColor(color);
  contentView()->setNeedsLayout();
}
