/*
 * Exercises the table view through Rows, a fake that is both data source and delegate. The fixture
 * puts a 320 × 220 plain table into a shown window. Each test fills the Rows model, lets the
 * driver lay out, and then checks cells, geometry, reuse, selection and editing. Rows builds its
 * cells through the table's reuse pool and records every callback it gets, so a test can compare
 * what the table asked and told with what it shows. Tests change the model first and only then
 * reload or run the driver, so the next layout reads the new data.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIKitTest.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace {

// A cell that counts how often it was handed out again.
class CountingCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  // Calls the base reset first so the cell's own state is still cleared. The counter is what the
  // first test sums to check that each cell taken back from the pool came through here.
  void prepareForReuse() override {
    UITableViewCell::prepareForReuse();
    ++reuses;
  }
  int reuses = 0;
};

// Rows of texts in sections; records what the table asks and tells.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
 public:
  // Starts with one empty section, so a table laid out before a test sets its rows still finds
  // section 0 with zero rows.
  std::vector<std::vector<std::string>> sections{{}};
  // Holds, in order, every cell made because the pool was empty; its size is the number of
  // distinct cells the table ever needed.
  std::vector<std::shared_ptr<CountingCell>> made;
  // Index paths in the order the table reported them. committed gets one entry per commit request,
  // whether or not the row is then deleted.
  std::vector<NSIndexPath> selected, deselected, committed;
  // Unset means the table's own row height; the 4400 content height for 100 rows in the first test
  // shows that to be 44.
  std::optional<double> rowHeight;
  // Unset also means no header titles, since the title method checks this same field.
  std::optional<double> headerHeight;
  bool deleteOnCommit = true;
  // Answers whether commit editing is implemented; with it off, a left swipe reveals no delete
  // button.
  bool commits = true;

  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) override {
    return static_cast<long>(sections.size());
  }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long s) override {
    return static_cast<long>(sections[static_cast<std::size_t>(s)].size());
  }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                   const NSIndexPath& ip) override {
    // The pool for "row" only ever receives cells made below, so a null result means the pool was
    // empty; a new cell is then made and recorded in made.
    auto cell = std::dynamic_pointer_cast<CountingCell>(table->dequeueReusableCellWithIdentifier("row"));
    if (!cell) {
      cell = std::make_shared<CountingCell>(UITableViewCellStyleDefault, std::string("row"));
      made.push_back(cell);
    }
    // Text is set on every call, fresh or reused, so a reused cell never keeps the text of the row
    // it showed before.
    cell->textLabel()->setText(sections[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)]);
    return cell;
  }
  std::optional<std::string> tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>&, long s) override {
    if (!headerHeight) return std::nullopt;
    return "Section " + std::to_string(s);
  }
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                          const NSIndexPath&) override {
    return rowHeight;
  }
  std::optional<double> tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>&, long) override {
    return headerHeight;
  }
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& ip) override {
    selected.push_back(ip);
  }
  void tableView_didDeselectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& ip) override {
    deselected.push_back(ip);
  }
  void tableView_commitEditingStyle_forRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                      UITableViewCellEditingStyle, const NSIndexPath& ip) override {
    committed.push_back(ip);
    // With deleteOnCommit off, the request is only recorded, and the model and table stay as they
    // are.
    if (!deleteOnCommit) return;
    auto& rows = sections[static_cast<std::size_t>(ip.section)];
    // The model row is removed first so that, when the table deletes the row and asks for counts
    // again, the data source already reports one row fewer.
    rows.erase(rows.begin() + ip.row);
    table->deleteRowsAtIndexPaths_withRowAnimation({ip}, UITableViewRowAnimationFade);
  }
  bool implementsCommitEditingStyle() const override { return commits; }
};

// Builds n texts from prefix0 to prefix(n-1); for example numbered(3) gives "Row 0", "Row 1" and
// "Row 2". An n of zero or less gives an empty list.
std::vector<std::string> numbered(int n, const std::string& prefix = "Row ") {
  std::vector<std::string> list;
  for (int i = 0; i < n; ++i) list.push_back(prefix + std::to_string(i));
  return list;
}

class UITableViewTest : public UIKitTest {
 protected:
  // The base setup runs first so the driver and window helpers are ready. The data source and
  // delegate are set before the table enters the view tree, so its first layout already sees Rows.
  void SetUp() override {
    UIKitTest::SetUp();
    rows = std::make_shared<Rows>();
    table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 220), UITableViewStylePlain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    root = std::make_shared<UIViewController>();
    window = showWindow(root);
    root->view()->addSubview(table);
  }
  // Reads each visible path through cellForRowAtIndexPath, so the texts are those of the cells
  // actually placed, in the order the table lists its paths.
  std::vector<std::string> visibleTexts() {
    std::vector<std::string> texts;
    for (auto& ip : table->indexPathsForVisibleRows()) texts.push_back(cellText(ip));
    return texts;
  }
  // Gives "(none)" when the table has no cell for the path, such as a row scrolled out of view,
  // instead of failing on a null cell.
  std::string cellText(const NSIndexPath& ip) {
    auto cell = table->cellForRowAtIndexPath(ip);
    return cell ? cell->textLabel()->text() : "(none)";
  }
  std::shared_ptr<Rows> rows;
  std::shared_ptr<UITableView> table;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
};

TEST_F(UITableViewTest, OnlyTheRowsInViewHaveCellsAndScrolledAwayCellsAreReused) {
  rows->sections = {numbered(100)};
  driver.runUntilIdle();
  // 100 rows of 44 points give a content height of 4400. The 220-point-high table shows 220 / 44 =
  // 5 rows and makes just 5 cells.
  EXPECT_EQ(table->contentSize(), CGSizeMake(320, 4400));
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"Row 0", "Row 1", "Row 2", "Row 3", "Row 4"}));
  EXPECT_EQ(rows->made.size(), 5u);
  // Row 2 sits 2 × 44 = 88 below the content top.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->frame(), CGRectMake(0, 88, 320, 44));

  // An offset of 440 = 10 × 44 scrolls all 5 old rows out. Rows 10 to 14 then take those 5 cells
  // from the pool, each prepared for reuse once.
  table->setContentOffset({0, 440});
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"Row 10", "Row 11", "Row 12", "Row 13", "Row 14"}));
  EXPECT_EQ(rows->made.size(), 5u) << "no new cell: the pool hands the old ones out";
  int reuses = 0;
  for (auto& c : rows->made) reuses += c->reuses;
  EXPECT_EQ(reuses, 5) << "every reused cell was prepared for reuse";

  // The view now spans 22 to 242, which cuts row 0 (0–44) and row 5 (220–264) in half. That makes
  // 6 visible rows, and the pool, holding 5, needs one new cell.
  table->setContentOffset({0, 22});  // half rows at both ends
  EXPECT_EQ(table->indexPathsForVisibleRows().size(), 6u);
  EXPECT_EQ(rows->made.size(), 6u);
}

TEST_F(UITableViewTest, AReloadShowsTheNewRowsAndReturnsEveryCellToThePool) {
  rows->sections = {numbered(3)};
  driver.runUntilIdle();
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"Row 0", "Row 1", "Row 2"}));
  rows->sections = {{"新的", "第二"}};
  // Reloading drops every visible cell into the pool before anything is laid out again, so all 3
  // cells sit there until the driver runs.
  table->reloadData();
  EXPECT_EQ(table->reusePoolSize("row"), 3u);
  driver.runUntilIdle();
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"新的", "第二"}));
  // The 2 new rows take 2 pooled cells and leave 1 behind, so no new cell is made.
  EXPECT_EQ(table->reusePoolSize("row"), 1u);
  EXPECT_EQ(rows->made.size(), 3u);
  EXPECT_TRUE(driver.findViewWithText("第二"));
  EXPECT_FALSE(driver.findViewWithText("Row 2")) << "a pooled cell is out of the tree";

  // An empty section leaves no rows at all: no visible cells and a content height of 0.
  rows->sections = {{}};
  table->reloadData();
  EXPECT_TRUE(table->visibleCells().empty());
  EXPECT_EQ(table->contentSize().height, 0);
}

TEST_F(UITableViewTest, HeightsHeadersAndTheTableHeaderPlaceTheRows) {
  rows->sections = {{"a", "b"}, {"c"}};
  rows->rowHeight = 60;
  rows->headerHeight = 34;
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 100));
  table->setTableHeaderView(header);
  driver.runUntilIdle();
  // Rows are stacked under the 100-point table header, with a 34-point header and 60-point rows
  // per section. Section 0's header starts at 100, row 1 at 100 + 34 + 60 = 194, and section 1's
  // header at 100 + 34 + 2 × 60 = 254. The total is 348.
  EXPECT_EQ(table->rectForHeaderInSection(0), CGRectMake(0, 100, 320, 34));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), CGRectMake(0, 194, 320, 60));
  EXPECT_EQ(table->rectForHeaderInSection(1), CGRectMake(0, 254, 320, 34));
  EXPECT_EQ(table->contentSize().height, 100 + 34 + 120 + 34 + 60);
  // The table header keeps the frame it was given, at the content top.
  EXPECT_EQ(header->frame(), CGRectMake(0, 0, 320, 100));
  // Each title stays within its header, over no row.
  for (auto style : {UITableViewStylePlain, UITableViewStyleGrouped}) {
    SCOPED_TRACE(style == UITableViewStylePlain ? "plain" : "grouped");
    // A second table on the same Rows data, 400 points tall so both headers show; titles are found
    // by their text anywhere in the window.
    auto styled = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 400), style);
    styled->setDataSource(rows);
    styled->setDelegate(rows);
    root->view()->addSubview(styled);
    driver.runUntilIdle();
    for (long s = 0; s < 2; ++s) {
      auto title = std::dynamic_pointer_cast<UILabel>(driver.findViewWithText("Section " + std::to_string(s)));
      ASSERT_TRUE(title);
      const CGRect place = styled->rectForHeaderInSection(s);
      // A title spans its header's full height but is inset 15 points on each side, so its width
      // is 320 − 30 = 290.
      EXPECT_EQ(title->convertRect_toView(title->bounds(), styled),
                CGRectMake(15, place.origin.y, 290, place.size.height));
    }
    // Removed so the next style's table is the only one showing these titles.
    styled->removeFromSuperview();
  }
  // With the styled tables gone, a reload of the fixture table must still bring a Section 0 title
  // into the tree.
  table->reloadData();
  driver.runUntilIdle();
  EXPECT_TRUE(driver.findViewWithText("Section 0"));
  EXPECT_EQ(table->rectForRowAtIndexPath({5, 0}), CGRectZero) << "a row that does not exist has no rectangle";
  // A section past the end counts as empty instead of failing.
  EXPECT_EQ(table->numberOfRowsInSection(7), 0);
}

TEST_F(UITableViewTest, TappingARowSelectsItAndDeselectsTheOther) {
  rows->sections = {numbered(4)};
  driver.runUntilIdle();
  ASSERT_TRUE(driver.tapText("Row 1"));
  EXPECT_EQ(rows->selected, (std::vector<NSIndexPath>{{0, 1}}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  ASSERT_TRUE(driver.tapText("Row 3"));
  // Tapping Row 3 deselects Row 1 and reports it, so at most one row stays selected.
  EXPECT_EQ(rows->deselected, (std::vector<NSIndexPath>{{0, 1}}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 3}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  table->deselectRowAtIndexPath_animated({0, 3}, true);
  EXPECT_FALSE(table->indexPathForSelectedRow());

  // With selection off, the tap still lands, as the assert shows, but selected keeps only its 2
  // earlier entries.
  table->setAllowsSelection(false);
  ASSERT_TRUE(driver.tapText("Row 2"));
  EXPECT_EQ(rows->selected.size(), 2u) << "no selection while selection is off";
}

TEST_F(UITableViewTest, DeletingARowAsksTheDataSourceToCommitAndShowsTheRest) {
  rows->sections = {{"keep", "drop", "last"}};
  driver.runUntilIdle();
  // Returns true for an existing row and passes the request to the data source, which removes the
  // row from its model.
  EXPECT_TRUE(table->userDeleteRowAtIndexPath({0, 1}));
  EXPECT_EQ(rows->committed, (std::vector<NSIndexPath>{{0, 1}}));
  driver.runUntilIdle();
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"keep", "last"}));
  // Row 9 does not exist, so the call returns false.
  EXPECT_FALSE(table->userDeleteRowAtIndexPath({0, 9}));
}

TEST_F(UITableViewTest, ALeftSwipeRevealsDeleteWhoseTapCommitsAndTheUpdateIsRecorded) {
  rows->sections = {{"keep", "drop", "last"}};
  driver.runUntilIdle();
  // A default swipe goes left and reveals the delete button for that row without selecting it.
  ASSERT_TRUE(driver.swipeText("drop"));
  EXPECT_EQ(table->indexPathForDeleteConfirmation(), (NSIndexPath{0, 1}));
  EXPECT_TRUE(rows->selected.empty()) << "a swipe selects nothing";
  // A right swipe hides it; a tap on the row showing it only hides it too.
  ASSERT_TRUE(driver.swipeText("drop", {120, 0}));
  EXPECT_FALSE(table->indexPathForDeleteConfirmation());
  ASSERT_TRUE(driver.swipeText("drop"));
  ASSERT_TRUE(driver.tapText("drop"));
  EXPECT_FALSE(table->indexPathForDeleteConfirmation());
  EXPECT_TRUE(rows->selected.empty());

  ASSERT_TRUE(driver.swipeText("drop"));
  // Tapping the delete button's text commits, as the editing control's path does in the editing
  // test.
  ASSERT_TRUE(driver.tapText("删除"));
  EXPECT_EQ(rows->committed, (std::vector<NSIndexPath>{{0, 1}}));
  driver.runUntilIdle();
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"keep", "last"}));
  // The table records each row update with its kind, paths and animation; here there is a single
  // delete with the fade Rows asked for.
  ASSERT_EQ(table->rowUpdates().size(), 1u);
  EXPECT_EQ(table->rowUpdates()[0].kind, "delete");
  EXPECT_EQ(table->rowUpdates()[0].indexPaths, (std::vector<NSIndexPath>{{0, 1}}));
  EXPECT_EQ(table->rowUpdates()[0].animation, UITableViewRowAnimationFade);
  EXPECT_FALSE(driver.findViewWithText("删除")) << "the reused cell shows no delete button";

  // A data source that does not commit gets no swipe to delete.
  rows->commits = false;
  // The swipe itself still happens, but with commits off the table shows no button.
  ASSERT_TRUE(driver.swipeText("keep"));
  EXPECT_FALSE(table->indexPathForDeleteConfirmation());
}

TEST_F(UITableViewTest, EditingShowsAControlPerRowThatLeadsToDelete) {
  rows->sections = {{"a", "b"}};
  driver.runUntilIdle();
  // Edit mode gives every visible row an editing control and moves its content view right by at
  // least 30 points.
  table->setEditing_animated(true, true);
  driver.runUntilIdle();
  auto first = table->cellForRowAtIndexPath({0, 0});
  auto second = table->cellForRowAtIndexPath({0, 1});
  ASSERT_TRUE(first->editingControl() && second->editingControl());
  EXPECT_TRUE(driver.isShowing(first->editingControl()));
  EXPECT_GE(first->contentView()->frame().origin.x, 30) << "the row makes room for the control";
  // Tapping the control leads to the same delete confirmation a swipe gives.
  ASSERT_TRUE(driver.tap(second->editingControl()));
  EXPECT_EQ(table->indexPathForDeleteConfirmation(), (NSIndexPath{0, 1}));
  ASSERT_TRUE(driver.tapText("删除"));
  EXPECT_EQ(rows->committed, (std::vector<NSIndexPath>{{0, 1}}));
  driver.runUntilIdle();
  // Deleting a row leaves edit mode on, and the remaining row still shows its control.
  EXPECT_TRUE(table->isEditing());
  EXPECT_TRUE(driver.isShowing(table->cellForRowAtIndexPath({0, 0})->editingControl()));

  // Leaving edit mode hides the control and puts the content view back at x = 0.
  table->setEditing(false);
  driver.runUntilIdle();
  EXPECT_FALSE(driver.isShowing(table->cellForRowAtIndexPath({0, 0})->editingControl()));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->contentView()->frame().origin.x, 0);
}

TEST_F(UITableViewTest, ScrollingToARowPutsItWhereAsked) {
  rows->sections = {numbered(50)};
  driver.runUntilIdle();
  // Top puts row 20's top at the view's top: 20 × 44 = 880.
  table->scrollToRowAtIndexPath_atScrollPosition_animated({0, 20}, UITableViewScrollPositionTop, false);
  EXPECT_EQ(table->contentOffset().y, 880);
  table->scrollToRowAtIndexPath_atScrollPosition_animated({0, 20}, UITableViewScrollPositionBottom, false);
  // Bottom puts the row's bottom at the view's bottom: 880 + 44 − 220 = 704.
  EXPECT_EQ(table->contentOffset().y, 880 + 44 - 220);
  table->scrollToRowAtIndexPath_atScrollPosition_animated({0, 49}, UITableViewScrollPositionTop, false);
  // Row 49 would need 49 × 44 = 2156. The offset is capped at the content height, 50 × 44 = 2200,
  // minus the 220-point view, which gives 1980 and leaves Row 49 last.
  EXPECT_EQ(table->contentOffset().y, 2200 - 220) << "never past the end";
  EXPECT_EQ(visibleTexts().back(), "Row 49");
}

TEST_F(UITableViewTest, RegisteredClassesAndStylesMakeTheCells) {
  table->registerClass_forCellReuseIdentifier<CountingCell>("registered");
  // A registered class is built on demand when the pool is empty, with its reuse identifier set.
  auto cell = table->dequeueReusableCellWithIdentifier("registered");
  ASSERT_TRUE(std::dynamic_pointer_cast<CountingCell>(cell));
  EXPECT_EQ(cell->reuseIdentifier(), std::optional<std::string>("registered"));
  // Without a registration, the plain dequeue gives null, while the index path variant still gives
  // a cell.
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("unknown"), nullptr);
  EXPECT_TRUE(table->dequeueReusableCellWithIdentifier_forIndexPath("unknown", {0, 0}));

  // The default style has no detail label.
  UITableViewCell plain(UITableViewCellStyleDefault, std::nullopt);
  EXPECT_EQ(plain.detailTextLabel(), nullptr);
  auto value1 = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, std::string("v"));
  // A Value1 cell with a disclosure indicator narrows its content view to make room for the
  // accessory. Its detail label goes right of the text label and stays inside the content view.
  value1->setFrame(CGRectMake(0, 0, 320, 40));
  value1->textLabel()->setText("  版本");
  value1->detailTextLabel()->setText("1.20");
  value1->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
  value1->layoutIfNeeded();
  EXPECT_LT(value1->contentView()->frame().size.width, 320);
  EXPECT_GT(value1->detailTextLabel()->frame().origin.x, value1->textLabel()->frame().origin.x);
  EXPECT_LE(CGRectGetMaxX(value1->detailTextLabel()->frame()), value1->contentView()->frame().size.width);
  EXPECT_TRUE(value1->shownAccessoryView());
}

TEST_F(UITableViewTest, ATableWhoseDataSourceIsGoneShowsNothing) {
  rows->sections = {numbered(3)};
  driver.runUntilIdle();
  // Dropping the fixture's pointer ends the data source, so the test requires that the table not
  // keep it alive. A reload then finds no sections and shows no cells.
  rows.reset();
  table->reloadData();
  driver.runUntilIdle();
  EXPECT_EQ(table->numberOfSections(), 0);
  EXPECT_TRUE(table->visibleCells().empty());
}

}  // namespace
