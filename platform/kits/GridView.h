#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "uikit/UIScrollView.h"

class GridView;
class UIButton;
class UITapGestureRecognizer;

// One item of a grid view: a view whose content view (filling it) holds what
// the data source puts in. Cells scrolled out of view go back to the grid's
// reuse pool.
class GridViewCell : public UIView {
 public:
  GridViewCell();
  explicit GridViewCell(const CGRect& frame);

  // The view that holds the item's views (a plain view at first).
  const std::shared_ptr<UIView>& contentView() const { return contentView_; }
  // Replaces the content view; the new one is resized to fill the cell.
  void setContentView(std::shared_ptr<UIView> view);
  // Called before the grid hands the cell out again.
  virtual void prepareForReuse() {}

  // The delete button shown while the grid edits and the item can be
  // deleted (nullptr otherwise).
  const std::shared_ptr<UIButton>& deleteButton() const { return deleteButton_; }

  void layoutSubviews() override;

 private:
  friend class GridView;
  void setDeleteButtonShown(bool shown, const std::shared_ptr<GridView>& grid);
  void deleteTapped();

  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UIButton> deleteButton_;
  std::weak_ptr<GridView> grid_;
  long index_ = -1;
};

// What a grid view shows. Every item has the same size.
class GridViewDataSource {
 public:
  virtual ~GridViewDataSource() = default;
  virtual long numberOfItemsInGridView(const std::shared_ptr<GridView>& gridView) = 0;
  virtual CGSize sizeForItemsInGridView(const std::shared_ptr<GridView>& gridView) = 0;
  // The cell of an item (nullptr leaves the item's place empty).
  virtual std::shared_ptr<GridViewCell> gridView_cellForItemAtIndex(const std::shared_ptr<GridView>& gridView,
                                                                    long index) = 0;
  // Whether the item shows a delete button while the grid edits.
  virtual bool gridView_canDeleteItemAtIndex(const std::shared_ptr<GridView>& gridView, long index) { return false; }
};

// What a grid view's taps do.
class GridViewActionDelegate {
 public:
  virtual ~GridViewActionDelegate() = default;
  virtual void gridView_didTapOnItemAtIndex(const std::shared_ptr<GridView>& gridView, long index) = 0;
  virtual void gridViewDidTapOnEmptySpace(const std::shared_ptr<GridView>& gridView) {}
  // The delete button of an item was tapped.
  virtual void gridView_processDeleteActionForItemAtIndex(const std::shared_ptr<GridView>& gridView, long index) {}
};

// A vertically scrolling grid of equal items, laid out in rows from the top
// left: as many items a row as fit between the minimum edge insets with the
// item spacing between them. With centerGrid the rows are centred across
// the width (and the grid vertically while it is shorter than the view);
// without, the grid starts at the minimum insets.
//
// reloadData (or the first layout) asks the data source for the count and
// the item size; only items in view have cells: layout asks the data source
// for the cells of items coming into view and puts cells leaving it into the
// reuse pool, from which dequeueReusableCell hands them out again. A tap on
// an item tells the action delegate its index; a tap between or beside the
// items tells it the grid's empty space was tapped.
class GridView : public UIScrollView {
 public:
  GridView();
  explicit GridView(const CGRect& frame);
  ~GridView() override;

  std::shared_ptr<GridViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<GridViewDataSource> dataSource);
  std::shared_ptr<GridViewActionDelegate> actionDelegate() const { return actionDelegate_.lock(); }
  void setActionDelegate(std::weak_ptr<GridViewActionDelegate> delegate) { actionDelegate_ = std::move(delegate); }

  // Points between neighbouring items, across and down.
  double itemSpacing() const { return itemSpacing_; }
  void setItemSpacing(double spacing);
  // The smallest margins around the grid.
  UIEdgeInsets minEdgeInsets() const { return minEdgeInsets_; }
  void setMinEdgeInsets(const UIEdgeInsets& insets);
  bool centerGrid() const { return centerGrid_; }
  void setCenterGrid(bool center);
  // While editing, deletable items show a delete button.
  void setEditing(bool editing);

  // Reads the data source again and shows the items.
  void reloadData();
  // A pooled cell (prepared for reuse), or nullptr when the pool is empty.
  std::shared_ptr<GridViewCell> dequeueReusableCell();
  // The cell shown for an item (laying out first), or nullptr when it is not in view.
  std::shared_ptr<GridViewCell> cellForItemAtIndex(long index);
  // The items in view, in order.
  std::vector<long> indexesOfVisibleItems();
  std::size_t reusePoolSize() const { return pool_.size(); }

  // --- Geometry (content coordinates) ---
  long numberOfItems();
  // Items a row (at least 1).
  long numberOfColumns();
  CGRect rectForItemAtIndex(long index);
  // The item under a point, or -1 for empty space.
  long itemIndexAtPoint(const CGPoint& point);

  void layoutSubviews() override;

  // Used by cells: the delete button of an item was tapped.
  void deleteButtonTappedForItemAtIndex(long index);

 protected:
  void boundsSizeDidChange(const CGSize& oldSize) override;

 private:
  void setUp();
  std::shared_ptr<GridView> selfPtr();
  void reloadIfNeeded();
  void computeLayout();
  void tile();
  void enqueue(long index);
  void handleTap(const std::shared_ptr<NSObject>& sender);

  std::weak_ptr<GridViewDataSource> dataSource_;
  std::weak_ptr<GridViewActionDelegate> actionDelegate_;
  double itemSpacing_ = 10;
  UIEdgeInsets minEdgeInsets_{5, 5, 5, 5};
  bool centerGrid_ = true;
  bool editing_ = false;

  bool needsReload_ = true;
  bool reloading_ = false;
  long count_ = 0;
  CGSize itemSize_{};
  long columns_ = 1;
  CGPoint origin_{};
  double laidOutWidth_ = -1;
  double laidOutHeight_ = -1;

  std::map<long, std::shared_ptr<GridViewCell>> visible_;
  std::vector<std::shared_ptr<GridViewCell>> pool_;
  std::shared_ptr<UITapGestureRecognizer> tap_;
};
