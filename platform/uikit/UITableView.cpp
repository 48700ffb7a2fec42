/*
 * Shows rows from a data source in a scrolling view, making cells only for rows inside the current
 * bounds. reloadData asks the data source and delegate for counts, titles and heights and caches
 * them per section; layoutGeometry turns those into row tops and the content size; tile, run from
 * layoutSubviews, places cells, section headers and footers and sends departed cells to
 * per-identifier reuse pools. Setters mark needsReload_ instead of reloading, and queries reload
 * lazily, so changes batch until the next layout or query. Selection lives in selected_, is pushed
 * onto cells as they appear, and is cleared by each reload.
 */
#include "uikit/UITableView.h"

#include <algorithm>
#include <cstdio>

#include "foundation/NSLog.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UILabel.h"

namespace {
// At most this many cells are pooled per reuse identifier; enqueue drops any cell beyond it.
constexpr std::size_t kPoolLimit = 64;
}

// Header, every row, then footer. Example: header 28, rows 44 and 44, footer 10 give 126.
double UITableView::Section::height() const {
  double h = headerHeight + footerHeight;
  for (double r : rowHeights) h += r;
  return h;
}

UITableView::UITableView() : UITableView(CGRectZero, UITableViewStylePlain) {}

// Grouped style sets header and footer defaults of 28 and 10, which reloadData gives every grouped
// section lacking a delegate height; plain style keeps the members' initial defaults.
UITableView::UITableView(const CGRect& frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
  setAlwaysBounceVertical(true);
  if (style == UITableViewStyleGrouped) {
    sectionHeaderHeight_ = 28;
    sectionFooterHeight_ = 10;
    setBackgroundColor(UIColor::groupTableViewBackgroundColor());
  } else {
    setBackgroundColor(UIColor::whiteColor());
  }
}

UITableView::~UITableView() = default;

std::shared_ptr<UITableView> UITableView::selfPtr() { return uikit_internal::sharedOrAlias(this); }

// Only marks the table for reload; the data source is first asked when the next layout or query
// calls reloadIfNeeded.
void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  needsReload_ = true;
  setNeedsLayout();
}

// The same object also becomes the scroll view's delegate. Heights come from the delegate, so a
// reload is marked.
void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
  tableDelegate_ = std::move(delegate);
  std::shared_ptr<UIScrollViewDelegate> scroll = tableDelegate_.lock();
  UIScrollView::setDelegate(scroll);
  needsReload_ = true;
  setNeedsLayout();
}

// This height is only the fallback for rows whose delegate gives none; the cached row heights must
// be rebuilt, hence the reload.
void UITableView::setRowHeight(double h) {
  rowHeight_ = h;
  needsReload_ = true;
  setNeedsLayout();
}

// The old header is removed only while it is still a subview of this table. Geometry is redone at
// once when sections are current, because the header's height shifts every section's top; with a
// reload pending, reloadData does it instead.
void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) {
  if (tableHeaderView_ && tableHeaderView_->superviewPtr() == this) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  if (!needsReload_) layoutGeometry();
  setNeedsLayout();
}

// Same steps as the header; the footer view only adds to the content height.
void UITableView::setTableFooterView(std::shared_ptr<UIView> view) {
  if (tableFooterView_ && tableFooterView_->superviewPtr() == this) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (!needsReload_) layoutGeometry();
  setNeedsLayout();
}

// ---------------------------------------------------------------- data

void UITableView::reloadIfNeeded() {
  // Skipped during a reload so a data source callback that queries the table cannot start a nested
  // reload.
  if (needsReload_ && !reloading_) reloadData();
}

