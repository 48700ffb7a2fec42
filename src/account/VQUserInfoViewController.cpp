/*
 * Shows the logged-in user's profile as a table: section 0 is the avatar row followed by the
 * kProfileRows entries, and section 1 is a log-out row. viewDidLoad asks the portal for the
 * UserInfo of uid_; until it arrives section 0 is empty, and on failure a header label says why.
 * Selecting a row opens its editor, modally for text values and pushed for sex and password. This
 * controller is the UserInfoEditDelegate, so updateUserInfo_value patches userinfo_ and reloads.
 * The avatar row opens an action sheet and then the photo picker, and the picked file is uploaded;
 * the new avatar goes to the table, to the stored FCUser and to a UserIconUpdate notification.
 */
#include "account/VQUserInfoViewController.h"

#include "account/AccountForm.h"
#include "account/RightIconShowCell.h"
#include "account/VQUserChangePwdViewController.h"
#include "account/VQUserInfoEditViewController.h"
#include "account/VQUserSexChangeViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/Sandbox.h"
#include "framework/ProgressOverlay.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/ProgressHUD.h"
#include "portal/FCHTTPClient+User.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/UIColor+QELA.h"
#include "portal/UserInfo.h"
#include "uikit/UIApplication.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIWindow.h"

namespace {

// Only the icon identifier is registered. Value cells are built by hand when dequeue gives
// nothing, and the log-out cell is new every time.
constexpr const char* kProfileIconCellIdentifier = "iconcell";
constexpr const char* kProfileValueCellIdentifier = "Cell";
constexpr const char* kProfileLogoutCellIdentifier = "defaultcell";
// This editor code marks a row that opens nothing when tapped.
constexpr long kProfileNoEditor = -1;

// The rows of the profile section after the avatar: title and editor code.
struct ProfileRow {
  const char* title;
  long editor;
};
// Entries are in table order from row 1. The referrer comes last, so dropping the section's row
// count from 7 to 6 removes just that row.
constexpr ProfileRow kProfileRows[] = {
    {"用户名", kProfileNoEditor},   {"昵称", UserInfoEditFieldNickname},     {"邮箱", UserInfoEditFieldEmail},
    {"性别", UserInfoEditFieldSex}, {"用户密码", UserInfoEditFieldPassword}, {"推荐人", UserInfoEditFieldReferee},
};

// The profile row under the avatar at a table row (1 and up), or nullptr.
const ProfileRow* profileRowAt(long row) {
  // Row 1 gives index 0, "用户名", and row 6 gives the referrer; row 0 (the avatar) and row 7 give
  // nullptr.
  const long index = row - 1;
  if (index < 0 || index >= static_cast<long>(std::size(kProfileRows))) return nullptr;
  return &kProfileRows[index];
}

// Source kinds of the avatar picker.
constexpr std::int64_t kProfileCameraPhoto = 2;
// Both values are passed unchanged to presentWithSourceType_animated.
constexpr std::int64_t kProfileLibraryPhoto = 0;

}  // namespace

// Any overlay still showing from a load or an upload goes away with the screen.
VQUserInfoViewController::~VQUserInfoViewController() { ProgressOverlay::hide(overlay_); }

// The picker is made on the first avatar pick, with this controller as its display controller and
// delegate, and is kept for later picks.
std::shared_ptr<IMPhotoPickerController> VQUserInfoViewController::photoPicker() {
  if (!photoPicker_) {
    auto me = self<VQUserInfoViewController>();
    photoPicker_ = IMPhotoPickerController::initWithDisplayController(me);
    photoPicker_->setDelegate(std::static_pointer_cast<IMPhotoPickerControllerDelegate>(me));
    photoPicker_->setAllowEditing(true);
  }
  return photoPicker_;
}

void VQUserInfoViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  view()->setBackgroundColor(AccountForm::editorBackgroundColor());
  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<RightIconShowCell>(kProfileIconCellIdentifier);
  table->setRowHeight(40);
  table->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
  table->setTableFooterView(std::make_shared<UIView>());
  // The profile is loaded once for each load of the view.
  requestWeb();
}

void VQUserInfoViewController::viewWillAppear(bool animated) {
  KDTableBaseViewController::viewWillAppear(animated);
  UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyleDefault);
  setTitle(std::string("用户信息"));
}

