#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Common/Base/KDTableBaseViewController.h"
#include "foundation/Subscription.h"

class NSNotification;
class VQCollectObj;

// The favourites of one type, newest first, read once from the local
// favourites table. A row is deleted by a swipe or in editing (table and
// file); a tap opens the item again in the article page. When the article
// page removes a favourite ("disableCollecitonItem"), every list drops it.
class VQCollectionViewController : public KDTableBaseViewController {
 public:
  VQCollectionViewController() = default;

  static constexpr const char* kCellIdentifier = "VQCollectCell";
  static constexpr double kRowHeight = 70;

  // The favourite type listed (t_collection.itemtype); set before load.
  std::int32_t type() const { return type_; }
  void setType(std::int32_t type) { type_ = type; }
  // The rows in display order; nothing until the table was read.
  const std::optional<std::vector<std::shared_ptr<VQCollectObj>>>& data() const { return data_; }

  // Reads the favourites of the type; a failed query leaves the list as it was.
  void requestDb();
  // Deletes a row's favourite from the file, then from the list ("删除成功"),
  // or shows "删除失败"; a row the list does not hold only reloads the table.
  void DisableCollectItem(const NSIndexPath& indexPath);
  // "disableCollecitonItem": drops every row of the notified record's id.
  void disableCollecitonItem(const NSNotification& notification);

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // UITableViewDataSource and UITableViewDelegate:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override { return 1; }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override {
    return kRowHeight;
  }
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;
  void tableView_commitEditingStyle_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                      UITableViewCellEditingStyle style,
                                                      const NSIndexPath& indexPath) override;
  bool implementsCommitEditingStyle() const override { return true; }

 private:
  std::shared_ptr<VQCollectObj> recordAtIndex(long row) const;

  std::int32_t type_ = 0;
  std::optional<std::vector<std::shared_ptr<VQCollectObj>>> data_;
  Subscription disableObserver_;
};
