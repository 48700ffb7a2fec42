#pragma once

#include <memory>

#include "Common/Base/KDTableBaseViewController.h"

class NSError;
class RUVKModel;
class VQPicListObj;
class XBListFetcher;

// The picture sets of one gallery channel ("imglist.php"), paged by the id
// of the last set held, one 16:9 row per set with its description under it
// and separators across the whole width. A tap loads the set's photos
// ("imgcent.php") and pushes the photo browser on the first of them.
class VQPicListViewController : public KDTableBaseViewController {
 public:
  VQPicListViewController() = default;

  static constexpr const char* kCellIdentifier = "VQPicCell";

  // The channel: its mid is sent as "lmid". Set before the view loads.
  const std::shared_ptr<RUVKModel>& model() const { return model_; }
  void setModel(std::shared_ptr<RUVKModel> model) { model_ = std::move(model); }
  // The loader (made on first use): "imglist.php" of the API base, page size
  // 10 (never sent), items read as VQPicListObj.
  std::shared_ptr<XBListFetcher> listFetcher();
  // The height of a row's picture area: W × 9 / 16 of the list's width.
  double picRowHeight() const { return picRowHeight_; }

  // The first page ("lmid", "id" "0").
  void freshList();
  // The next page after the last set held.
  void loadMore();
  // Whether a tapped set's photos are being loaded.
  bool isOpeningSet() const { return openingSet_; }

  // The set of a row in the loader's current list, or nullptr.
  std::shared_ptr<VQPicListObj> itemAtIndex(long row);

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // UITableViewDataSource and UITableViewDelegate:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override { return 1; }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;
  void tableView_willDisplayCell_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                   const std::shared_ptr<UITableViewCell>& cell,
                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

 private:
  void dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore, const std::shared_ptr<NSError>& error);

  std::shared_ptr<RUVKModel> model_;
  std::shared_ptr<XBListFetcher> listFetcher_;
  double picRowHeight_ = 0;
  // A tapped set's photos request runs; another tap starts nothing.
  bool openingSet_ = false;
};
