#pragma once

#include <memory>

#include "Common/Base/KDTableBaseViewController.h"

class LMObject;
class NSError;
class ProgressHUD;
class XBListFetcher;

// The sub-columns of column "42" as table rows (logo, name, description);
// a tap pushes the on-demand grid of the tapped sub-column. Pull-to-refresh
// loads the list again.
class LMListViewController : public KDTableBaseViewController {
 public:
  LMListViewController() = default;
  // Takes off the progress overlay of a load still running.
  ~LMListViewController() override;

  static constexpr const char* kCellIdentifier = "VideoLMCell";
  // The parent column of the list.
  static constexpr const char* kParentColumn = "42";

  // The loader (made on first use): "getsublmbyid.php" of the API base,
  // items read as LMObject.
  std::shared_ptr<XBListFetcher> listFetcher();
  // The sub-columns ("lmid" "42") under a progress overlay.
  void freshList();

  // The sub-column of a row in the loader's current list, or nullptr.
  std::shared_ptr<LMObject> itemAtIndex(long row);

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
  std::weak_ptr<ProgressHUD> overlay_;
};
