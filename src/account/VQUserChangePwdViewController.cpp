/*
 * Runs the password change form as a one-section table of four rows, and each row's text field
 * reports every edit back to this controller. Each field carries its row index as its tag, so
 * textFieldWithText stores the text in the matching member and enables "完成" once all three
 * password fields pass AccountForm::isLongEnoughPassword. save checks the old password against the
 * one held by FCUser::currentUser and checks that the two new entries match. It then sends uid and
 * password through FCHTTPClient_User::updateUserInfo_completion, with a HUD on the window and
 * saving_ set. An accepted reply stores the new password with the current user and closes the
 * form.
 */
#include "account/VQUserChangePwdViewController.h"

#include "account/AccountForm.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/ProgressHUD.h"
#include "portal/FCHTTPClient+User.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIWindow.h"

namespace {

// One identifier serves all four rows, because cellForRowAtIndexPath sets a fresh accessory field
// on every call.
constexpr const char* kPwdCellIdentifier = "CellIdentifier";

struct PwdRow {
  const char* title;
  const char* placeholder;
};
// Table order is also the tag order that textFieldWithText and cellForRowAtIndexPath switch on, so
// reordering rows means changing both switches; the name row has no placeholder.
constexpr PwdRow kPwdRows[] = {
    {"用户名", nullptr},
    {"旧密码", "请输入旧密码"},
    {"新密码", "请输入新密码"},
    {"确认密码", "请再次输入新密码"},
};

// A field that was never edited leaves its member empty, which counts as too short.
bool pwdLongEnough(const std::optional<std::string>& text) { return text && AccountForm::isLongEnoughPassword(*text); }

}  // namespace

void VQUserChangePwdViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  view()->setBackgroundColor(AccountForm::editorBackgroundColor());
  auto table = tableView();
  table->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
  table->setTableFooterView(std::make_shared<UIView>());
}

// The bar items are rebuilt on every appearance.
void VQUserChangePwdViewController::viewWillAppear(bool animated) {
  KDTableBaseViewController::viewWillAppear(animated);
  setTitle(std::string("修改密码"));
  auto me = self<VQUserChangePwdViewController>();
  auto cancelItem = std::make_shared<UIBarButtonItem>(std::string("取消"), UIBarButtonItemStylePlain);
  cancelItem->setTarget_action(me, &VQUserChangePwdViewController::cancel);
  cancelItem->setTintColor(UIColor_QELA::mainColor());
  navigationItem()->setLeftBarButtonItem(cancelItem);

  auto doneItem = std::make_shared<UIBarButtonItem>(std::string("完成"), UIBarButtonItemStylePlain);
  doneItem->setTarget_action(me, &VQUserChangePwdViewController::save);
  doneItem->setTintColor(AccountForm::saveTintColor());
  // It stays off until textFieldWithText sees three long enough passwords; reappearing turns it
  // off again even when the fields still hold text.
  doneItem->setEnabled(false);
  navigationItem()->setRightBarButtonItem(doneItem);
}

long VQUserChangePwdViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) { return 1; }

long VQUserChangePwdViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(std::size(kPwdRows));
}

std::shared_ptr<UITableViewCell> VQUserChangePwdViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kPwdCellIdentifier);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::string(kPwdCellIdentifier));
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  const long row = indexPath.row;
  // A row outside kPwdRows gets a bare cell, so the table is never indexed past its four entries.
  if (row < 0 || row >= static_cast<long>(std::size(kPwdRows))) return cell;
  cell->textLabel()->setText(kPwdRows[row].title);
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));

  // A new field is made on each call and replaces the one on a reused cell, so its text comes from
  // the members below and not from the old field.
  auto field = std::make_shared<UITextField>(CGRectMake(0, 0, 200, 30));
  field->setContentVerticalAlignment(UIControlContentVerticalAlignmentCenter);
  field->setReturnKeyType(UIReturnKeyDone);
  field->setSecureTextEntry(true);
  field->setClearButtonMode(UITextFieldViewModeWhileEditing);
  field->setFont(UIFont::systemFontOfSize(15));
  // The tag is the row index (0 to 3) that textFieldWithText uses to pick the member.
  field->setTag(row);
  field->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self<VQUserChangePwdViewController>()));
  field->addTarget_action_forControlEvents(self<VQUserChangePwdViewController>(),
                                           &VQUserChangePwdViewController::textFieldWithText,
                                           UIControlEventEditingChanged);
  switch (row) {
    case 0: {
      auto user = FCUser::currentUser();
      field->setText(user ? user->name.value_or("") : "");
      // Row 0 shows the logged-in user's name as plain, greyed, uneditable text; with no current
      // user it is empty.
      field->setSecureTextEntry(false);
      field->setClearButtonMode(UITextFieldViewModeNever);
      field->setEnabled(false);
      field->setTextColor(UIColor::lightGrayColor());
      break;
    }
    // A field made again for a reloaded row keeps what was typed.
    case 1:
      field->setText(theOldPassword_.value_or(""));
      break;
    case 2:
      field->setText(theNewPassword_.value_or(""));
      break;
    case 3:
      field->setText(theTwiceNewPassword_.value_or(""));
      break;
    default:
      break;
  }
  // Row 0 has a null placeholder and gets none.
  if (kPwdRows[row].placeholder) field->setPlaceholder(std::string(kPwdRows[row].placeholder));
  cell->setAccessoryView(field);
  return cell;
}

