#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "uikit/NSIndexPath.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableViewCell.h"

class UIColor;
class UILabel;
class UITableView;

enum UITableViewStyle {
  UITableViewStylePlain = 0,
  UITableViewStyleGrouped = 1,
};

enum UITableViewScrollPosition {
  UITableViewScrollPositionNone = 0,
  UITableViewScrollPositionTop = 1,
  UITableViewScrollPositionMiddle = 2,
  UITableViewScrollPositionBottom = 3,
};

enum UITableViewRowAnimation {
  UITableViewRowAnimationFade = 0,
  UITableViewRowAnimationRight = 1,
  UITableViewRowAnimationLeft = 2,
  UITableViewRowAnimationTop = 3,
  UITableViewRowAnimationBottom = 4,
  UITableViewRowAnimationNone = 5,
  UITableViewRowAnimationMiddle = 6,
  UITableViewRowAnimationAutomatic = 100,
};

enum UITableViewCellSeparatorStyle {
  UITableViewCellSeparatorStyleNone = 0,
  UITableViewCellSeparatorStyleSingleLine = 1,
  UITableViewCellSeparatorStyleSingleLineEtched = 2,
};

// What a table shows. The first two methods are required.
class UITableViewDataSource {
 public:
  virtual ~UITableViewDataSource() = default;
  virtual long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) = 0;
  virtual std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(
      const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) = 0;
  virtual long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) { return 1; }
  virtual std::optional<std::string> tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                                       long section) {
    return std::nullopt;
  }
  virtual std::optional<std::string> tableView_titleForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                                       long section) {
    return std::nullopt;
  }
  virtual bool tableView_canEditRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                               const NSIndexPath& indexPath) {
    return true;
  }
  virtual void tableView_commitEditingStyle_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                              UITableViewCellEditingStyle style,
                                                              const NSIndexPath& indexPath) {}
  // Whether the data source commits edits (the platform's test for the commit
  // method): only then does a left swipe on a row reveal its delete button.
  virtual bool implementsCommitEditingStyle() const { return false; }
};

// A row change the data source asked of the table, with its animation, as
// the table recorded it ("insert", "delete" or "reload").
struct UITableViewRowUpdate {
  std::string kind;
  std::vector<NSIndexPath> indexPaths;
  UITableViewRowAnimation animation = UITableViewRowAnimationNone;
};

// How a table looks and what happens on taps. Every method is optional; the
// height methods answer nothing to leave the table's own heights.
class UITableViewDelegate : public virtual UIScrollViewDelegate {
 public:
  virtual std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                  const NSIndexPath& indexPath) {
    return std::nullopt;
  }
  virtual std::optional<double> tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                                   long section) {
    return std::nullopt;
  }
  virtual std::optional<double> tableView_heightForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                                   long section) {
    return std::nullopt;
  }
  virtual std::shared_ptr<UIView> tableView_viewForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                                   long section) {
    return nullptr;
  }
  virtual std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                                   long section) {
    return nullptr;
  }
  virtual void tableView_willDisplayCell_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                           const std::shared_ptr<UITableViewCell>& cell,
                                                           const NSIndexPath& indexPath) {}
  virtual void tableView_didEndDisplayingCell_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                const std::shared_ptr<UITableViewCell>& cell,
                                                                const NSIndexPath& indexPath) {}
  virtual bool tableView_shouldHighlightRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                       const NSIndexPath& indexPath) {
    return true;
  }
  // The row to select instead, or nothing to select none.
  virtual std::optional<NSIndexPath> tableView_willSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                        const NSIndexPath& indexPath) {
    return indexPath;
  }
  virtual void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                 const NSIndexPath& indexPath) {}
  virtual void tableView_didDeselectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                   const NSIndexPath& indexPath) {}
  virtual void tableView_accessoryButtonTappedForRowWithIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                  const NSIndexPath& indexPath) {}
  virtual UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(
      const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
    return UITableViewCellEditingStyleDelete;
  }
  virtual std::optional<std::string> tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(
      const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
    return std::nullopt;
  }
};

// A scrolling list of rows in sections.
//
// reloadData (or the first layout) asks the data source for the sections and
// rows and the delegate for the heights; the content size follows. Only the
// rows in view have cells: layout asks the data source for the cells of rows
// coming into view and puts cells leaving it into the reuse pool by their
// identifier; dequeueReusableCellWithIdentifier hands a pooled cell out
// again (after prepareForReuse), or a new cell of a registered class. A
// reload returns every cell to the pool and shows the new rows.
class UITableView : public UIScrollView {
 public:
  UITableView();
  UITableView(const CGRect& frame, UITableViewStyle style);
  explicit UITableView(const CGRect& frame) : UITableView(frame, UITableViewStylePlain) {}
  ~UITableView() override;