void UITableView::reloadData() {
  // A call from inside a running reload only marks another one, which layoutSubviews runs after
  // its current tile.
  if (reloading_) {
    needsReload_ = true;
    return;
  }
  // Holds the table alive while data source and delegate callbacks run, in case one drops the last
  // outside reference.
  auto keep = weak_from_this().lock();
  reloading_ = true;
  needsReload_ = false;
  ++reloadCount_;
  // visible_ is emptied before the old cells go to the pools, so didEndDisplaying callbacks
  // already see no visible rows.
  auto visible = std::move(visible_);
  visible_.clear();
  for (auto& [ip, cell] : visible) enqueue(cell, ip);
  for (auto& [s, v] : headers_) {
    if (v->superviewPtr() == this) v->removeFromSuperview();
  }
  for (auto& [s, v] : footers_) {
    if (v->superviewPtr() == this) v->removeFromSuperview();
  }
  headers_.clear();
  footers_.clear();
  selected_.clear();
  sections_.clear();

  auto ds = dataSource();
  if (ds) {
    auto self = selfPtr();
    auto d = delegate();
    // Negative counts from the data source are treated as zero.
    const long count = std::max(0L, ds->numberOfSectionsInTableView(self));
    sections_.resize(static_cast<std::size_t>(count));
    for (long s = 0; s < count; ++s) {
      Section& sec = sections_[static_cast<std::size_t>(s)];
      sec.rows = std::max(0L, ds->tableView_numberOfRowsInSection(self, s));
      sec.headerTitle = ds->tableView_titleForHeaderInSection(self, s);
      sec.footerTitle = ds->tableView_titleForFooterInSection(self, s);
      std::optional<double> hh = d ? d->tableView_heightForHeaderInSection(self, s) : std::nullopt;
      std::optional<double> fh = d ? d->tableView_heightForFooterInSection(self, s) : std::nullopt;
      // Grouped sections always get a header and footer, falling back to the defaults; plain
      // sections get one only with a title. Example: plain, no header title and no delegate height
      // gives header height 0; with a title it gives sectionHeaderHeight_. Negative heights become
      // 0 below.
      if (style_ == UITableViewStyleGrouped) {
        sec.headerHeight = hh.value_or(sectionHeaderHeight_);
        sec.footerHeight = fh.value_or(sectionFooterHeight_);
      } else {
        sec.headerHeight = hh.value_or(sec.headerTitle ? sectionHeaderHeight_ : 0);
        sec.footerHeight = fh.value_or(sec.footerTitle ? sectionFooterHeight_ : 0);
      }
      sec.headerHeight = std::max(0.0, sec.headerHeight);
      sec.footerHeight = std::max(0.0, sec.footerHeight);
      sec.rowHeights.resize(static_cast<std::size_t>(sec.rows));
      for (long r = 0; r < sec.rows; ++r) {
        std::optional<double> rh = d ? d->tableView_heightForRowAtIndexPath(self, {s, r}) : std::nullopt;
        // Each row uses the delegate's height, else rowHeight_, never below 0.
        sec.rowHeights[static_cast<std::size_t>(r)] = std::max(0.0, rh.value_or(rowHeight_));
      }
    }
  }
  reloading_ = false;
  layoutGeometry();
  setNeedsLayout();
}

// Stacks everything top to bottom, starting below the table header view. Example: header view 50,
// then a section with header 28, rows 44 and 44 and footer 10 gives top 50, row tops 78 and 122,
// ending at 176; the footer view's height is then added for the content height.
void UITableView::layoutGeometry() {
  double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
  for (auto& sec : sections_) {
    sec.top = y;
    y += sec.headerHeight;
    sec.rowTops.resize(sec.rowHeights.size());
    for (std::size_t r = 0; r < sec.rowHeights.size(); ++r) {
      sec.rowTops[r] = y;
      y += sec.rowHeights[r];
    }
    y += sec.footerHeight;
  }
  if (tableFooterView_) y += tableFooterView_->frame().size.height;
  setContentSize(CGSizeMake(bounds().size.width, y));
}

// The animation is only recorded in rowUpdates_. Inside an update block (updateDepth_ above zero)
// the reload waits; otherwise the whole table reloads now.
void UITableView::deleteRowsAtIndexPaths_withRowAnimation(const std::vector<NSIndexPath>& rows,
                                                          UITableViewRowAnimation animation) {
  recordRowUpdate("delete", rows, animation);
  if (updateDepth_ > 0)
    needsReload_ = true;
  else
    reloadData();
}
void UITableView::recordRowUpdate(const char* kind, const std::vector<NSIndexPath>& rows,
                                  UITableViewRowAnimation animation) {
  rowUpdates_.push_back({kind, rows, animation});
}

long UITableView::numberOfSections() {
  reloadIfNeeded();
  return static_cast<long>(sections_.size());
}

