/*
 * Lays out equal-sized items in a vertically scrolling grid and keeps cells only for the rows in
 * view. Setters mark the grid for reload. reloadIfNeeded then returns the visible cells to the
 * pool, reads the count and item size from the data source, and calls computeLayout to fix the
 * columns, the grid origin and the content size. layoutSubviews recomputes that geometry only when
 * the bounds size changed, then calls tile, which pools cells that left the visible rows and asks
 * the data source for cells entering them. Taps go through itemIndexAtPoint to the action
 * delegate, and delete buttons reach the grid through each cell's weak link.
 */
#include "kits/GridView.h"

#include <algorithm>
#include <cmath>

#include "uikit/UIButton.h"
#include "uikit/UITapGestureRecognizer.h"

// --- GridViewCell ---

GridViewCell::GridViewCell() : GridViewCell(CGRectZero) {}

// Starting with a plain content view means contentView() is not null until someone replaces it
// with nullptr.
GridViewCell::GridViewCell(const CGRect& frame) : UIView(frame) { setContentView(std::make_shared<UIView>()); }

void GridViewCell::setContentView(std::shared_ptr<UIView> view) {
  if (contentView_ == view) return;
  if (contentView_) contentView_->removeFromSuperview();
  contentView_ = std::move(view);
  // A nullptr view leaves the cell with no content view.
  if (!contentView_) return;
  contentView_->setFrame(bounds());
  contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // Index 0 keeps the content below the delete button and any other subviews.
  insertSubview_atIndex(contentView_, 0);
}

void GridViewCell::layoutSubviews() {
  UIView::layoutSubviews();
  // Keeps the delete button above subviews added to the cell after it.
  if (deleteButton_) bringSubviewToFront(deleteButton_);
}

// grid_ is replaced on every call, so enqueue's call with nullptr clears the link while the cell
// sits in the pool.
void GridViewCell::setDeleteButtonShown(bool shown, const std::shared_ptr<GridView>& grid) {
  grid_ = grid;
  if (!shown) {
    if (deleteButton_) deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    return;
  }
  // An existing button is kept as it is, so repeated calls from setEditing and tile never add a
  // second button or action.
  if (deleteButton_) return;
  deleteButton_ = std::make_shared<UIButton>(CGRectMake(0, 0, 30, 30));
  deleteButton_->setTitle_forState(std::string("×"), UIControlStateNormal);
  deleteButton_->setAccessibilityIdentifier("GridViewDeleteButton");
  GridViewCell* cell = this;  // the button belongs to the cell, so the block never outlives it
  deleteButton_->addTargetAction_forControlEvents(
      UITargetAction::makeBlock([cell](const UITargetAction::Sender&) { cell->deleteTapped(); }),
      UIControlEventTouchUpInside);
  addSubview(deleteButton_);
}

void GridViewCell::deleteTapped() {
  auto grid = grid_.lock();
  // index_ is -1 while the cell is pooled, so a tap then reaches no delegate.
  if (grid && index_ >= 0) grid->deleteButtonTappedForItemAtIndex(index_);
}

// --- GridView ---

GridView::GridView() : UIScrollView() { setUp(); }

GridView::GridView(const CGRect& frame) : UIScrollView(frame) { setUp(); }

GridView::~GridView() = default;

void GridView::setUp() {
  // The grid bounces vertically even when its content is shorter than the view.
  setAlwaysBounceVertical(true);
  GridView* grid = this;  // the recognizer belongs to this view, so the block never outlives it
  tap_ = std::make_shared<UITapGestureRecognizer>(
      UITargetAction::makeBlock([grid](const UITargetAction::Sender& sender) { grid->handleTap(sender); }));
  // Touches still reach the cells' buttons while the recognizer watches for taps.
  tap_->setCancelsTouchesInView(false);
  addGestureRecognizer(tap_);
}

// shared_from_this needs the grid to be owned by a shared_ptr before any method that calls selfPtr
// runs.
std::shared_ptr<GridView> GridView::selfPtr() { return std::static_pointer_cast<GridView>(shared_from_this()); }

void GridView::setDataSource(std::weak_ptr<GridViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  needsReload_ = true;
  setNeedsLayout();
}

void GridView::setItemSpacing(double spacing) {
  itemSpacing_ = spacing;
  needsReload_ = true;
  setNeedsLayout();
}

void GridView::setMinEdgeInsets(const UIEdgeInsets& insets) {
  minEdgeInsets_ = insets;
  needsReload_ = true;
  setNeedsLayout();
}

