#pragma once

#include <memory>

#include "Common/Base/KDTableBaseViewController.h"

// The portal's TV channels as station rows; a tap pushes the channel's live
// player screen with its schedule. A failed request shows a toast and the
// load-failure image, whose tap asks again.
class VQLiveListViewController : public KDTableBaseViewController {
 public:
  VQLiveListViewController() = default;

  static constexpr const char* kCellIdentifier = "VQLiveCell";

  // Loads the channels ("livelist.php").
  void requestWeb();
  void refreshAction(const std::shared_ptr<NSObject>& sender) override;

  void viewDidLoad() override;

  // UITableViewDataSource / UITableViewDelegate:
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;
};