// Out-of-range sections report 0 rows.
long UITableView::numberOfRowsInSection(long section) {
  reloadIfNeeded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
  return sections_[static_cast<std::size_t>(section)].rows;
}

// Checks against the cached sections without reloading; callers reload first when it matters.
bool UITableView::validIndexPath(const NSIndexPath& ip) const {
  return ip.section >= 0 && ip.section < static_cast<long>(sections_.size()) && ip.row >= 0 &&
         ip.row < sections_[static_cast<std::size_t>(ip.section)].rows;
}

// ---------------------------------------------------------------- cells

void UITableView::enqueue(const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& ip) {
  // A null cell is ignored. The delegate hears that the cell left, then a cell with a reuse
  // identifier joins that identifier's pool unless the pool is full or already holds it; cells
  // without an identifier are just dropped.
  if (!cell) return;
  if (cell->superviewPtr() == this) cell->removeFromSuperview();
  if (auto d = delegate()) d->tableView_didEndDisplayingCell_forRowAtIndexPath(selfPtr(), cell, ip);
  if (cell->reuseIdentifier()) {
    auto& pool = pool_[*cell->reuseIdentifier()];
    if (pool.size() < kPoolLimit && std::find(pool.begin(), pool.end(), cell) == pool.end()) pool.push_back(cell);
  }
}

// The most recently pooled cell comes out first and gets prepareForReuse; with an empty pool the
// factory registered for the identifier makes one, and with neither the result is null.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = pool_.find(identifier);
  if (it != pool_.end() && !it->second.empty()) {
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto f = factories_.find(identifier);
  if (f != factories_.end() && f->second) return f->second(identifier);
  return nullptr;
}

// Never returns null: when nothing is pooled or registered it logs and makes a default-style cell
// with the identifier. The index path is not used.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier_forIndexPath(
    const std::string& identifier, const NSIndexPath&) {
  if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
  NSLog("Warning: no cell class registered for the identifier " + identifier + "; a default cell is used");
  return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, identifier);
}

std::size_t UITableView::reusePoolSize(const std::string& identifier) const {
  auto it = pool_.find(identifier);
  return it == pool_.end() ? 0 : it->second.size();
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) {
  // Lays out first so the answer matches the current bounds; rows off-screen give null.
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<UITableViewCell>> list;
  for (auto& [ip, cell] : visible_) list.push_back(cell);
  return list;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  std::vector<NSIndexPath> list;
  for (auto& [ip, cell] : visible_) list.push_back(ip);
  return list;
}

