#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class UILabel;
class UIView;
class VQPlayBillObj;

// A programme row: start time, title and status ("直播" on air, "回播" past,
// "等待" not started, greyed), all red while the programme plays.
class VQPlayBillCell : public UITableViewCell {
 public:
  VQPlayBillCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  static constexpr double kRowHeight = 30;

  const std::shared_ptr<UILabel>& time() const { return time_; }
  const std::shared_ptr<UILabel>& name() const { return name_; }
  const std::shared_ptr<UILabel>& status() const { return status_; }
  const std::shared_ptr<UIView>& btLine() const { return btLine_; }
  const std::shared_ptr<VQPlayBillObj>& playBillObj() const { return playBillObj_; }

  // Shows the programme.
  void setPlayBillObj(std::shared_ptr<VQPlayBillObj> playBillObj);
  // The status text and colours from the programme's flags.
  void updateCellStatus();

 private:
  std::shared_ptr<UILabel> time_;
  std::shared_ptr<UILabel> name_;
  std::shared_ptr<UILabel> status_;
  std::shared_ptr<UIView> btLine_;
  std::shared_ptr<VQPlayBillObj> playBillObj_;
};