void GridView::setCenterGrid(bool center) {
  centerGrid_ = center;
  needsReload_ = true;
  setNeedsLayout();
}

void GridView::setEditing(bool editing) {
  if (editing_ == editing) return;
  editing_ = editing;
  auto self = selfPtr();
  auto source = dataSource();
  // Only cells already in view change here; cells created later get their button state from tile.
  for (auto& [index, cell] : visible_) {
    cell->setDeleteButtonShown(editing_ && source && source->gridView_canDeleteItemAtIndex(self, index), self);
  }
}

void GridView::reloadData() {
  needsReload_ = true;
  reloadIfNeeded();
  tile();
}

void GridView::reloadIfNeeded() {
  // needsReload_ is cleared before the data source is asked. reloading_ stops a call made during
  // the reload, for example through numberOfItems, from starting a second one.
  if (!needsReload_ || reloading_) return;
  reloading_ = true;
  needsReload_ = false;
  while (!visible_.empty()) enqueue(visible_.begin()->first);
  count_ = 0;
  itemSize_ = CGSizeZero;
  if (auto source = dataSource()) {
    auto self = selfPtr();
    // A negative count becomes 0.
    count_ = std::max(0L, source->numberOfItemsInGridView(self));
    itemSize_ = source->sizeForItemsInGridView(self);
  }
  computeLayout();
  reloading_ = false;
}

void GridView::computeLayout() {
  const CGSize size = bounds().size;
  laidOutWidth_ = size.width;
  laidOutHeight_ = size.height;
  const double w = itemSize_.width, h = itemSize_.height, s = itemSpacing_;
  const UIEdgeInsets& m = minEdgeInsets_;

  columns_ = 1;
  if (w > 0 && w + s > 0) {
    // n items need n*w + (n-1)*s, so adding s once lets n fit when n*(w+s) is at most this width.
    // Example: width 320, insets 5 and 5, w 90, s 10 give 320/100, which is 3 columns.
    const double available = size.width - m.left - m.right + s;
    columns_ = std::max(1L, static_cast<long>(std::floor(available / (w + s))));
  }
  // Ceiling division: 7 items in 3 columns make 3 rows.
  const long rows = (count_ + columns_ - 1) / columns_;
  const double gridWidth = columns_ * w + (columns_ - 1) * s;
  const double gridHeight = rows > 0 ? rows * h + (rows - 1) * s : 0;

  origin_ = CGPointMake(m.left, m.top);
  if (centerGrid_) {
    // Example: width 320 and grid width 3*90+2*10=290 give x = 15. A grid wider than the view
    // starts at the left inset.
    origin_.x = std::max(m.left, std::floor((size.width - gridWidth) / 2));
    // The grid is centred vertically only while it fits with both insets; otherwise it starts at
    // the top inset.
    if (m.top + gridHeight + m.bottom < size.height) {
      origin_.y = std::max(m.top, std::floor((size.height - gridHeight) / 2));
    }
  }
  // The content is as wide as the view, so the grid scrolls only vertically.
  setContentSize(CGSizeMake(size.width, origin_.y + gridHeight + m.bottom));
}

long GridView::numberOfItems() {
  reloadIfNeeded();
  return count_;
}

long GridView::numberOfColumns() {
  reloadIfNeeded();
  return columns_;
}

CGRect GridView::rectForItemAtIndex(long index) {
  reloadIfNeeded();
  if (index < 0 || index >= count_) return CGRectZero;
  const long row = index / columns_, column = index % columns_;
  return CGRectMake(origin_.x + column * (itemSize_.width + itemSpacing_),
                    origin_.y + row * (itemSize_.height + itemSpacing_), itemSize_.width, itemSize_.height);
}

long GridView::itemIndexAtPoint(const CGPoint& point) {
  reloadIfNeeded();
  const double w = itemSize_.width, h = itemSize_.height, s = itemSpacing_;
  if (count_ == 0 || w <= 0 || h <= 0) return -1;
  const double x = point.x - origin_.x, y = point.y - origin_.y;
  if (x < 0 || y < 0) return -1;
  const long column = static_cast<long>(std::floor(x / (w + s)));
  const long row = static_cast<long>(std::floor(y / (h + s)));
  if (column >= columns_) return -1;
  // Points in the spacing after a column or a row hit no item. Example: origin x 15, w 90, s 10,
  // point x 110: x is 95, the column is 0, and 95 >= 90 gives -1.
  if (x - column * (w + s) >= w || y - row * (h + s) >= h) return -1;
  const long index = row * columns_ + column;
  // A point under the missing items of a partly filled last row gives -1.
  return index < count_ ? index : -1;
}

