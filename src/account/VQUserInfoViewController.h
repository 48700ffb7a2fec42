#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Base/KDTableBaseViewController.h"
#include "account/IMPhotoPickerController.h"
#include "account/UserInfoEditDelegate.h"
#include "uikit/UIActionSheet.h"

class ProgressHUD;
class UserInfo;

// Name of the notification the profile screen posts when the logged-in
// user's stored data changed: log-out, a new avatar, a new nickname.
inline constexpr const char* UserIconUpdate = "UserIconUpdate";

// The logged-in user's profile: a table of the avatar, user name, nickname,
// e-mail, sex, password and (while none is set) referrer, then a log-out row.
// The avatar is picked from the camera or the library and uploaded at once;
// the other rows open their editors, which report accepted changes back.
class VQUserInfoViewController : public KDTableBaseViewController,
                                 public IMPhotoPickerControllerDelegate,
                                 public UserInfoEditDelegate,
                                 public UIActionSheetDelegate {
 public:
  VQUserInfoViewController() = default;
  ~VQUserInfoViewController() override;

  // The user whose profile is loaded (set by the creator).
  const std::optional<std::string>& uid() const { return uid_; }
  void setUid(std::optional<std::string> uid) { uid_ = std::move(uid); }
  // The loaded profile (nullptr until it is loaded).
  const std::shared_ptr<UserInfo>& userinfo() const { return userinfo_; }
  // The picker of the avatar (made on first use; editing on).
  std::shared_ptr<IMPhotoPickerController> photoPicker();
  // The path of the last picked avatar file.
  const std::optional<std::string>& filePath() const { return filePath_; }
  // Whether an avatar upload is in flight.
  bool isUploading() const { return uploading_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Loads the profile of uid ("member.php") under a progress overlay.
  void requestWeb();
  // Opens the editor of a field code: 0, 1, 4 the field editor presented in
  // a navigation controller of its own, 2 the sex chooser and 3 the password
  // form pushed.
  void userInfoEdit(long type);
  // The avatar choice: camera, library or cancel.
  void addPhoto(const std::shared_ptr<NSObject>& sender);
  // Log-out: the stored user goes, "UserIconUpdate" is posted, the screen pops.
  void logout();

  // UserInfoEditDelegate: applies an accepted change to the profile; a new
  // nickname also goes to the logged-in user, with "UserIconUpdate".
  void updateUserInfo_value(long type, const std::string& value) override;

  // IMPhotoPickerControllerDelegate: uploads the picked photo as the avatar.
  void imPhotoPickerController_selectImage_thumbnailImage_attribute(
      const std::shared_ptr<IMPhotoPickerController>& picker, const std::string& imagePath,
      const std::string& thumbnailPath, const IMPickerAttributes& attribute) override;

  void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet, long buttonIndex) override;

  // UITableViewDataSource:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  // UITableViewDelegate:
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::optional<double> tableView_heightForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::shared_ptr<UIView> tableView_viewForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

 private:
  // A line over the log-out row saying why the profile could not be read.
  void showLoadFailure(const std::string& why);
  void uploadIcon();
  void showNewIcon(const std::string& icon);

  std::optional<std::string> uid_;
  std::shared_ptr<UserInfo> userinfo_;
  std::shared_ptr<IMPhotoPickerController> photoPicker_;
  std::optional<std::string> filePath_;
  std::shared_ptr<UIActionSheet> sheet_;
  std::weak_ptr<ProgressHUD> overlay_;
  bool uploading_ = false;
};
