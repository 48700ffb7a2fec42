#pragma once

#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"

// Name of the notification the profile screen posts when the logged-in
// user's avatar or nickname changed or the user logged out.
inline constexpr const char* UserIconUpdate = "UserIconUpdate";

// The profile screen of one user. Until the full screen is built it shows
// the user id it was given.
class VQUserInfoViewController : public KDBaseViewController {
 public:
  VQUserInfoViewController() = default;

  const std::optional<std::string>& uid() const { return uid_; }
  void setUid(std::optional<std::string> uid) { uid_ = std::move(uid); }

  void viewDidLoad() override;

 private:
  std::optional<std::string> uid_;
};
