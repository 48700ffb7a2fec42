#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class CALayer;
class UIImageView;
class UILabel;
class UIView;
class VQNewsObj;

// The news row of the column lists: a thumbnail on the left with a play mark
// for video items, the title on up to two lines beside it, the date and the
// hit count under it with a view-count icon, a separator at the bottom, and
// a grey title once the item was opened (here or on the home page).
class VQNewsCell : public UITableViewCell {
 public:
  VQNewsCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  static constexpr double kRowHeight = 70;

  const std::shared_ptr<UIImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UILabel>& timeLable() const { return timeLable_; }
  const std::shared_ptr<UILabel>& hitsLabel() const { return hitsLabel_; }
  const std::shared_ptr<UIImageView>& tagView() const { return tagView_; }
  const std::shared_ptr<UIView>& btLine() const { return btLine_; }
  const std::shared_ptr<CALayer>& maskLayer() const { return maskLayer_; }
  const std::shared_ptr<VQNewsObj>& obj() const { return obj_; }

  // Shows the item (nothing of an earlier item stays); a null item leaves
  // the row as it was.
  virtual void setObj(std::shared_ptr<VQNewsObj> obj);
  // Looks the row's item up in the read marks; when it is there the item
  // becomes read and the title grey. An item without an id is never looked up.
  static void itemReaded(VQNewsCell& cell);

  // The date text of a "posttime" (seconds since 1970; anything else is 0),
  // "yyyy-MM-dd" in the device's time zone.
  static std::string dateText(const std::optional<std::string>& postTime);

 protected:
  // For a row that builds the views itself: the base makes none of them.
  struct WithoutViews {};
  VQNewsCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier, WithoutViews);

  std::shared_ptr<UIImageView> imgView_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UILabel> timeLable_;
  std::shared_ptr<UILabel> hitsLabel_;
  std::shared_ptr<UIImageView> tagView_;
  std::shared_ptr<UIView> btLine_;
  std::shared_ptr<VQNewsObj> obj_;
  std::shared_ptr<CALayer> maskLayer_;
};