// Looks only at visible cells and, unlike the queries above, does not lay out first.
std::optional<NSIndexPath> UITableView::indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) {
  for (auto& [ip, c] : visible_) {
    if (c == cell) return ip;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- geometry

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& ip) {
  // Reloads first so the cached tops are current; invalid paths give a zero rect.
  reloadIfNeeded();
  if (!validIndexPath(ip)) return CGRectZero;
  const auto& sec = sections_[static_cast<std::size_t>(ip.section)];
  return CGRectMake(0, sec.rowTops[static_cast<std::size_t>(ip.row)], bounds().size.width,
                    sec.rowHeights[static_cast<std::size_t>(ip.row)]);
}

CGRect UITableView::rectForHeaderInSection(long section) {
  reloadIfNeeded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return CGRectZero;
  const auto& sec = sections_[static_cast<std::size_t>(section)];
  return CGRectMake(0, sec.top, bounds().size.width, sec.headerHeight);
}

void UITableView::scrollToRowAtIndexPath_atScrollPosition_animated(const NSIndexPath& ip,
                                                                   UITableViewScrollPosition position, bool animated) {
  // rectForRowAtIndexPath reloads if needed, so the check below sees current sections.
  const CGRect r = rectForRowAtIndexPath(ip);
  if (!validIndexPath(ip)) return;
  const double h = bounds().size.height;
  CGPoint offset = contentOffset();
  switch (position) {
    case UITableViewScrollPositionTop:
      offset.y = r.origin.y;
      break;
    case UITableViewScrollPositionMiddle:
      offset.y = r.origin.y + r.size.height / 2 - h / 2;
      break;
    case UITableViewScrollPositionBottom:
      offset.y = r.origin.y + r.size.height - h;
      break;
    // With no explicit position the table scrolls as little as possible. Example: view height 300,
    // offset 0, row at 400 of height 44: the row lies below, so the offset becomes 444 - 300 =
    // 144.
    default:
      if (r.origin.y < offset.y)
        offset.y = r.origin.y;
      else if (r.origin.y + r.size.height > offset.y + h)
        offset.y = r.origin.y + r.size.height - h;
      break;
  }
  const CGPoint min = minimumContentOffset(), max = maximumContentOffset();
  // The offset is clamped into the scrollable range, so a row near the end stops where the content
  // ends.
  offset.y = std::clamp(offset.y, min.y, max.y);
  setContentOffset_animated(offset, animated);
}

void UITableView::boundsSizeDidChange(const CGSize& oldSize) {
  UIScrollView::boundsSizeDidChange(oldSize);
  // A width change alters the content size's width, so geometry is redone unless a pending reload
  // will redo it.
  if (!needsReload_) layoutGeometry();
}

// ---------------------------------------------------------------- layout

std::shared_ptr<UIView> UITableView::makeSupplementaryView(long section, bool header) {
  // A view from the delegate wins; otherwise a plain view holding a title label is built, sized
  // from the cached section height.
  auto self = selfPtr();
  auto d = delegate();
  std::shared_ptr<UIView> view;
  if (d)
    view = header ? d->tableView_viewForHeaderInSection(self, section)
                  : d->tableView_viewForFooterInSection(self, section);
  if (view) return view;
  const auto& sec = sections_[static_cast<std::size_t>(section)];
  const auto& title = header ? sec.headerTitle : sec.footerTitle;
  // The view has its place's size before the title goes in, so that the
  // title's autoresizing follows later changes only.
  const double height = header ? sec.headerHeight : sec.footerHeight;
  view = std::make_shared<UIView>(CGRectMake(0, 0, bounds().size.width, height));
  if (style_ == UITableViewStylePlain) view->setBackgroundColor(UIColorRGB255(247, 247, 247));
  if (title) {
    auto label = std::make_shared<UILabel>();
    label->setText(*title);
    label->setFont(style_ == UITableViewStylePlain ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(14));
    label->setTextColor(style_ == UITableViewStylePlain ? UIColor::blackColor() : UIColorRGB255(109, 109, 114));
    // The label sits 15 points in from each side and never gets a negative width.
    label->setFrame(CGRectMake(15, 0, std::max(0.0, bounds().size.width - 30), height));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->addSubview(label);
  }
  return view;
}

// Works in content coordinates: rows overlapping minY to maxY of the current bounds get cells.
void UITableView::tile() {
  auto self = selfPtr();
  const double w = bounds().size.width;
  const double minY = bounds().origin.y, maxY = minY + bounds().size.height;
  if (backgroundView_) backgroundView_->setFrame(CGRectMake(0, minY, w, bounds().size.height));
  if (tableHeaderView_) {
    const CGRect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame(CGRectMake(0, 0, w, f.size.height));
  }

  std::map<NSIndexPath, CGRect> needed;
  std::vector<long> visibleSections;
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    const auto& sec = sections_[s];
    const double top = sec.top, bottom = sec.top + sec.height();
    // Sections wholly outside the bounds or of zero height are skipped.
    if (bottom <= minY || top >= maxY || bottom == top) continue;
    visibleSections.push_back(static_cast<long>(s));
    // upper_bound finds the first row starting after minY; the one before it is the row covering
    // minY. Example: row tops 78, 122, 166 and minY 130 give index 2, so r starts at 1.
    // Zero-height rows get no cell.
    auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), minY);
    std::size_t r = first == sec.rowTops.begin() ? 0 : static_cast<std::size_t>(first - sec.rowTops.begin()) - 1;
    for (; r < sec.rowTops.size() && sec.rowTops[r] < maxY; ++r) {
      if (sec.rowTops[r] + sec.rowHeights[r] <= minY || sec.rowHeights[r] <= 0) continue;
      needed[{static_cast<long>(s), static_cast<long>(r)}] = CGRectMake(0, sec.rowTops[r], w, sec.rowHeights[r]);
    }
  }

  // Cells leaving the view go to the pool first, so new rows can reuse them.
  std::vector<NSIndexPath> gone;
  for (auto& [ip, cell] : visible_) {
    if (!needed.count(ip)) gone.push_back(ip);
  }
  for (auto& ip : gone) {
    auto cell = visible_[ip];
    visible_.erase(ip);
    enqueue(cell, ip);
  }

  auto ds = dataSource();
  auto d = delegate();
  // Cells go just above the background view, if any, so the background stays behind them and
  // section views added later sit above.
  const std::size_t cellIndexBase = backgroundView_ ? 1 : 0;
  // reloadCount_ grows with every reload. If the data source reloads while making a cell, needed
  // and the sections are stale, so this pass stops; the reload has asked for another layout, or
  // layoutSubviews runs the pending one after this pass.
  const unsigned long generation = reloadCount_;
  for (auto& [ip, rect] : needed) {
    auto it = visible_.find(ip);
    if (it != visible_.end()) {
      it->second->setFrame(rect);
      continue;
    }
    // Without a data source no new cells are made and the pass over rows ends.
    if (!ds) break;
    ++cellRequestCount_;
    auto cell = ds->tableView_cellForRowAtIndexPath(self, ip);
    if (needsReload_ || generation != reloadCount_) return;  // the data source reloaded the table meanwhile
    if (!cell) {
      NSLog("Warning: the table's data source gave no cell for row " + ip.description());
      cell = std::make_shared<UITableViewCell>();
    }
    // A new cell takes its selection and editing state from the table, not from whatever it held
    // before.
    cell->setFrame(rect);
    cell->setSelected_animated(selected_.count(ip) != 0, false);
    cell->setEditingStyleForTable(editing_ ? editingStyleForRow(ip) : UITableViewCellEditingStyleNone);
    cell->setEditing_animated(editing_, false);
    insertSubview_atIndex(cell, cellIndexBase);
    visible_[ip] = cell;
    if (d) d->tableView_willDisplayCell_forRowAtIndexPath(self, cell, ip);
  }

  // Section headers and footers of the sections in view, above the cells.
  for (auto* map : {&headers_, &footers_}) {
    for (auto& [s, v] : *map) {
      if (std::find(visibleSections.begin(), visibleSections.end(), s) == visibleSections.end() &&
          v->superviewPtr() == this) {
        v->removeFromSuperview();
      }
    }
  }
  for (long s : visibleSections) {
    const auto& sec = sections_[static_cast<std::size_t>(s)];
    // A zero height means no view at all for that header or footer.
    if (sec.headerHeight > 0) {
      auto& v = headers_[s];
      if (!v) v = makeSupplementaryView(s, true);
      v->setFrame(CGRectMake(0, sec.top, w, sec.headerHeight));
      if (v->superviewPtr() != this) addSubview(v);
    }
    if (sec.footerHeight > 0) {
      auto& v = footers_[s];
      if (!v) v = makeSupplementaryView(s, false);
      v->setFrame(CGRectMake(0, sec.top + sec.height() - sec.footerHeight, w, sec.footerHeight));
      if (v->superviewPtr() != this) addSubview(v);
    }
  }
  if (tableFooterView_) {
    // The footer view goes right after the last section.
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    for (const auto& sec : sections_) y += sec.height();
    const CGRect f = tableFooterView_->frame();
    tableFooterView_->setFrame(CGRectMake(0, y, w, f.size.height));
    bringSubviewToFront(tableFooterView_);
  }
  if (tableHeaderView_) bringSubviewToFront(tableHeaderView_);
  // The views the app put into the table (a picture over the rows, the pull
  // view) stay in front of everything the table lays out itself.
  std::vector<std::shared_ptr<UIView>> added;
  for (const auto& v : subviews()) {
    if (v != tableHeaderView_ && v != tableFooterView_ && v != backgroundView_ && !ownsRowView(v)) added.push_back(v);
  }
  for (const auto& v : added) bringSubviewToFront(v);
}

