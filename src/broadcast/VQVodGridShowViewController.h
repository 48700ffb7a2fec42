#pragma once

#include <memory>

#include "Common/Base/KDGridTableBaseViewController.h"

class NSError;
class ProgressHUD;
class RUVKModel;
class VQNewsObj;
class XBListFetcher;

// The on-demand grid of one column: its items as pictures three a row, each
// with its title and date, paged by the id of the last item held
// ("xwlist.php"). Pull-to-refresh loads the first page again, infinite
// scrolling the next one; a tap opens the item's article page.
class VQVodGridShowViewController : public KDGridTableBaseViewController {
 public:
  VQVodGridShowViewController() = default;
  // Takes off the progress overlay of a load still running.
  ~VQVodGridShowViewController() override;

  // The column, set before the view loads: its mid is sent as "lmid", its
  // name is the screen's title.
  const std::shared_ptr<RUVKModel>& model() const { return model_; }
  void setModel(std::shared_ptr<RUVKModel> model) { model_ = std::move(model); }

  // The loader (made on first use): "xwlist.php" of the API base, page size
  // 10 (never sent), items read as VQNewsObj.
  std::shared_ptr<XBListFetcher> listFetcher();
  // The size of an item's picture: (W − 40) / 3 wide, 3 / 4 of that high.
  double itemWidth() const { return itemWidth_; }
  double itemHeight() const { return itemHeight_; }

  // The first page ("lmid", "id" "0") under a progress overlay.
  void freshList();
  // The next page after the last item held.
  void loadMore();

  // The item at an index of the loader's list, or nullptr.
  std::shared_ptr<VQNewsObj> itemAtIndex(long index);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // GridViewDataSource:
  long numberOfItemsInGridView(const std::shared_ptr<GridView>& gridView) override;
  CGSize sizeForItemsInGridView(const std::shared_ptr<GridView>& gridView) override;
  std::shared_ptr<GridViewCell> gridView_cellForItemAtIndex(const std::shared_ptr<GridView>& gridView,
                                                            long index) override;
  // GridViewActionDelegate:
  void gridView_didTapOnItemAtIndex(const std::shared_ptr<GridView>& gridView, long index) override;

 private:
  void dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore, const std::shared_ptr<NSError>& error);

  std::shared_ptr<RUVKModel> model_;
  std::shared_ptr<XBListFetcher> listFetcher_;
  std::weak_ptr<ProgressHUD> overlay_;
  double itemWidth_ = 0;
  double itemHeight_ = 0;
};
