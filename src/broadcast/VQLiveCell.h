#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class UIImageView;
class UILabel;
class UIView;
class VQLiveObj;

// A station or channel row: the logo, the name and, for a radio row
// (livetype 1), the playing indicator at the right, highlighted while the row
// is selected.
class VQLiveCell : public UITableViewCell {
 public:
  VQLiveCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  const std::shared_ptr<UIImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UIImageView>& imgPlaying() const { return imgPlaying_; }
  const std::shared_ptr<UIView>& btLine() const { return btLine_; }
  const std::shared_ptr<VQLiveObj>& liveObj() const { return liveObj_; }
  // Fills the row; livetype must be set first.
  void setLiveObj(std::shared_ptr<VQLiveObj> liveObj);
  int livetype() const { return livetype_; }
  void setLivetype(int type) { livetype_ = type; }

 private:
  std::shared_ptr<UIImageView> imgView_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UIImageView> imgPlaying_;
  std::shared_ptr<UIView> btLine_;
  std::shared_ptr<VQLiveObj> liveObj_;
  int livetype_ = 0;
};