// Whether the view is a visible cell or a section header or footer view the table made.
bool UITableView::ownsRowView(const std::shared_ptr<UIView>& view) const {
  for (const auto& [ip, cell] : visible_) {
    if (cell == view) return true;
  }
  for (const auto* map : {&headers_, &footers_}) {
    for (const auto& [s, v] : *map) {
      if (v == view) return true;
    }
  }
  return false;
}

void UITableView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  // Holds the table alive through the callbacks below.
  auto keep = weak_from_this().lock();
  reloadIfNeeded();
  // A header whose height changed since the last layout moves the rows.
  if (tableHeaderView_ && !sections_.empty() &&
      std::abs(sections_.front().top - tableHeaderView_->frame().size.height) > 1e-9) {
    layoutGeometry();
  }
  tile();
  // A reload requested during tile, for example by a nested reloadData, runs now and is followed
  // by a second tile.
  if (needsReload_) {
    reloadData();
    tile();
  }
}

// ---------------------------------------------------------------- selection

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
  // Gives the first entry of selected_; other selected rows are not reported here.
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

void UITableView::selectRowAtIndexPath_animated_scrollPosition(const std::optional<NSIndexPath>& indexPath,
                                                               bool animated, UITableViewScrollPosition position) {
  reloadIfNeeded();
  // No index path deselects every row.
  if (!indexPath) {
    for (auto& [ip, cell] : visible_) cell->setSelected_animated(false, animated);
    selected_.clear();
    return;
  }
  if (!validIndexPath(*indexPath)) return;
  // In single selection other rows are deselected quietly, with no delegate call. The copy lets
  // deselection erase from selected_ while looping.
  if (!allowsMultipleSelection_) {
    for (auto& ip : std::vector<NSIndexPath>(selected_.begin(), selected_.end())) {
      if (ip != *indexPath) deselectRowAtIndexPath_animated(ip, animated);
    }
  }
  selected_.insert(*indexPath);
  if (auto it = visible_.find(*indexPath); it != visible_.end()) it->second->setSelected_animated(true, animated);
  if (position != UITableViewScrollPositionNone) {
    scrollToRowAtIndexPath_atScrollPosition_animated(*indexPath, position, animated);
  }
}

