#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class CALayer;
class UIImageView;
class VQImageObj;
class VQLabelOnImage;

// The first row of a home section: the item's picture across the row with
// its title on a dark strip over the picture's lower edge, a play badge in
// the middle for video items, and a grey title once the item was opened.
class MainPageLargeCell : public UITableViewCell {
 public:
  MainPageLargeCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  const std::shared_ptr<UIImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<VQLabelOnImage>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<CALayer>& maskLayer() const { return maskLayer_; }
  const std::shared_ptr<VQImageObj>& obj() const { return obj_; }

  // Shows the item: picture (or the placeholder), badge, title and its
  // read colour.
  void setObj(std::shared_ptr<VQImageObj> obj);
  // Looks the cell's item up in the read marks; when it is there the item
  // becomes read and the title grey.
  static void itemReaded(MainPageLargeCell& cell);

 private:
  std::shared_ptr<UIImageView> imgView_;
  std::shared_ptr<VQLabelOnImage> nameLabel_;
  std::shared_ptr<VQImageObj> obj_;
  std::shared_ptr<CALayer> maskLayer_;
};
