/*
 * Builds a grid screen lazily. The grid and the load-failure image are each made once, on first
 * use, with the controller itself as the grid's data source and action delegate. viewDidLoad
 * stacks them in that order. The data-source methods answer from `data` and hand out cells whose
 * content view is emptied on every request.
 */
#include "Common/Base/KDGridTableBaseViewController.h"

#include "Common/Base/KDLoadFailImage.h"
#include "graphics/UIColor.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"

// Both checks are needed: view() may load the view, which runs viewDidLoad, which calls gridView()
// again and sets gridView_. Without the second check a second grid would replace the one already
// added as a subview.
std::shared_ptr<GridView> KDGridTableBaseViewController::gridView() {
  if (gridView_) return gridView_;
  auto root = view();  // loading the view makes the grid
  if (!gridView_) {
    auto grid = std::make_shared<GridView>(root->bounds());
    grid->setItemSpacing(10);
    grid->setMinEdgeInsets(UIEdgeInsetsMake(10, 10, 0, 0));
    grid->setBackgroundColor(UIColor::clearColor());
    grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    grid->setContentMode(UIViewContentModeCenter);
    grid->setCenterGrid(false);
    // shared_from_this requires this controller to be owned by a shared_ptr; the casts select the
    // grid's two interface bases of the same object.
    auto self = std::static_pointer_cast<KDGridTableBaseViewController>(UIViewController::shared_from_this());
    grid->setDataSource(std::static_pointer_cast<GridViewDataSource>(self));
    grid->setActionDelegate(std::static_pointer_cast<GridViewActionDelegate>(self));
    gridView_ = grid;
  }
  return gridView_;
}

std::shared_ptr<UIImageView> KDGridTableBaseViewController::refreshBtn() {
  if (refreshBtn_) return refreshBtn_;
  auto root = view();  // loading the view makes the image
  // Rechecked for the same reason as in gridView(): loading the view may already have made the
  // image through viewDidLoad.
  if (!refreshBtn_) {
    auto self = std::static_pointer_cast<KDGridTableBaseViewController>(UIViewController::shared_from_this());
    refreshBtn_ =
        KDLoadFailImage::make(root, UITargetAction::make(self, &KDGridTableBaseViewController::refreshAction));
  }
  return refreshBtn_;
}

void KDGridTableBaseViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  // The grid is added before the image, so the load-failure image lies on top of it.
  view()->addSubview(gridView());
  view()->addSubview(refreshBtn());
}

long KDGridTableBaseViewController::numberOfItemsInGridView(const std::shared_ptr<GridView>&) {
  // The item count is the size of `data`; an empty vector gives an empty grid.
  return static_cast<long>(data.size());
}

CGSize KDGridTableBaseViewController::sizeForItemsInGridView(const std::shared_ptr<GridView>&) {
  return CGSizeMake(80, 100);
}

std::shared_ptr<GridViewCell> KDGridTableBaseViewController::gridView_cellForItemAtIndex(
    const std::shared_ptr<GridView>& grid, long) {
  // The index is ignored. A new cell takes its size from sizeForItemsInGridView, 80 × 100 unless a
  // subclass overrides it. Every cell, new or reused, loses its content subviews, so callers add
  // fresh content each time.
  auto cell = grid->dequeueReusableCell();
  if (!cell) {
    const CGSize size = sizeForItemsInGridView(grid);
    cell = std::make_shared<GridViewCell>(CGRectMake(0, 0, size.width, size.height));
    auto content = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
    content->setBackgroundColor(UIColor::redColor());
    content->layer()->setCornerRadius(8);
    cell->setContentView(content);
  }
  const auto subviews = cell->contentView()->subviews();
  for (const auto& subview : subviews) subview->removeFromSuperview();
  return cell;
}
