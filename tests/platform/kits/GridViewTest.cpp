/*
 * Drives a grid view through a data source that also acts as its action delegate and records every
 * question and tap. Items are laid out in rows from the item size, spacing, minimum insets and
 * centring. Cells exist only for items in view, and scrolled-out cells go to a reuse pool to be
 * handed out again. Taps map to an item index or to empty space through the scroll offset. Delete
 * buttons appear while editing, on items the source allows. Each test sets the source's count and
 * size, then calls `reloadData` so the grid asks again.
 */
#include "kits/GridView.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/OrbentaTest.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIWindow.h"

namespace {

// Counts `prepareForReuse` calls, so a test can see that a pooled cell was reset once before being
// handed out again.
class CountingCell : public GridViewCell {
 public:
  using GridViewCell::GridViewCell;
  void prepareForReuse() override { ++prepared; }
  int prepared = 0;
};

// A data source and action delegate that records what the grid asks and tells.
class Source : public NSObject, public GridViewDataSource, public GridViewActionDelegate {
 public:
  // `count` and `size` answer the grid's layout questions, and `deletable` lists the indexes it
  // may offer to delete.
  long count = 0;
  CGSize size{100, 100};
  std::vector<long> deletable;
  std::vector<long> asked;          // cells asked for, in order
  std::vector<long> tapped;         // item taps
  std::vector<long> deleteActions;  // delete buttons tapped
  int emptyTaps = 0;
  // These two counters split the cells handed out by whether the pool supplied them.
  int newCells = 0;
  int reusedCells = 0;

  long numberOfItemsInGridView(const std::shared_ptr<GridView>&) override { return count; }
  CGSize sizeForItemsInGridView(const std::shared_ptr<GridView>&) override { return size; }
  std::shared_ptr<GridViewCell> gridView_cellForItemAtIndex(const std::shared_ptr<GridView>& grid,
                                                            long index) override {
    asked.push_back(index);
    // A null result, from an empty pool or a pooled cell of another class, falls back to a new
    // `CountingCell`.
    auto cell = std::dynamic_pointer_cast<CountingCell>(grid->dequeueReusableCell());
    if (cell) {
      ++reusedCells;
    } else {
      cell = std::make_shared<CountingCell>();
      ++newCells;
    }
    // The tag carries the index, so a test can check which item a reused cell now shows.
    cell->setTag(index);
    return cell;
  }
  bool gridView_canDeleteItemAtIndex(const std::shared_ptr<GridView>&, long index) override {
    return std::find(deletable.begin(), deletable.end(), index) != deletable.end();
  }
  void gridView_didTapOnItemAtIndex(const std::shared_ptr<GridView>&, long index) override { tapped.push_back(index); }
  void gridViewDidTapOnEmptySpace(const std::shared_ptr<GridView>&) override { ++emptyTaps; }
  void gridView_processDeleteActionForItemAtIndex(const std::shared_ptr<GridView>&, long index) override {
    deleteActions.push_back(index);
  }
};

class GridViewTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UIApplication::resetForTesting();
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    source = std::make_shared<Source>();
  }
  void TearDown() override {
    window.reset();
    UIApplication::resetForTesting();
    OrbentaTest::TearDown();
  }

  // Each grid gets the fixture's source in both roles and joins the window, so window taps reach
  // it.
  std::shared_ptr<GridView> makeGrid(CGRect frame = CGRectMake(0, 0, 320, 480)) {
    auto grid = std::make_shared<GridView>(frame);
    grid->setDataSource(source);
    grid->setActionDelegate(source);
    window->addSubview(grid);
    return grid;
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<Source> source;
};

