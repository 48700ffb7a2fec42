/*
 * Builds a comment row's views once in the constructor and fills them from a comment model in
 * setCommentObj, which the list calls for each row it shows. The constructor places the name and
 * the time on one line, the wrapping comment text under them, and a 5-point strip pinned to the
 * bottom of the content view. setCommentObj writes the masked name, the spaced text and the
 * formatted time into those labels. timeText is static, so a post time can be formatted without a
 * cell.
 */
#include "news/VQCommentCell.h"

#include "foundation/JSON.h"
#include "foundation/NSDate.h"
#include "foundation/NSDateFormatter.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/FCUtil.h"
#include "portal/UIColor+QELA.h"
#include "portal/VQCommentModel.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

namespace {

// Shared set-up of the three labels; the clear background lets the cell's own colour show behind
// the text.
std::shared_ptr<UILabel> commentCellLabel(const std::shared_ptr<UIFont>& font, const std::shared_ptr<UIColor>& color) {
  auto label = std::make_shared<UILabel>();
  label->setFont(font);
  label->setTextColor(color);
  label->setBackgroundColor(UIColor::clearColor());
  return label;
}

}  // namespace

VQCommentCell::VQCommentCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  nameLabel_ = commentCellLabel(UIFont::systemFontOfSize(13), UIColor_QELA::navButtonBlueColor());
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeTop, 8);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeLeft, 10);

  timeLabel_ = commentCellLabel(UIFont::systemFontOfSize(13), UIColor::grayColor());
  content->addSubview(timeLabel_);
  // Centred on the name label's horizontal axis, so the time follows the name's line wherever the
  // name sits.
  autoAlignAxis_toSameAxisOfView(timeLabel_, ALAxisHorizontal, nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(timeLabel_, ALEdgeRight, 8);

  contentLabel_ = commentCellLabel(UIFont::fontWithName_size("Arial", 15), UIColor::blackColor());
  // Zero lines lets the comment wrap to any length; the row height the list computes must leave
  // room for it.
  contentLabel_->setNumberOfLines(0);
  content->addSubview(contentLabel_);
  // Hung 5 points under the name label, so the text moves down with it.
  autoPinEdge_toEdge_ofView_withOffset(contentLabel_, ALEdgeTop, ALEdgeBottom, nameLabel_, 5);
  autoPinEdgeToSuperviewEdge_withInset(contentLabel_, ALEdgeLeft, 10);
  autoPinEdgeToSuperviewEdge_withInset(contentLabel_, ALEdgeRight, 10);

  // The strip starts as wide as the new cell, and its line and band stretch
  // with it when the row takes the table's width.
  const double width = frame().size.width;
  btLine_ = std::make_shared<UIView>(CGRectMake(0, 0, width, 5));
  auto line = std::make_shared<UIView>(CGRectMake(0, 0, width, 0.5));
  line->setBackgroundColor(UIColorRGB255(205, 205, 205));
  line->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  btLine_->addSubview(line);
  auto band = std::make_shared<UIView>(CGRectMake(0, 0.5, width, 4.5));
  band->setBackgroundColor(UIColorRGB255(239, 239, 244));
  band->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  btLine_->addSubview(band);
  content->addSubview(btLine_);
  // Pinned on the left, right and bottom only; the fixed 5-point height then decides where its top
  // lies.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(btLine_, UIEdgeInsetsZero, ALEdgeTop);
  autoSetDimension_toSize(btLine_, ALDimensionHeight, 5);
}

std::string VQCommentCell::timeText(const std::optional<std::string>& postTime) {
  // A missing post time is read as 0 seconds rather than skipped, so the label always gets a date
  // string.
  const double seconds = postTime ? JSON::doubleValueOfText(*postTime) : 0;
  return NSDateFormatter::format(NSDate::dateWithTimeIntervalSince1970(seconds), "yyyy-MM-dd HH:mm:ss");
}

void VQCommentCell::setCommentObj(std::shared_ptr<VQCommentModel> comment) {
  commentObj_ = std::move(comment);
  if (!commentObj_) return;
  nameLabel_->setText(FCUtil::maskedUserName(commentObj_->name.value_or("")));

  // The plain text is set first and then replaced by an attributed copy carrying 4 points of line
  // spacing, the same spacing the list assumes when it measures row heights.
  const std::string text = commentObj_->conTent.value_or("");
  contentLabel_->setText(text);
  auto style = std::make_shared<NSParagraphStyle>();
  style->setLineSpacing(4);
  NSAttributes attributes;
  attributes.paragraphStyle = style;
  contentLabel_->setAttributedText(std::make_shared<NSAttributedString>(text, attributes));

  timeLabel_->setText(timeText(commentObj_->postTime));
}