void UITableView::deselectRowAtIndexPath_animated(const NSIndexPath& indexPath, bool animated) {
  selected_.erase(indexPath);
  if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected_animated(false, animated);
}

void UITableView::userSelectRowAtIndexPath(const NSIndexPath& indexPath) {
  reloadIfNeeded();
  if (!validIndexPath(indexPath)) return;
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  auto d = delegate();  // kept alive while it handles the tap
  // The delegate may redirect the tap to another row or cancel it with nullopt; without a delegate
  // the tapped row is the target.
  std::optional<NSIndexPath> target = d ? d->tableView_willSelectRowAtIndexPath(self, indexPath) : indexPath;
  if (!target || !validIndexPath(*target)) return;
  // With multiple selection, tapping a selected row deselects it and reports only that.
  if (allowsMultipleSelection_ && selected_.count(*target)) {
    deselectRowAtIndexPath_animated(*target, false);
    if (d) d->tableView_didDeselectRowAtIndexPath(self, *target);
    return;
  }
  // In single selection each other selected row is deselected and reported before the new row is.
  if (!allowsMultipleSelection_) {
    for (auto& ip : std::vector<NSIndexPath>(selected_.begin(), selected_.end())) {
      if (ip == *target) continue;
      deselectRowAtIndexPath_animated(ip, false);
      if (d) d->tableView_didDeselectRowAtIndexPath(self, ip);
    }
  }
  selected_.insert(*target);
  if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected_animated(true, false);
  if (d) d->tableView_didSelectRowAtIndexPath(self, *target);
}

void UITableView::cellTouchBegan(UITableViewCell& cell) {
  // Highlighting needs selection allowed, a visible cell, the delegate's consent and a selection
  // style other than none.
  if (!allowsSelection_) return;
  auto shared = std::static_pointer_cast<UITableViewCell>(cell.shared_from_this());
  auto ip = indexPathForCell(shared);
  if (!ip) return;
  auto d = delegate();
  if (d && !d->tableView_shouldHighlightRowAtIndexPath(selfPtr(), *ip)) return;
  if (cell.selectionStyle() != UITableViewCellSelectionStyleNone) cell.setHighlighted_animated(true, false);
}

void UITableView::cellTouchEnded(UITableViewCell& cell, bool tapped) {
  auto shared = std::static_pointer_cast<UITableViewCell>(cell.shared_from_this());
  // The highlight is always removed, even when selection was turned off while the touch lasted.
  cell.setHighlighted_animated(false, false);
  if (!tapped || !allowsSelection_) return;
  if (auto ip = indexPathForCell(shared)) userSelectRowAtIndexPath(*ip);
}