void VQUserInfoViewController::requestWeb() {
  // A later show replaces overlay_, and each reply removes every overlay through hideAll.
  overlay_ = ProgressOverlay::show();
  auto weak = weakSelf<VQUserInfoViewController>();
  FCHTTPClient_User::getUserInofWithID_completion(
      *FCHTTPClient::sharedClient(), uid_, [weak](std::shared_ptr<UserInfo> info, std::shared_ptr<NSError> error) {
        // This runs before the lock, so the overlay goes away even when the screen has been
        // released.
        ProgressOverlay::hideAll();
        auto strong = weak.lock();
        if (!strong) return;
        // A failed load says why (a toast, and a line over the log-out row
        // that stays), so the screen is never an empty page without a word.
        if (error || !info) {
          const std::string why = FCUtil::errorInfoMessage(error);
          FCUtil::showErrorInfo(error);
          strong->showLoadFailure(why);
          return;
        }
        strong->userinfo_ = std::move(info);
        // Clearing the header removes a failure label left by an earlier load.
        strong->tableView()->setTableHeaderView(nullptr);
        strong->tableView()->reloadData();
      });
}

// The label becomes the table header. Section 0 is still empty then, so the label sits above the
// log-out row.
void VQUserInfoViewController::showLoadFailure(const std::string& why) {
  auto table = tableView();
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, table->bounds().size.width, 64));
  label->setNumberOfLines(0);
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setFont(UIFont::systemFontOfSize(14));
  label->setTextColor(UIColor::grayColor());
  label->setBackgroundColor(UIColor::clearColor());
  label->setText("未能读取用户信息：" + why);
  table->setTableHeaderView(label);
}

// --- Table ---

long VQUserInfoViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) { return 2; }

// With no referrer there are 7 rows: the avatar and all six entries. With a referrer set there are
// 6, and the last entry, the referrer, is not shown.
long VQUserInfoViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long section) {
  if (section == 1) return 1;
  if (section != 0 || !userinfo_) return 0;
  // The referrer row shows only while no referrer is set.
  return userinfo_->referee.value_or("").empty() ? 7 : 6;
}

std::shared_ptr<UITableViewCell> VQUserInfoViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  // The log-out cell is built anew on each call, and a tap on it is handled by didSelect.
  if (indexPath.section == 1) {
    auto cell =
        std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::string(kProfileLogoutCellIdentifier));
    cell->textLabel()->setText("退出登录");
    cell->textLabel()->setFont(UIFont::systemFontOfSize(16.5));
    cell->textLabel()->setTextColor(UIColor_QELA::sliderGrayColor());
    cell->textLabel()->setTextAlignment(NSTextAlignmentCenter);
    return cell;
  }
  if (indexPath.row == 0) {
    // The class is registered for this identifier, so dequeue gives a cell; the fallback only
    // covers a failed cast.
    auto cell = std::dynamic_pointer_cast<RightIconShowCell>(
        tableView->dequeueReusableCellWithIdentifier_forIndexPath(kProfileIconCellIdentifier, indexPath));
    if (!cell)
      cell = std::make_shared<RightIconShowCell>(UITableViewCellStyleDefault, std::string(kProfileIconCellIdentifier));
    cell->setIcon(userinfo_ ? userinfo_->icon : std::nullopt);
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    return cell;
  }

  auto cell = tableView->dequeueReusableCellWithIdentifier(kProfileValueCellIdentifier);
  if (!cell) {
    cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, std::string(kProfileValueCellIdentifier));
  }
  const ProfileRow* row = profileRowAt(indexPath.row);
  std::string detail;
  // The password and referrer rows have no detail text, and every row is blank until userinfo_
  // arrives.
  if (userinfo_ && row) {
    switch (row->editor) {
      case kProfileNoEditor:
        detail = userinfo_->name.value_or("");
        break;
      case UserInfoEditFieldNickname:
        detail = userinfo_->nickname.value_or("");
        break;
      case UserInfoEditFieldEmail:
        detail = userinfo_->email.value_or("");
        break;
      case UserInfoEditFieldSex:
        detail = userinfo_->sex.value_or("");
        break;
      default:
        break;
    }
  }
  cell->textLabel()->setText(row ? row->title : "");
  cell->textLabel()->setFont(UIFont::systemFontOfSize(16.5));
  cell->detailTextLabel()->setText(detail);
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(16));
  // The user-name row gets no disclosure and no highlight, and didSelect ignores it too.
  const bool editable = row && row->editor != kProfileNoEditor;
  cell->setAccessoryType(editable ? UITableViewCellAccessoryDisclosureIndicator : UITableViewCellAccessoryNone);
  cell->setSelectionStyle(editable ? UITableViewCellSelectionStyleDefault : UITableViewCellSelectionStyleNone);
  return cell;
}