  UITableViewStyle style() const { return style_; }
  std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
  // The table's delegate (hides the scroll view's getter of the same name).
  std::shared_ptr<UITableViewDelegate> delegate() const { return tableDelegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h);
  UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(UITableViewCellSeparatorStyle style) { separatorStyle_ = style; }
  const std::shared_ptr<UIColor>& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::shared_ptr<UIColor> color) { separatorColor_ = std::move(color); }
  UIEdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(UIEdgeInsets inset) { separatorInset_ = inset; }
  const std::shared_ptr<UIView>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<UIView> view);
  const std::shared_ptr<UIView>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<UIView> view);
  void setAllowsSelection(bool v) { allowsSelection_ = v; }

  // --- Data ---
  void reloadData();
  void deleteRowsAtIndexPaths_withRowAnimation(const std::vector<NSIndexPath>& rows, UITableViewRowAnimation animation);
  long numberOfSections();
  long numberOfRowsInSection(long section);
  // How many times the data source has been read (reloads).
  unsigned long reloadCount() const { return reloadCount_; }
  // How many cells the data source has been asked for (rows made or reused).
  unsigned long cellRequestCount() const { return cellRequestCount_; }
  // Every row insertion, deletion and reload asked of the table, oldest first.
  const std::vector<UITableViewRowUpdate>& rowUpdates() const { return rowUpdates_; }

  // --- Cells ---
  // A cell of this identifier from the pool (prepared for reuse), else a new
  // cell of the class registered for it, else nullptr.
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The same, and never nullptr (a default cell when nothing is registered).
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier_forIndexPath(const std::string& identifier,
                                                                                  const NSIndexPath& indexPath);
  // Registers a cell class T (made with (style default, identifier)).
  template <class T>
  void registerClass_forCellReuseIdentifier(const std::string& identifier) {
    factories_[identifier] = [](const std::string& id) -> std::shared_ptr<UITableViewCell> {
      return std::make_shared<T>(UITableViewCellStyleDefault, id);
    };
  }
  // The cell shown for a row (laying out first), or nullptr when the row is not in view.
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
  std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
  std::vector<NSIndexPath> indexPathsForVisibleRows();
  std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UITableViewCell>& cell);
  // The header view shown for a section, if it is in view.
  std::size_t reusePoolSize(const std::string& identifier) const;

  // --- Geometry (content coordinates) ---
  CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
  CGRect rectForHeaderInSection(long section);
  void scrollToRowAtIndexPath_atScrollPosition_animated(const NSIndexPath& indexPath,
                                                        UITableViewScrollPosition position, bool animated);

  // --- Selection ---
  std::optional<NSIndexPath> indexPathForSelectedRow() const;
  // Selects a row without telling the delegate (as the platform does).
  void selectRowAtIndexPath_animated_scrollPosition(const std::optional<NSIndexPath>& indexPath, bool animated,
                                                    UITableViewScrollPosition position);
  void deselectRowAtIndexPath_animated(const NSIndexPath& indexPath, bool animated);
  // A user's tap on a row: will select, deselect of the others, select,
  // did select (the delegate is told).
  void userSelectRowAtIndexPath(const NSIndexPath& indexPath);

  // --- Editing ---
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { setEditing_animated(editing, false); }
  void setEditing_animated(bool editing, bool animated);
  // A user's delete (swipe and "删除", or the editing control): when the
  // data source lets the row be edited, it is told to commit the deletion.
  // Answers whether it was told.
  bool userDeleteRowAtIndexPath(const NSIndexPath& indexPath);
  // The row whose delete button shows (after a left swipe or a tap on its
  // editing control), or nothing.
  std::optional<NSIndexPath> indexPathForDeleteConfirmation();

  void layoutSubviews() override;
  std::string description() const override;

  // Used by cells.
  void cellTouchBegan(UITableViewCell& cell);
  void cellTouchEnded(UITableViewCell& cell, bool tapped);
  void cellAccessoryTapped(UITableViewCell& cell);
  // A left swipe on a cell (not in editing) or a tap on its editing control:
  // shows its delete button when the row can be deleted.
  void cellAskedForDeleteConfirmation(UITableViewCell& cell);
  // The delete button of a cell was tapped: commits the deletion.
  void cellDeleteConfirmed(UITableViewCell& cell);

 protected:
  void boundsSizeDidChange(const CGSize& oldSize) override;

 private:
  struct Section {
    long rows = 0;
    double top = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::vector<double> rowTops;
    std::vector<double> rowHeights;
    std::optional<std::string> headerTitle;
    std::optional<std::string> footerTitle;
    double height() const;
  };
  std::shared_ptr<UITableView> selfPtr();
  void reloadIfNeeded();
  void layoutGeometry();
  void enqueue(const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& indexPath);
  void tile();
  // Whether the view is a row, section header or section footer the table laid out.
  bool ownsRowView(const std::shared_ptr<UIView>& view) const;
  std::shared_ptr<UIView> makeSupplementaryView(long section, bool header);
  bool validIndexPath(const NSIndexPath& indexPath) const;
  // The editing style a row gets (none when it cannot be edited).
  UITableViewCellEditingStyle editingStyleForRow(const NSIndexPath& indexPath);
  void recordRowUpdate(const char* kind, const std::vector<NSIndexPath>& rows, UITableViewRowAnimation animation);

  UITableViewStyle style_ = UITableViewStylePlain;
  std::weak_ptr<UITableViewDataSource> dataSource_;
  std::weak_ptr<UITableViewDelegate> tableDelegate_;
  double rowHeight_ = 44;
  double sectionHeaderHeight_ = 22;
  double sectionFooterHeight_ = 22;
  UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyleSingleLine;
  std::shared_ptr<UIColor> separatorColor_;
  UIEdgeInsets separatorInset_{0, 15, 0, 0};
  std::shared_ptr<UIView> tableHeaderView_;
  std::shared_ptr<UIView> tableFooterView_;
  std::shared_ptr<UIView> backgroundView_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  bool editing_ = false;

  bool needsReload_ = true;
  bool reloading_ = false;
  int updateDepth_ = 0;
  unsigned long reloadCount_ = 0;
  unsigned long cellRequestCount_ = 0;
  std::vector<UITableViewRowUpdate> rowUpdates_;
  std::vector<Section> sections_;
  std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> pool_;
  std::map<std::string, std::function<std::shared_ptr<UITableViewCell>(const std::string&)>> factories_;
  std::map<long, std::shared_ptr<UIView>> headers_;
  std::map<long, std::shared_ptr<UIView>> footers_;
  std::set<NSIndexPath> selected_;
};
