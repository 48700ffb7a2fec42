/*
 * Fills a cell from an XBTableViewCellObject after the XBCell base agrees to update.
 * prepareForReuse clears what that update set, so a reused cell shows no old image or text.
 */
#include "framework/XBTableViewCell.h"

#include "framework/XBTableViewCellObject.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

XBTableViewCell::XBTableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : XBCell(style, std::move(reuseIdentifier)) {}

bool XBTableViewCell::shouldUpdateCellWithObject(const std::shared_ptr<NSObject>& object) {
  // When the base refuses the update, nothing is changed and false is returned.
  if (!XBCell::shouldUpdateCellWithObject(object)) return false;
  auto item = std::dynamic_pointer_cast<XBTableViewCellObject>(object);
  // Other objects are accepted without touching the views.
  if (!item) return true;
  if (auto view = imageView()) view->setImage(item->image);
  if (auto label = textLabel()) label->setText(item->title.value_or(""));
  if (auto label = detailTextLabel()) label->setText(item->subTitle.value_or(""));
  // A missing subtitle and an empty one both count as none. Example: "5" gives the disclosure
  // indicator, while "" gives no accessory.
  const bool hasSubtitle = item->subTitle && !item->subTitle->empty();
  setAccessoryType(hasSubtitle ? UITableViewCellAccessoryDisclosureIndicator : UITableViewCellAccessoryNone);
  return true;
}

void XBTableViewCell::prepareForReuse() {
  XBCell::prepareForReuse();
  if (auto view = imageView()) view->setImage(nullptr);
  if (auto label = textLabel()) label->setText("");
  if (auto label = detailTextLabel()) label->setText("");
}