void UITableView::cellAccessoryTapped(UITableViewCell& cell) {
  auto shared = std::static_pointer_cast<UITableViewCell>(cell.shared_from_this());
  auto ip = indexPathForCell(shared);
  if (!ip) return;
  auto keep = weak_from_this().lock();
  if (auto d = delegate()) d->tableView_accessoryButtonTappedForRowWithIndexPath(selfPtr(), *ip);
}

// ---------------------------------------------------------------- editing

void UITableView::setEditing_animated(bool editing, bool animated) {
  // Only visible cells are updated here; cells shown later get the state in tile.
  editing_ = editing;
  for (auto& [ip, cell] : visible_) {
    cell->setEditingStyleForTable(editing ? editingStyleForRow(ip) : UITableViewCellEditingStyleNone);
    cell->setEditing_animated(editing, animated);
  }
}

// None unless the data source says the row can be edited; then the delegate's style, or Delete
// without a delegate.
UITableViewCellEditingStyle UITableView::editingStyleForRow(const NSIndexPath& indexPath) {
  auto self = selfPtr();
  auto ds = dataSource();
  if (!ds || !validIndexPath(indexPath) || !ds->tableView_canEditRowAtIndexPath(self, indexPath)) {
    return UITableViewCellEditingStyleNone;
  }
  auto d = delegate();
  return d ? d->tableView_editingStyleForRowAtIndexPath(self, indexPath) : UITableViewCellEditingStyleDelete;
}

std::optional<NSIndexPath> UITableView::indexPathForDeleteConfirmation() {
  layoutIfNeeded();
  for (auto& [ip, cell] : visible_) {
    if (cell->isShowingDeleteConfirmation()) return ip;
  }
  return std::nullopt;
}

void UITableView::cellAskedForDeleteConfirmation(UITableViewCell& cell) {
  auto shared = std::static_pointer_cast<UITableViewCell>(cell.shared_from_this());
  auto ip = indexPathForCell(shared);
  // Only rows whose style is Delete show the button.
  if (!ip || editingStyleForRow(*ip) != UITableViewCellEditingStyleDelete) return;
  auto ds = dataSource();
  // A swipe outside editing needs a data source that commits.
  if (!editing_ && (!ds || !ds->implementsCommitEditingStyle())) return;
  std::optional<std::string> title;
  if (auto d = delegate()) title = d->tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(selfPtr(), *ip);
  // Other visible cells hide their buttons, so at most one visible confirmation shows.
  for (auto& [other, shown] : visible_) {
    if (shown.get() != &cell) shown->hideDeleteConfirmation();
  }
  // Without a delegate title the fixed default title is used.
  cell.showDeleteConfirmation(title.value_or("删除"));
}

void UITableView::cellDeleteConfirmed(UITableViewCell& cell) {
  auto shared = std::static_pointer_cast<UITableViewCell>(cell.shared_from_this());
  auto ip = indexPathForCell(shared);
  // The button hides whether or not the cell is still visible; only a visible cell's row is
  // deleted.
  cell.hideDeleteConfirmation();
  if (ip) userDeleteRowAtIndexPath(*ip);
}

// Returns true once the data source has been asked to commit a delete; the table does not reload
// or remove the row itself here. False for invalid rows, rows the data source cannot edit, or a
// non-Delete style from the delegate.
bool UITableView::userDeleteRowAtIndexPath(const NSIndexPath& indexPath) {
  reloadIfNeeded();
  if (!validIndexPath(indexPath)) return false;
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  auto ds = dataSource();
  if (!ds || !ds->tableView_canEditRowAtIndexPath(self, indexPath)) return false;
  auto d = delegate();
  if (d && d->tableView_editingStyleForRowAtIndexPath(self, indexPath) != UITableViewCellEditingStyleDelete) {
    return false;
  }
  ds->tableView_commitEditingStyle_forRowAtIndexPath(self, UITableViewCellEditingStyleDelete, indexPath);
  return true;
}

std::string UITableView::description() const {
  char buffer[64];
  // Appends the section count to the scroll view's description.
  std::snprintf(buffer, sizeof buffer, " sections = %zu", sections_.size());
  return UIScrollView::description() + buffer;
}
