#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class UIImageView;
class UILabel;

// The avatar row of the profile: "头像" on the left and the user's picture,
// 54 points square with rounded corners, on the right.
class RightIconShowCell : public UITableViewCell {
 public:
  RightIconShowCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UIImageView>& imgView() const { return imgView_; }
  const std::optional<std::string>& icon() const { return icon_; }
  // Keeps the avatar URL text and loads a non-empty one into the picture (no
  // placeholder); an empty text leaves the picture as it was.
  void setIcon(std::optional<std::string> icon);

  void setSelected_animated(bool selected, bool animated) override;

 private:
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UIImageView> imgView_;
  std::optional<std::string> icon_;
};
