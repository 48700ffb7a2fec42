#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class CALayer;
class UIImageView;
class UILabel;
class UIView;
class VQActiveVoeteObj;

// The row of one vote or activity topic: its picture on the left with a
// vote mark (vote topics) or a play mark (topics with a video), the title,
// the date and the hit count with its icon, and a separator at the bottom.
// The title is grey once the topic was opened here or elsewhere.
class VQActiveVoteCell : public UITableViewCell {
 public:
  VQActiveVoteCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  static constexpr const char* kCellIdentifier = "activevotecell";
  static constexpr double kRowHeight = 70;

  const std::shared_ptr<UIImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UILabel>& timeLable() const { return timeLable_; }
  const std::shared_ptr<UILabel>& hitsLabel() const { return hitsLabel_; }
  const std::shared_ptr<UIView>& btLine() const { return btLine_; }
  const std::shared_ptr<UIImageView>& tagView() const { return tagView_; }
  const std::shared_ptr<VQActiveVoeteObj>& obj() const { return obj_; }
  const std::shared_ptr<CALayer>& maskLayer() const { return maskLayer_; }
  const std::shared_ptr<CALayer>& maskLayer2() const { return maskLayer2_; }

  // Shows the topic; a null topic leaves the row as it was.
  void setObj(std::shared_ptr<VQActiveVoeteObj> obj);
  // Looks the row's topic up in the read marks; when it is there the topic
  // becomes read and the title grey. A topic without an id is not looked up.
  static void itemReaded(VQActiveVoteCell& cell);

  // The date of a "posttime" (seconds since 1970), "yyyy-MM-dd" in the
  // device's time zone; empty when the time is missing or not a number.
  static std::string dateText(const std::optional<std::string>& postTime);

 private:
  std::shared_ptr<UIImageView> imgView_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UILabel> timeLable_;
  std::shared_ptr<UILabel> hitsLabel_;
  std::shared_ptr<UIView> btLine_;
  std::shared_ptr<UIImageView> tagView_;
  std::shared_ptr<VQActiveVoeteObj> obj_;
  std::shared_ptr<CALayer> maskLayer_;
  std::shared_ptr<CALayer> maskLayer2_;
};
