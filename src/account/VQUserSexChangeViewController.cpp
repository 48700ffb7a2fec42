/*
 * Runs the two-row sex chooser. viewDidLoad turns the passed value text into currentIndex_, and
 * the data source draws a check mark on that row. A tap on the other row moves the mark, stores
 * the new index and sends the change to the portal through FCHTTPClient_User, with saving_ set
 * until the reply. The reply hides the overlay, tells the weakly held delegate of an accepted
 * change, shows any error and closes the chooser if it is still in a navigation controller.
 */
#include "account/VQUserSexChangeViewController.h"

#include "account/AccountForm.h"
#include "graphics/UIFont.h"
#include "kits/ProgressHUD.h"
#include "portal/FCHTTPClient+User.h"
#include "portal/FCUtil.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIWindow.h"

namespace {
constexpr const char* kSexCellIdentifier = "Cell";
// Row 0 is "男" and every other row "女"; the same text is what the delegate receives after an
// accepted save.
const char* sexTitleOfRow(long row) { return row == 0 ? "男" : "女"; }
}  // namespace

void VQUserSexChangeViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  view()->setBackgroundColor(AccountForm::editorBackgroundColor());
  auto table = tableView();
  table->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
  table->setTableFooterView(std::make_shared<UIView>());
  // Only the exact text "男" selects row 0; "女", any other text or no value at all selects row 1.
  currentIndex_ = value_.value_or("") == "男" ? 0 : 1;
  resetTableView();
}

void VQUserSexChangeViewController::viewWillAppear(bool animated) {
  KDTableBaseViewController::viewWillAppear(animated);
  setTitle(std::string("性别"));
}

void VQUserSexChangeViewController::resetTableView() {
  auto table = tableView();
  table->reloadData();
  // cellForRowAtIndexPath gives nothing for a row that is not on screen; the data source already
  // marks the row from currentIndex_, so this only repeats it for a visible cell.
  if (auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(currentIndex_, 0))) {
    cell->setAccessoryType(UITableViewCellAccessoryCheckmark);
  }
}

long VQUserSexChangeViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) { return 1; }

long VQUserSexChangeViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  // Any field code other than UserInfoEditFieldSex leaves the table empty.
  return type_ == UserInfoEditFieldSex ? 2 : 0;
}

std::shared_ptr<UITableViewCell> VQUserSexChangeViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kSexCellIdentifier);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, std::string(kSexCellIdentifier));
  cell->textLabel()->setText(sexTitleOfRow(indexPath.row));
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15.5));
  cell->detailTextLabel()->setText("");
  // Set both ways because a reused cell may still carry the mark of the row it showed before.
  cell->setAccessoryType(indexPath.row == currentIndex_ ? UITableViewCellAccessoryCheckmark
                                                        : UITableViewCellAccessoryNone);
  return cell;
}

std::optional<double> VQUserSexChangeViewController::tableView_heightForRowAtIndexPath(
    const std::shared_ptr<UITableView>&, const NSIndexPath&) {
  return 30;
}

std::optional<double> VQUserSexChangeViewController::tableView_heightForHeaderInSection(
    const std::shared_ptr<UITableView>&, long) {
  return 10;
}

std::optional<double> VQUserSexChangeViewController::tableView_heightForFooterInSection(
    const std::shared_ptr<UITableView>&, long) {
  return 10;
}

std::shared_ptr<UIView> VQUserSexChangeViewController::tableView_viewForHeaderInSection(
    const std::shared_ptr<UITableView>&, long) {
  return AccountForm::sectionSpacer(view()->bounds().size.width);
}

std::shared_ptr<UIView> VQUserSexChangeViewController::tableView_viewForFooterInSection(
    const std::shared_ptr<UITableView>&, long) {
  return AccountForm::sectionSpacer(view()->bounds().size.width);
}

void VQUserSexChangeViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                      const NSIndexPath& indexPath) {
  tableView->deselectRowAtIndexPath_animated(indexPath, true);
  // One update at a time: the reply closes the chooser.
  if (saving_) return;
  // Choosing the row that is already current sends nothing.
  if (indexPath.row == currentIndex_) {
    close();
    return;
  }
  // Both cells are changed in place rather than reloaded; a cell off screen is skipped and gets
  // its mark from currentIndex_ when it is drawn.
  if (auto tapped = tableView->cellForRowAtIndexPath(indexPath)) {
    if (tapped->accessoryType() == UITableViewCellAccessoryNone) {
      tapped->setAccessoryType(UITableViewCellAccessoryCheckmark);
    }
  }
  if (auto previous = tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(currentIndex_, 0))) {
    previous->setAccessoryType(UITableViewCellAccessoryNone);
  }
  // The index moves before the request goes out, so redraws during the request already show the
  // new row.
  currentIndex_ = indexPath.row;
  sendSexOfRow(indexPath.row);
}

void VQUserSexChangeViewController::sendSexOfRow(long row) {
  HTTPParameters fields;
  // Without a uid the request goes without one; the sex field is sent only for the sex field code,
  // row 0 as "1" and row 1 as "2".
  if (uid_) fields["uid"] = *uid_;
  if (type_ == UserInfoEditFieldSex) fields["sex"] = row == 0 ? "1" : "2";

  std::shared_ptr<UIWindow> window = view()->window();
  // The overlay sits on the window, which the reply reaches through a weak pointer, so it can be
  // hidden even after the chooser is gone.
  ProgressHUD::showHUDAddedTo_animated(window, true);
  saving_ = true;
  // Type, chosen text and delegate are copied out so the reply can inform the delegate without the
  // controller, which is held only weakly by the request.
  std::weak_ptr<VQUserSexChangeViewController> weak = self<VQUserSexChangeViewController>();
  std::weak_ptr<UIWindow> weakWindow = window;
  const std::string chosen = sexTitleOfRow(row);
  std::weak_ptr<UserInfoEditDelegate> weakDelegate = delegate_;
  const long type = type_;
  FCHTTPClient_User::updateUserInfo_completion(
      *FCHTTPClient::sharedClient(), fields,
      [weak, weakWindow, weakDelegate, type, chosen](const nlohmann::json*, std::shared_ptr<NSError> error) {
        // The overlay goes even when the chooser has gone, or it would block the window.
        if (auto w = weakWindow.lock()) ProgressHUD::hideAllHUDsForView_animated(w, true);
        auto strong = weak.lock();
        if (strong) strong->saving_ = false;
        // The portal holds the change: the profile hears of it even when the
        // user left the chooser meanwhile.
        if (!error) {
          if (auto delegate = weakDelegate.lock()) delegate->updateUserInfo_value(type, chosen);
        }
        if (!strong || !strong->navigationController()) return;  // left while the update was in flight
        if (error) FCUtil::showErrorInfo(error);
        strong->close();
      });
}

void VQUserSexChangeViewController::close() { AccountForm::popIfOnTop(*this, true); }
