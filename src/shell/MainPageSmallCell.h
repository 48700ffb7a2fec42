#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class CALayer;
class UIImageView;
class UILabel;
class UIView;
class VQImageObj;

// The following rows of a home section: a thumbnail on the left, the title
// on two lines beside it, a video tag at the lower right and a play badge
// over the thumbnail for video items, a separator line at the bottom, and a
// grey title once the item was opened.
class MainPageSmallCell : public UITableViewCell {
 public:
  MainPageSmallCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  const std::shared_ptr<UIImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UIView>& btLine() const { return btLine_; }
  const std::shared_ptr<UIImageView>& tagView() const { return tagView_; }
  const std::shared_ptr<CALayer>& maskLayer() const { return maskLayer_; }
  const std::shared_ptr<VQImageObj>& obj() const { return obj_; }

  // Shows the item: thumbnail (or the placeholder), badge, tag, title and
  // its read colour; nothing of an earlier item stays.
  void setObj(std::shared_ptr<VQImageObj> obj);
  // Looks the cell's item up in the read marks; when it is there the item
  // becomes read and the title grey.
  static void itemReaded(MainPageSmallCell& cell);

 private:
  std::shared_ptr<UIImageView> imgView_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UIView> btLine_;
  std::shared_ptr<UIImageView> tagView_;
  std::shared_ptr<VQImageObj> obj_;
  std::shared_ptr<CALayer> maskLayer_;
};
