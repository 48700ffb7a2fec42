#pragma once

#include <memory>

#include "Common/Base/KDTableBaseViewController.h"

class NSError;
class VQNewsObj;
class XBListFetcher;

// The portal's recommended items ("recommend.php") as news rows: the first
// page only, pull-to-refresh, a grey title for items already read. A tap
// opens the item's article page and writes no read mark.
class VQTJProListViewController : public KDTableBaseViewController {
 public:
  VQTJProListViewController() = default;

  static constexpr const char* kCellIdentifier = "VQNewsCell";

  // The loader (made on first use): "recommend.php" of the API base, no
  // parameters, items read as VQNewsObj.
  std::shared_ptr<XBListFetcher> listFetcher();
  // Asks for the first page again.
  void freshList();

  // The record of a row in the loader's current list, or nullptr.
  std::shared_ptr<VQNewsObj> itemAtIndex(long row);

  void viewDidLoad() override;

  // UITableViewDataSource and UITableViewDelegate:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override { return 1; }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

 private:
  void dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore, const std::shared_ptr<NSError>& error);

  std::shared_ptr<XBListFetcher> listFetcher_;
};
