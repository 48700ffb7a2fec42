#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDTableBaseViewController.h"
#include "uikit/UITextField.h"

// The password change form, pushed by the profile screen: the user name,
// then the old password, the new one and its confirmation, each typed into
// a field at the right of its row. "完成" checks the old password against
// the one kept with the logged-in user, sends the new one to the portal's
// profile update and, once accepted, keeps it with the logged-in user.
class VQUserChangePwdViewController : public KDTableBaseViewController, public UITextFieldDelegate {
 public:
  VQUserChangePwdViewController() = default;

  // What is typed in the three password fields.
  const std::optional<std::string>& theOldPassword() const { return theOldPassword_; }
  const std::optional<std::string>& theNewPassword() const { return theNewPassword_; }
  const std::optional<std::string>& theTwiceNewPassword() const { return theTwiceNewPassword_; }
  // Whether an update is in flight.
  bool isSaving() const { return saving_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Every change of a field: its text kept by its tag (1 old, 2 new, 3
  // confirmation); "完成" on exactly when all three hold 6 characters or more.
  void textFieldWithText(const std::shared_ptr<NSObject>& sender);
  // Pops the form; nothing is sent.
  void cancel(const std::shared_ptr<NSObject>& sender);
  // Checks and sends the new password (nothing while an update is in flight).
  void save(const std::shared_ptr<NSObject>& sender);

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

 private:
  void close();

  std::optional<std::string> theOldPassword_;
  std::optional<std::string> theNewPassword_;
  std::optional<std::string> theTwiceNewPassword_;
  bool saving_ = false;
};