std::optional<double> VQUserInfoViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                  const NSIndexPath& indexPath) {
  // The avatar row is 70 points high; every other row is 40, the same as the table's rowHeight.
  return indexPath.section == 0 && indexPath.row == 0 ? 70 : 40;
}

std::optional<double> VQUserInfoViewController::tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>&,
                                                                                   long) {
  return 10;
}

std::optional<double> VQUserInfoViewController::tableView_heightForFooterInSection(const std::shared_ptr<UITableView>&,
                                                                                   long) {
  return 10;
}

std::shared_ptr<UIView> VQUserInfoViewController::tableView_viewForHeaderInSection(const std::shared_ptr<UITableView>&,
                                                                                   long) {
  return AccountForm::sectionSpacer(view()->bounds().size.width);
}

std::shared_ptr<UIView> VQUserInfoViewController::tableView_viewForFooterInSection(const std::shared_ptr<UITableView>&,
                                                                                   long) {
  return AccountForm::sectionSpacer(view()->bounds().size.width);
}

void VQUserInfoViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                 const NSIndexPath& indexPath) {
  tableView->deselectRowAtIndexPath_animated(indexPath, true);
  if (indexPath.section == 1) {
    logout();
    return;
  }
  // Row 0 of section 0 is the avatar; other rows open an editor through their kProfileRows code.
  if (indexPath.section != 0) return;
  if (indexPath.row == 0) {
    addPhoto(nullptr);
    return;
  }
  if (const ProfileRow* row = profileRowAt(indexPath.row); row && row->editor != kProfileNoEditor) {
    userInfoEdit(row->editor);
  }
}

// --- Editors ---

void VQUserInfoViewController::userInfoEdit(long type) {
  auto me = self<VQUserInfoViewController>();
  // Editors keep this delegate weakly, so their updates stop arriving once the profile screen is
  // released.
  auto delegate = std::static_pointer_cast<UserInfoEditDelegate>(me);
  switch (type) {
    case UserInfoEditFieldNickname:
    case UserInfoEditFieldEmail:
    case UserInfoEditFieldReferee: {
      if (!userinfo_) return;
      auto editor = std::make_shared<VQUserInfoEditViewController>();
      editor->setUid(userinfo_->mid);
      editor->setType(type);
      std::string value;
      // The referrer starts from an empty value, so any non-empty entry enables its "保存".
      if (type == UserInfoEditFieldNickname) value = userinfo_->nickname.value_or("");
      if (type == UserInfoEditFieldEmail) value = userinfo_->email.value_or("");
      editor->setValue(value);
      editor->setDelegate(delegate);
      // Each editor is wrapped in its own navigation controller, which holds its "取消" and "保存"
      // items.
      presentViewController_animated_completion(std::make_shared<UINavigationController>(editor), true, nullptr);
      break;
    }
    case UserInfoEditFieldSex: {
      auto nav = navigationController();
      // The sex chooser and the password form are pushed, so without a navigation controller
      // nothing opens.
      if (!userinfo_ || !nav) return;
      auto chooser = std::make_shared<VQUserSexChangeViewController>();
      chooser->setUid(userinfo_->mid);
      chooser->setType(UserInfoEditFieldSex);
      chooser->setValue(userinfo_->sex);
      chooser->setDelegate(delegate);
      nav->pushViewController_animated(chooser, true);
      break;
    }
    case UserInfoEditFieldPassword:
      if (auto nav = navigationController()) {
        nav->pushViewController_animated(std::make_shared<VQUserChangePwdViewController>(), true);
      }
      break;
    default:
      break;
  }
}

void VQUserInfoViewController::updateUserInfo_value(long type, const std::string& value) {
  // Once the referrer is saved, the row count falls to 6 and the referrer row disappears on the
  // reload below.
  if (!userinfo_) return;
  switch (type) {
    case UserInfoEditFieldNickname:
      userinfo_->nickname = value;
      break;
    case UserInfoEditFieldEmail:
      userinfo_->email = value;
      break;
    case UserInfoEditFieldSex:
      userinfo_->sex = value;
      break;
    case UserInfoEditFieldReferee:
      userinfo_->referee = value;
      break;
    default:
      break;
  }
  // The reload is skipped when the view is not loaded, since the reply can come after the view is
  // gone.
  if (isViewLoaded()) tableView()->reloadData();
  // Only the nickname is also written to the stored FCUser and announced with UserIconUpdate.
  if (type == UserInfoEditFieldNickname) {
    if (auto user = FCUser::currentUser()) {
      user->nickname = value;
      FCUser::saveCurrentUser(user);
    }
    NSNotificationCenter::defaultCenter().postNotificationName(UserIconUpdate);
  }
}