void GridView::tile() {
  const double w = itemSize_.width, h = itemSize_.height, s = itemSpacing_;
  long first = 0, last = -1;  // items in view
  const CGRect visible = bounds();
  if (count_ > 0 && w > 0 && h > 0 && visible.size.height > 0) {
    const long rows = (count_ + columns_ - 1) / columns_;
    // Example: origin y 5, h 90, s 10, bounds y 250 and height 300 give rows 2 to 5 before
    // clamping. Clamping keeps the range valid when the view is scrolled past either end.
    long firstRow = static_cast<long>(std::floor((visible.origin.y - origin_.y) / (h + s)));
    long lastRow = static_cast<long>(std::floor((visible.origin.y + visible.size.height - origin_.y) / (h + s)));
    firstRow = std::clamp(firstRow, 0L, rows - 1);
    lastRow = std::clamp(lastRow, 0L, rows - 1);
    first = firstRow * columns_;
    last = std::min(count_ - 1, (lastRow + 1) * columns_ - 1);
  }

  // Indexes are collected first because enqueue erases entries from visible_.
  std::vector<long> leaving;
  for (const auto& entry : visible_) {
    if (entry.first < first || entry.first > last) leaving.push_back(entry.first);
  }
  for (long index : leaving) enqueue(index);

  auto source = dataSource();
  // Without a data source, cells leaving the view are still pooled but no new ones are made.
  if (!source) return;
  auto self = selfPtr();
  for (long index = first; index <= last; ++index) {
    if (visible_.count(index)) continue;
    auto cell = source->gridView_cellForItemAtIndex(self, index);
    // A nullptr cell leaves the place empty; the data source is asked again on the next tile.
    if (!cell) continue;
    cell->index_ = index;
    cell->setFrame(rectForItemAtIndex(index));
    cell->setDeleteButtonShown(editing_ && source->gridView_canDeleteItemAtIndex(self, index), self);
    addSubview(cell);
    visible_[index] = cell;
  }
}

void GridView::enqueue(long index) {
  auto found = visible_.find(index);
  if (found == visible_.end()) return;
  auto cell = found->second;
  visible_.erase(found);
  cell->index_ = -1;
  cell->setDeleteButtonShown(false, nullptr);
  cell->removeFromSuperview();
  pool_.push_back(cell);
}

std::shared_ptr<GridViewCell> GridView::dequeueReusableCell() {
  if (pool_.empty()) return nullptr;
  auto cell = pool_.back();
  pool_.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::shared_ptr<GridViewCell> GridView::cellForItemAtIndex(long index) {
  // Layout runs first, so visible_ matches the current bounds.
  layoutIfNeeded();
  reloadIfNeeded();
  auto found = visible_.find(index);
  return found == visible_.end() ? nullptr : found->second;
}

std::vector<long> GridView::indexesOfVisibleItems() {
  layoutIfNeeded();
  std::vector<long> indexes;
  for (const auto& entry : visible_) indexes.push_back(entry.first);
  return indexes;
}

void GridView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  reloadIfNeeded();
  // Scrolling alone keeps the geometry and only retiles; a size change also moves the cells
  // already shown.
  if (bounds().size.width != laidOutWidth_ || bounds().size.height != laidOutHeight_) {
    computeLayout();
    for (auto& [index, cell] : visible_) cell->setFrame(rectForItemAtIndex(index));
  }
  tile();
}

void GridView::boundsSizeDidChange(const CGSize& oldSize) {
  UIScrollView::boundsSizeDidChange(oldSize);
  // Schedules layoutSubviews, which recomputes the geometry for the new size.
  setNeedsLayout();
}

void GridView::handleTap(const std::shared_ptr<NSObject>& sender) {
  // keep holds the grid alive while the delegate runs.
  auto keep = selfPtr();
  auto delegate = actionDelegate();
  if (!delegate) return;
  const long index = itemIndexAtPoint(tap_->locationInView(keep));
  if (index >= 0) {
    delegate->gridView_didTapOnItemAtIndex(keep, index);
  } else {
    delegate->gridViewDidTapOnEmptySpace(keep);
  }
}

void GridView::deleteButtonTappedForItemAtIndex(long index) {
  auto keep = selfPtr();
  if (auto delegate = actionDelegate()) delegate->gridView_processDeleteActionForItemAtIndex(keep, index);
}
