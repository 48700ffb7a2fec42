#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class LMObject;
class UIImageView;
class UILabel;
class UIView;

// The column row of the on-demand screens: the column's logo on the left,
// its name and a two-line description beside it, a hairline at the bottom.
// Meant for rows 70 high.
class VideoLMCell : public UITableViewCell {
 public:
  VideoLMCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  const std::shared_ptr<UIImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UILabel>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<UIView>& btLine() const { return btLine_; }
  const std::shared_ptr<LMObject>& liveObj() const { return liveObj_; }

  // Shows the column: name, description and logo ("defaultimg" until the
  // logo arrives, and for a column without one, so that a reused row never
  // shows the logo of the column it showed before).
  void setLiveObj(std::shared_ptr<LMObject> liveObj);

 private:
  std::shared_ptr<UIImageView> imgView_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UILabel> contentLabel_;
  std::shared_ptr<UIView> btLine_;
  std::shared_ptr<LMObject> liveObj_;
};
