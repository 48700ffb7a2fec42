#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "account/UserInfoEditDelegate.h"

class UIButton;
class UserInfo;

// Name of the notification the profile screen posts when the logged-in
// user's avatar or nickname changed or the user logged out.
inline constexpr const char* UserIconUpdate = "UserIconUpdate";

// The profile screen of one user. Until the full screen is built it shows
// the user id it was given and the profile it loaded, with one button per
// editable field that opens that field's editor.
class VQUserInfoViewController : public KDBaseViewController, public UserInfoEditDelegate {
 public:
  VQUserInfoViewController() = default;

  const std::optional<std::string>& uid() const { return uid_; }
  void setUid(std::optional<std::string> uid) { uid_ = std::move(uid); }
  // The loaded profile (nullptr until it is loaded).
  const std::shared_ptr<UserInfo>& userinfo() const { return userinfo_; }

  void viewDidLoad() override;

  // Loads the profile of uid ("member.php").
  void requestWeb();
  // Opens the editor of a field code: 0, 1, 4 the field editor presented in
  // a navigation controller of its own, 2 the sex chooser and 3 the password
  // form pushed.
  void userInfoEdit(long type);

  // UserInfoEditDelegate: applies an accepted change to the profile; a new
  // nickname also goes to the logged-in user, with "UserIconUpdate".
  void updateUserInfo_value(long type, const std::string& value) override;

 private:
  void showProfile();

  std::optional<std::string> uid_;
  std::shared_ptr<UserInfo> userinfo_;
  std::vector<std::shared_ptr<UIButton>> editButtons_;
};