TEST_F(GridViewTest, LaysItemsOutInRowsByWidthSpacingInsetsAndCentring) {
  struct Case {
    const char* name;
    double width;
    CGSize item;
    double spacing;
    UIEdgeInsets insets;
    bool center;
    long count;
    long columns;
    CGRect first, second, third;
    double contentHeight;
  };
  // In the first case, two 145-point tiles with one gap give 10 + 145 + 10 + 145 = 310, which fits
  // in 320; a third tile would not, and row two starts at 10 + 111.5625 + 10 = 131.5625. The
  // centred case has 310 points between its insets, enough for two 100-point tiles (210 wide),
  // placed at (320 − 210) / 2 = 55. At a width of 120 only one column fits, and the missing third
  // item gets `CGRectZero`. At 340, 10 + 3 × 100 + 2 × 10 = 330 fits three columns.
  const Case cases[] = {
      // The sub-column grid: two 145-point tiles, 10 apart, 10 from the top left.
      {"screen grid not centred",
       320,
       {145, 111.5625},
       10,
       {10, 10, 0, 0},
       false,
       3,
       2,
       CGRectMake(10, 10, 145, 111.5625),
       CGRectMake(165, 10, 145, 111.5625),
       CGRectMake(10, 131.5625, 145, 111.5625),
       10 + 111.5625 * 2 + 10},
      {"centred across the width",
       320,
       {100, 100},
       10,
       {5, 5, 5, 5},
       true,
       3,
       2,
       CGRectMake(55, 5, 100, 100),
       CGRectMake(165, 5, 100, 100),
       CGRectMake(55, 115, 100, 100),
       5 + 210 + 5},
      {"one column when nothing else fits",
       120,
       {100, 50},
       10,
       {10, 10, 10, 10},
       false,
       2,
       1,
       CGRectMake(10, 10, 100, 50),
       CGRectMake(10, 70, 100, 50),
       CGRectZero,
       10 + 110 + 10},
      {"three a row, exact fit",
       340,
       {100, 40},
       10,
       {10, 10, 0, 0},
       false,
       3,
       3,
       CGRectMake(10, 10, 100, 40),
       CGRectMake(120, 10, 100, 40),
       CGRectMake(230, 10, 100, 40),
       10 + 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source->count = c.count;
    source->size = c.item;
    // The only centred case has 220 points of content in this 200-point frame, so it gets no
    // vertical shift.
    auto grid = makeGrid(CGRectMake(0, 0, c.width, 200));
    grid->setItemSpacing(c.spacing);
    grid->setMinEdgeInsets(c.insets);
    grid->setCenterGrid(c.center);
    grid->reloadData();
    EXPECT_EQ(grid->numberOfColumns(), c.columns);
    EXPECT_EQ(grid->rectForItemAtIndex(0), c.first);
    EXPECT_EQ(grid->rectForItemAtIndex(1), c.second);
    EXPECT_EQ(grid->rectForItemAtIndex(2), c.third);
    EXPECT_DOUBLE_EQ(grid->contentSize().height, c.contentHeight);
    ASSERT_NE(grid->cellForItemAtIndex(1), nullptr);
    // The cell must sit exactly on item 1's computed rect.
    EXPECT_EQ(grid->cellForItemAtIndex(1)->frame(), c.second);
    grid->removeFromSuperview();
  }
}

TEST_F(GridViewTest, CentresAShortGridVertically) {
  source->count = 2;
  source->size = CGSizeMake(100, 100);
  auto grid = makeGrid(CGRectMake(0, 0, 320, 480));
  grid->setMinEdgeInsets(UIEdgeInsetsMake(5, 5, 5, 5));
  grid->setCenterGrid(true);
  grid->reloadData();
  // One 100-point row centred in 480 gives y = (480 − 100) / 2 = 190. Two columns centred in the
  // width give x = 55.
  EXPECT_EQ(grid->rectForItemAtIndex(0), CGRectMake(55, 190, 100, 100));
}

TEST_F(GridViewTest, ShowsNothingForAnEmptyOrSizelessGrid) {
  auto grid = makeGrid();
  grid->reloadData();
  EXPECT_TRUE(grid->indexesOfVisibleItems().empty());
  source->count = 4;
  // A zero item width leaves no place for any of the four items, so nothing shows and no point
  // maps to an item.
  source->size = CGSizeMake(0, 100);
  grid->reloadData();
  EXPECT_TRUE(grid->indexesOfVisibleItems().empty());
  EXPECT_EQ(grid->itemIndexAtPoint(CGPointMake(10, 10)), -1);
}

TEST_F(GridViewTest, OnlyItemsInViewHaveCellsAndScrolledOutCellsAreReused) {
  source->count = 100;  // 50 rows of 2, 110 points a row
  auto grid = makeGrid(CGRectMake(0, 0, 320, 480));
  grid->setMinEdgeInsets(UIEdgeInsetsMake(10, 10, 0, 0));
  grid->setCenterGrid(false);
  grid->reloadData();
  // Rows 0..4 reach into 480 points (row 4 starts at 450).
  EXPECT_EQ(grid->indexesOfVisibleItems(), (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The pool starts empty, so all ten cells are new.
  EXPECT_EQ(source->newCells, 10);
  EXPECT_EQ(grid->cellForItemAtIndex(50), nullptr);

  grid->setContentOffset(CGPointMake(0, 1100));  // rows 9..14 in view
  grid->layoutIfNeeded();
  auto visible = grid->indexesOfVisibleItems();
  ASSERT_FALSE(visible.empty());
  // Row 9 spans 1000 to 1100 and still counts at the top edge. Row 14 starts at 1550, before 1580.
  // So items 18 to 29 are shown, twelve cells, ten of them from the pool.
  EXPECT_EQ(visible.front(), 18);
  EXPECT_EQ(visible.back(), 29);
  EXPECT_EQ(source->reusedCells, 10);  // every cell that left was handed out again
  auto cell = std::dynamic_pointer_cast<CountingCell>(grid->cellForItemAtIndex(18));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->prepared, 1);
  EXPECT_EQ(cell->tag(), 18);
  EXPECT_EQ(cell->frame(), grid->rectForItemAtIndex(18));

  // A reload returns every cell to the pool and asks again.
  source->count = 1;
  grid->setContentOffset(CGPointMake(0, 0));
  grid->reloadData();
  EXPECT_EQ(grid->indexesOfVisibleItems(), (std::vector<long>{0}));
  // The twelve cells return to the pool and one is taken for item 0, leaving 11.
  EXPECT_EQ(grid->reusePoolSize(), 11u);
}

TEST_F(GridViewTest, TapsOnItemsAndOnEmptySpaceReachTheActionDelegate) {
  source->count = 3;
  auto grid = makeGrid();
  grid->setMinEdgeInsets(UIEdgeInsetsMake(10, 10, 0, 0));
  grid->setCenterGrid(false);
  grid->reloadData();
  grid->layoutIfNeeded();

  struct Case {
    const char* name;
    CGPoint point;
    long item;  // -1: empty space
  };
  // Item 0 covers 10 to 110 on both axes, item 1 starts at x 120 and item 2 at y 120. The point
  // (120, 10) checks that a rect's corner counts as inside it. The point (115, 60) falls in the
  // 10-point gap, and (170, 170) is where a fourth item would be.
  const Case cases[] = {
      {"first item", {60, 60}, 0},       {"second item's corner", {120, 10}, 1},
      {"second row", {20, 200}, 2},      {"between items", {115, 60}, -1},
      {"top inset", {60, 5}, -1},        {"place of a missing item", {170, 170}, -1},
      {"below the grid", {60, 400}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source->tapped.clear();
    source->emptyTaps = 0;
    window->tapAtPoint(c.point);
    if (c.item >= 0) {
      EXPECT_EQ(source->tapped, std::vector<long>{c.item});
      EXPECT_EQ(source->emptyTaps, 0);
    } else {
      EXPECT_TRUE(source->tapped.empty());
      EXPECT_EQ(source->emptyTaps, 1);
    }
  }

  // Taps follow the scroll position.
  source->tapped.clear();
  grid->setContentSize(CGSizeMake(320, 2000));
  grid->setContentOffset(CGPointMake(0, 110));
  window->tapAtPoint(CGPointMake(20, 90));  // content y 200: second row
  EXPECT_EQ(source->tapped, std::vector<long>{2});
}

TEST_F(GridViewTest, EditingShowsDeleteButtonsOnDeletableItemsOnly) {
  source->count = 3;
  source->deletable = {1};
  auto grid = makeGrid();
  grid->reloadData();
  grid->layoutIfNeeded();
  // Outside editing there is no delete button, even on a deletable item.
  EXPECT_EQ(grid->cellForItemAtIndex(1)->deleteButton(), nullptr);

  grid->setEditing(true);
  EXPECT_EQ(grid->cellForItemAtIndex(0)->deleteButton(), nullptr);
  auto button = grid->cellForItemAtIndex(1)->deleteButton();
  ASSERT_NE(button, nullptr);
  // Firing the button must reach the delete action with the item's index and must not count as a
  // tap on the item.
  button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(source->deleteActions, std::vector<long>{1});
  EXPECT_TRUE(source->tapped.empty());

  grid->setEditing(false);
  EXPECT_EQ(grid->cellForItemAtIndex(1)->deleteButton(), nullptr);
}

TEST_F(GridViewTest, AGoneDataSourceLeavesTheGridEmpty) {
  source->count = 3;
  auto grid = makeGrid();
  grid->reloadData();
  EXPECT_EQ(grid->indexesOfVisibleItems().size(), 3u);
  // This holds only if the grid does not keep the source alive. Once the test's reference goes,
  // the reload finds no source and shows no items.
  source.reset();
  grid->reloadData();
  EXPECT_TRUE(grid->indexesOfVisibleItems().empty());
  window->tapAtPoint(CGPointMake(60, 60));  // no delegate: nothing to tell, no crash
}

}  // namespace
