#pragma once

#include <memory>

#include "Common/Base/KDGridTableBaseViewController.h"

class LMObject;
class NSError;
class ProgressHUD;
class XBListFetcher;

// The sub-columns of column "42" as a grid of bordered tiles, two a row:
// logo, bold name and the mark "栏目". A tap pushes the sub-column's news
// list under its name. A failed load shows the load-failure image over the
// grid; its tap, like pull-to-refresh, loads again.
class NQLMGridViewController : public KDGridTableBaseViewController {
 public:
  NQLMGridViewController() = default;
  // Takes off the progress overlay of a load still running.
  ~NQLMGridViewController() override;

  // The parent column of the grid.
  static constexpr const char* kParentColumn = "42";

  // The loader (made on first use): "getsublmbyid.php" of the API base,
  // items read as LMObject.
  std::shared_ptr<XBListFetcher> listFetcher();
  // Tile width (W / 2 − 15) and picture band height (width × 9 / 16).
  double itemWidth() const { return itemWidth_; }
  double itemHeight() const { return itemHeight_; }

  // The sub-columns ("lmid" "42") under a progress overlay.
  void freshList();
  void refreshAction(const std::shared_ptr<NSObject>& sender) override;

  // The sub-column at an index of the loader's list, or nullptr.
  std::shared_ptr<LMObject> itemAtIndex(long index);

  void viewDidLoad() override;

  // GridViewDataSource:
  long numberOfItemsInGridView(const std::shared_ptr<GridView>& gridView) override;
  CGSize sizeForItemsInGridView(const std::shared_ptr<GridView>& gridView) override;
  std::shared_ptr<GridViewCell> gridView_cellForItemAtIndex(const std::shared_ptr<GridView>& gridView,
                                                            long index) override;
  // GridViewActionDelegate:
  void gridView_didTapOnItemAtIndex(const std::shared_ptr<GridView>& gridView, long index) override;

 private:
  void dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore, const std::shared_ptr<NSError>& error);

  std::shared_ptr<XBListFetcher> listFetcher_;
  std::weak_ptr<ProgressHUD> overlay_;
  double itemWidth_ = 0;
  double itemHeight_ = 0;
};
