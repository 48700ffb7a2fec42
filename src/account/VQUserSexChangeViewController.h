#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDTableBaseViewController.h"
#include "account/UserInfoEditDelegate.h"

// The sex chooser, pushed by the profile screen: rows "男" and "女" with a
// check mark on the current one. Tapping the current row closes the chooser;
// tapping the other sends it to the portal's profile update and closes the
// chooser when the reply comes (telling the delegate when it was accepted).
class VQUserSexChangeViewController : public KDTableBaseViewController {
 public:
  VQUserSexChangeViewController() = default;

  const std::optional<std::string>& uid() const { return uid_; }
  void setUid(std::optional<std::string> uid) { uid_ = std::move(uid); }
  // The current sex text, "男" or "女".
  const std::optional<std::string>& value() const { return value_; }
  void setValue(std::optional<std::string> value) { value_ = std::move(value); }
  // The field code: 2 shows the two rows; any other code none.
  long type() const { return type_; }
  void setType(long type) { type_ = type; }
  std::shared_ptr<UserInfoEditDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UserInfoEditDelegate> delegate) { delegate_ = std::move(delegate); }
  // The row of the current sex: 0 "男", 1 "女".
  long currentIndex() const { return currentIndex_; }
  // Whether an update is in flight.
  bool isSaving() const { return saving_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Puts the check mark on the row of currentIndex.
  void resetTableView();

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
  void sendSexOfRow(long row);
  void close();

  std::optional<std::string> uid_;
  std::optional<std::string> value_;
  long type_ = UserInfoEditFieldSex;
  std::weak_ptr<UserInfoEditDelegate> delegate_;
  long currentIndex_ = 0;
  bool saving_ = false;
};