// --- Avatar ---

void VQUserInfoViewController::addPhoto(const std::shared_ptr<NSObject>&) {
  auto sheet = std::make_shared<UIActionSheet>();
  sheet->setDelegate(std::static_pointer_cast<UIActionSheetDelegate>(self<VQUserInfoViewController>()));
  sheet->addButtonWithTitle("拍照");
  sheet->addButtonWithTitle("从相册中选取");
  // Buttons are added in order, so 0 is the camera, 1 is the album, and the third button's
  // returned index becomes the cancel index.
  sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
  // sheet_ holds the sheet, and a click is accepted only from the sheet held here.
  sheet_ = sheet;
  auto window = view()->window();
  // The sheet is shown in the window when there is one, or else in this view.
  sheet->showInView(window ? std::static_pointer_cast<UIView>(window) : view());
}

void VQUserInfoViewController::actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet,
                                                                long buttonIndex) {
  if (sheet != sheet_) return;
  // sheet_ is reset first, so one sheet opens the picker at most once; cancel and other indexes
  // open nothing.
  sheet_.reset();
  if (buttonIndex == 0) {
    photoPicker()->presentWithSourceType_animated(kProfileCameraPhoto, true);
  } else if (buttonIndex == 1) {
    photoPicker()->presentWithSourceType_animated(kProfileLibraryPhoto, true);
  }
}

void VQUserInfoViewController::imPhotoPickerController_selectImage_thumbnailImage_attribute(
    const std::shared_ptr<IMPhotoPickerController>&, const std::string& imagePath, const std::string&,
    const IMPickerAttributes&) {
  // The path is kept even when the file is missing, but only an existing file is uploaded.
  filePath_ = imagePath;
  if (!FileUtil::exists(imagePath)) return;
  uploadIcon();
}

void VQUserInfoViewController::uploadIcon() {
  // One upload at a time: the overlay covers the screen while it runs.
  if (uploading_ || !filePath_) return;
  HTTPParameters params;
  // uid comes from the loaded profile and is left out before it arrives.
  if (userinfo_ && userinfo_->mid) params["uid"] = *userinfo_->mid;
  overlay_ = ProgressOverlay::show();
  uploading_ = true;
  auto weak = weakSelf<VQUserInfoViewController>();
  FCHTTPClient_User::updateUserIcon_params_progress_completion(
      *FCHTTPClient::sharedClient(), *filePath_, params, nullptr,
      [weak](std::optional<std::string> icon, std::shared_ptr<NSError> error) {
        ProgressOverlay::hideAll();
        auto strong = weak.lock();
        // uploading_ is cleared before the checks below, so an error still allows another upload.
        if (strong) strong->uploading_ = false;
        if (error) {
          // The error is shown only while the screen is alive.
          if (strong) FCUtil::showErrorInfo(error);
          return;
        }
        // An accepted reply without an avatar keeps the old one: nothing is
        // stored over it and nobody is told.
        if (!icon || icon->empty()) return;
        if (strong) strong->showNewIcon(*icon);
        // The portal holds the new avatar now, so the stored user gets it even
        // when the screen went while the upload ran.
        if (auto user = FCUser::currentUser()) {
          user->icon = *icon;
          FCUser::saveCurrentUser(user);
        }
        // This is posted after the stored user holds the new avatar, so a listener that reads the
        // stored user sees the new one.
        NSNotificationCenter::defaultCenter().postNotificationName(UserIconUpdate);
      });
}

void VQUserInfoViewController::showNewIcon(const std::string& icon) {
  // The new icon reaches the avatar cell through the reload, since cellForRowAtIndexPath reads
  // userinfo_->icon.
  if (userinfo_) userinfo_->icon = icon;
  if (isViewLoaded()) tableView()->reloadData();
}

// --- Log-out ---

void VQUserInfoViewController::logout() {
  // Kept alive until the pop has been asked for.
  auto me = self<VQUserInfoViewController>();
  // The user is cleared before the notification is posted, so listeners see no logged-in user.
  FCUser::clearCurrentUser();
  NSNotificationCenter::defaultCenter().postNotificationName(UserIconUpdate);
  AccountForm::popIfOnTop(*this, true);
}