std::optional<double> VQUserChangePwdViewController::tableView_heightForRowAtIndexPath(
    const std::shared_ptr<UITableView>&, const NSIndexPath&) {
  return 35;
}

std::optional<double> VQUserChangePwdViewController::tableView_heightForHeaderInSection(
    const std::shared_ptr<UITableView>&, long) {
  return 10;
}

std::optional<double> VQUserChangePwdViewController::tableView_heightForFooterInSection(
    const std::shared_ptr<UITableView>&, long) {
  return 10;
}

std::shared_ptr<UIView> VQUserChangePwdViewController::tableView_viewForHeaderInSection(
    const std::shared_ptr<UITableView>&, long) {
  return AccountForm::sectionSpacer(view()->bounds().size.width);
}

std::shared_ptr<UIView> VQUserChangePwdViewController::tableView_viewForFooterInSection(
    const std::shared_ptr<UITableView>&, long) {
  return AccountForm::sectionSpacer(view()->bounds().size.width);
}

// Called on UIControlEventEditingChanged; the name field (tag 0) and any other tag return before
// the button is touched.
void VQUserChangePwdViewController::textFieldWithText(const std::shared_ptr<NSObject>& sender) {
  auto field = std::dynamic_pointer_cast<UITextField>(sender);
  if (!field) return;
  switch (field->tag()) {
    case 1:
      theOldPassword_ = field->text();
      break;
    case 2:
      theNewPassword_ = field->text();
      break;
    case 3:
      theTwiceNewPassword_ = field->text();
      break;
    default:
      return;
  }
  // All three must pass: with old "abcdef", new "abcdefg" and an empty confirmation, "完成" stays
  // off.
  if (auto doneItem = navigationItem()->rightBarButtonItem()) {
    doneItem->setEnabled(pwdLongEnough(theOldPassword_) && pwdLongEnough(theNewPassword_) &&
                         pwdLongEnough(theTwiceNewPassword_));
  }
}

void VQUserChangePwdViewController::cancel(const std::shared_ptr<NSObject>&) { close(); }

void VQUserChangePwdViewController::save(const std::shared_ptr<NSObject>&) {
  // A second tap while the request is in flight does nothing.
  if (saving_) return;
  auto user = FCUser::currentUser();
  // With no logged-in user the check fails the same way as a wrong old password, and no request is
  // sent.
  if (!user || theOldPassword_ != user->pwd) {
    FCUtil::showTopInfo("旧密码不正确,请重新输入");
    return;
  }
  // A mismatch stops here, before anything is sent.
  if (theNewPassword_ != theTwiceNewPassword_) {
    FCUtil::showTopInfo("两次输入的新密码不一样,请重新输入");
    return;
  }
  HTTPParameters fields;
  // uid is left out when the user has no mid.
  if (user->mid) fields["uid"] = *user->mid;
  fields["password"] = theNewPassword_.value_or("");

  std::shared_ptr<UIWindow> window = view()->window();
  ProgressHUD::showHUDAddedTo_animated(window, true);
  saving_ = true;
  std::weak_ptr<VQUserChangePwdViewController> weak = self<VQUserChangePwdViewController>();
  std::weak_ptr<UIWindow> weakWindow = window;
  // These copies are taken now because the callback uses them in place of the form, which may be
  // gone by the time the reply arrives.
  const std::optional<std::string> newPassword = theNewPassword_;
  const std::optional<std::string> uid = user->mid;
  FCHTTPClient_User::updateUserInfo_completion(
      *FCHTTPClient::sharedClient(), fields,
      [weak, weakWindow, newPassword, uid](const nlohmann::json*, std::shared_ptr<NSError> error) {
        if (auto w = weakWindow.lock()) ProgressHUD::hideAllHUDsForView_animated(w, true);
        if (!error) {
          // The portal has the new password now: keep it with the user even
          // when the form has gone, or the next change would be refused.
          auto current = FCUser::currentUser();
          // Only the same user gets the new password, so a log-out or another log-in during the
          // request is left untouched.
          if (current && current->mid == uid) {
            current->pwd = newPassword;
            FCUser::saveCurrentUser(current);
          }
        }
        auto strong = weak.lock();
        if (!strong) return;
        // saving_ is cleared before the checks below, so a screen that is still alive can send
        // again after an error.
        strong->saving_ = false;
        if (!strong->navigationController()) return;  // left while the update was in flight
        if (error) {
          FCUtil::showErrorInfo(error);
          return;
        }
        FCUtil::showTopInfo("密码修改成功");
        strong->close();
      });
}

// Used both by "取消" and after a successful save.
void VQUserChangePwdViewController::close() { AccountForm::popIfOnTop(*this, true); }
