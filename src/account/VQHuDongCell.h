#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

class CALayer;
class HDModel;
class NSURL;
class UIButton;
class UIImageView;
class UILabel;
class UIView;

// The row of one community post: the poster's round avatar, name (a mobile
// number masked) and the post's age, a "举报" button that reports the post,
// the post's text and one picture, or the still of a video post, with a play
// mark over it for video posts.
//
// A video post's still is made on a worker queue; "defaultimg" shows until
// it arrives, and a still that arrives after the row moved on to another post
// is dropped. Stills are kept per clip URL in a small memory cache.
class VQHuDongCell : public UITableViewCell {
 public:
  VQHuDongCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  static constexpr const char* kCellIdentifier = "VQHuDongCell";
  static constexpr CGSize kPictureSize{96, 60};

  const std::shared_ptr<HDModel>& obj() const { return obj_; }
  const std::shared_ptr<UIImageView>& userImage() const { return userImage_; }
  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UILabel>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<UIButton>& jbbtn() const { return jbbtn_; }
  const std::shared_ptr<UILabel>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<UIImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<UIView>& btLine() const { return btLine_; }
  const std::shared_ptr<CALayer>& maskLayer() const { return maskLayer_; }

  // Shows the post; a null post leaves the row as it was.
  void setObj(std::shared_ptr<HDModel> obj);
  // The relative age of a post `seconds` old: "刚刚" under a minute (also for
  // a time in the future), then minutes, hours, days, weeks, years.
  static std::string getDateString(double seconds);
  // The age text of a "posttime" (seconds since 1970) at `now`: empty when the
  // time is missing or not a number.
  static std::string postTimeText(const std::optional<std::string>& postTime, double now);
  // Reports the shown post to the portal; the answer shows as a toast.
  void jb();

  // Forgets the kept stills (tests).
  static void clearStillCacheForTesting();
  // Stills made since the start (or the last clear), for tests.
  static long stillsMadeForTesting();

 private:
  void showVideoStill(const std::shared_ptr<NSURL>& clip);

  std::shared_ptr<HDModel> obj_;
  std::shared_ptr<UIImageView> userImage_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UILabel> timeLabel_;
  std::shared_ptr<UIButton> jbbtn_;
  std::shared_ptr<UILabel> contentLabel_;
  std::shared_ptr<UIImageView> imgView_;
  std::shared_ptr<UIView> btLine_;
  std::shared_ptr<CALayer> maskLayer_;
  // The clip whose still this row waits for (none: empty).
  std::string pendingStill_;
};
