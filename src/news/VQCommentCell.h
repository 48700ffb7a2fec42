#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class UILabel;
class UIView;
class VQCommentModel;

// A comment row: the writer's name (a mobile number masked) and the time on
// one line, the comment under them with 4 points between its lines, and a
// grey band at the bottom that separates the rows.
class VQCommentCell : public UITableViewCell {
 public:
  VQCommentCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  const std::shared_ptr<VQCommentModel>& commentObj() const { return commentObj_; }
  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UILabel>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<UILabel>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<UIView>& btLine() const { return btLine_; }

  // Shows the comment; a null comment leaves the row as it was.
  void setCommentObj(std::shared_ptr<VQCommentModel> comment);

  // The time text of a "posttime" (seconds since 1970; anything else is 0),
  // "yyyy-MM-dd HH:mm:ss" in the device's time zone.
  static std::string timeText(const std::optional<std::string>& postTime);

 private:
  std::shared_ptr<VQCommentModel> commentObj_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UILabel> timeLabel_;
  std::shared_ptr<UILabel> contentLabel_;
  std::shared_ptr<UIView> btLine_;
};
