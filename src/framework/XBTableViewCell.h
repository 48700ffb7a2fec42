#pragma once

#include "framework/XBCell.h"

// Shows an XBTableViewCellObject: its image, its title as the main text and
// its subtitle as the detail text, with a disclosure indicator exactly when
// the subtitle is not empty.
class XBTableViewCell : public XBCell {
 public:
  XBTableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  bool shouldUpdateCellWithObject(const std::shared_ptr<NSObject>& object) override;
  // Clears the image and both texts.
  void prepareForReuse() override;
};
