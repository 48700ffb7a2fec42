#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class UIImageView;
class UILabel;
class UIView;
class VQNewsObj;

// A news row for an item with several pictures: the title across the top
// and up to three equal pictures side by side under it, filling the height
// the table gives the row.
class VQNewsImageCell : public UITableViewCell {
 public:
  VQNewsImageCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UIImageView>& imgView1() const { return imgView1_; }
  const std::shared_ptr<UIImageView>& imgView2() const { return imgView2_; }
  const std::shared_ptr<UIImageView>& imgView3() const { return imgView3_; }
  const std::shared_ptr<UIView>& btLine() const { return btLine_; }
  const std::shared_ptr<VQNewsObj>& obj() const { return obj_; }

  // Shows the item's title and loads its first three pictures, one per
  // picture view; a picture without a URL stays empty.
  void setObj(std::shared_ptr<VQNewsObj> obj);
  // Cancels the three pictures' loads and clears them, so nothing of the
  // item shown before lands in the reused row.
  void prepareForReuse() override;

 private:
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UIImageView> imgView1_;
  std::shared_ptr<UIImageView> imgView2_;
  std::shared_ptr<UIImageView> imgView3_;
  std::shared_ptr<UIView> btLine_;
  std::shared_ptr<VQNewsObj> obj_;
};
