#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class UIImageView;
class UILabel;
class VQPicListObj;

// A picture set in the gallery's list: its cover picture across the row and
// its description on one line under it. The set's comment and like counts
// are not shown.
class VQPicCell : public UITableViewCell {
 public:
  VQPicCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  // The room under the picture for the description.
  static constexpr double kTextBand = 30;

  const std::shared_ptr<UIImageView>& imgv() const { return imgv_; }
  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<VQPicListObj>& obj() const { return obj_; }

  // Shows the set: its cover picture (the large placeholder while it loads
  // or when there is none) and its description. A null set leaves the
  // placeholder and no text.
  void setObj(std::shared_ptr<VQPicListObj> obj);

 private:
  std::shared_ptr<UIImageView> imgv_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<VQPicListObj> obj_;
};
