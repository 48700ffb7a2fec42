#pragma once

#include <memory>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "kits/GridView.h"
#include "uikit/UIAlertView.h"

class UIImageView;

// Base of grid screens: a grid view over the whole view with the load-failure
// image on top of it, hidden until a subclass shows it; a tap on the image
// calls refreshAction. The base answers the grid from `data` with 80 x 100
// placeholder items.
class KDGridTableBaseViewController : public KDBaseViewController,
                                      public GridViewDataSource,
                                      public GridViewActionDelegate,
                                      public UIAlertViewDelegate {
 public:
  KDGridTableBaseViewController() = default;

  // The grid (made on first use): the view's bounds, 10 between items,
  // minimum insets 10 at the top and left, not centred, this screen as data
  // source and action delegate.
  std::shared_ptr<GridView> gridView();
  // The full-view load-failure image (made on first use, hidden).
  std::shared_ptr<UIImageView> refreshBtn();
  // The grid's items.
  std::vector<std::shared_ptr<NSObject>> data;

  // The retry hook of the load-failure image; empty in the base.
  virtual void refreshAction(const std::shared_ptr<NSObject>& sender) {}

  void viewDidLoad() override;

  // GridViewDataSource:
  long numberOfItemsInGridView(const std::shared_ptr<GridView>& gridView) override;
  CGSize sizeForItemsInGridView(const std::shared_ptr<GridView>& gridView) override;
  // A reused cell (or a new one whose content view is a red item-sized view
  // with 8-point corners), its content view emptied.
  std::shared_ptr<GridViewCell> gridView_cellForItemAtIndex(const std::shared_ptr<GridView>& gridView,
                                                            long index) override;
  bool gridView_canDeleteItemAtIndex(const std::shared_ptr<GridView>& gridView, long index) override { return false; }

  // GridViewActionDelegate (nothing happens in the base):
  void gridView_didTapOnItemAtIndex(const std::shared_ptr<GridView>& gridView, long index) override {}
  void gridViewDidTapOnEmptySpace(const std::shared_ptr<GridView>& gridView) override {}
  void gridView_processDeleteActionForItemAtIndex(const std::shared_ptr<GridView>& gridView, long index) override {}

 private:
  std::shared_ptr<GridView> gridView_;
  std::shared_ptr<UIImageView> refreshBtn_;
};
