/*
 * Keeps the shown row object so that an update with that same object is skipped, and clears it
 * whenever the table reuses the cell.
 */
#include "framework/XBCell.h"

XBCell::XBCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {}

bool XBCell::shouldUpdateCellWithObject(const std::shared_ptr<NSObject>& object) {
  if (object_ == object) return false;
  object_ = object;
  return true;
}

void XBCell::prepareForReuse() {
  UITableViewCell::prepareForReuse();
  object_ = nullptr;
}
