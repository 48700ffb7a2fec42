/*
 * Builds the table and the load-failure image lazily, both sized to the view. viewDidLoad adds
 * them, with the image above the table. The base answers the table's data source calls from the
 * sections vector, through the bounds-checked sectionAtIndex, so an out-of-range section gives
 * zero rows, no title and empty cell text.
 */
#include "Common/Base/KDTableBaseViewController.h"

#include "Common/Base/KDLoadFailImage.h"
#include "framework/XBTableSection.h"
#include "graphics/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

std::shared_ptr<UITableView> KDTableBaseViewController::tableView() {
  if (tableView_) return tableView_;
  auto root = view();  // loading the view makes the table
  // Calling view() may run viewDidLoad, which calls tableView() again and builds the table there.
  // This second check keeps that table instead of making another one.
  if (!tableView_) {
    auto table = std::make_shared<UITableView>(root->bounds(), UITableViewStylePlain);
    table->setBackgroundColor(UIColor::clearColor());
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table->setContentMode(UIViewContentModeCenter);
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    auto self = std::static_pointer_cast<KDTableBaseViewController>(UIViewController::shared_from_this());
    table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    // The table is stored before the footer and header hooks run, so a hook that calls tableView()
    // gets this table and does not start a second build.
    tableView_ = table;
    table->setTableFooterView(tableFooterView());
    table->setTableHeaderView(tableHeaderView());
  }
  return tableView_;
}

std::shared_ptr<UIImageView> KDTableBaseViewController::refreshBtn() {
  if (refreshBtn_) return refreshBtn_;
  auto root = view();  // loading the view makes the image
  // This is the same re-check as for the table, because loading the view may already have made the
  // image.
  if (!refreshBtn_) {
    auto self = std::static_pointer_cast<KDTableBaseViewController>(UIViewController::shared_from_this());
    refreshBtn_ = KDLoadFailImage::make(root, UITargetAction::make(self, &KDTableBaseViewController::refreshAction));
  }
  return refreshBtn_;
}

void KDTableBaseViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  // The image is added after the table so that it covers the table once a subclass unhides it.
  view()->addSubview(tableView());
  view()->addSubview(refreshBtn());
}

std::shared_ptr<XBTableSection> KDTableBaseViewController::sectionAtIndex(long section) const {
  // A negative or past-the-end index gives nullptr. For example, section 3 of 3 sections is out of
  // range.
  if (section < 0 || section >= static_cast<long>(sections.size())) return nullptr;
  return sections[static_cast<std::size_t>(section)];
}

long KDTableBaseViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) {
  return static_cast<long>(sections.size());
}

long KDTableBaseViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long section) {
  auto model = sectionAtIndex(section);
  return model ? static_cast<long>(model->rows.size()) : 0;
}

std::optional<std::string> KDTableBaseViewController::tableView_titleForHeaderInSection(
    const std::shared_ptr<UITableView>&, long section) {
  auto model = sectionAtIndex(section);
  return model ? model->headerTitle : std::nullopt;
}

std::shared_ptr<UITableViewCell> KDTableBaseViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  static const std::string kIdentifier = "cell";
  auto cell = table->dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, kIdentifier);
  std::string text;
  auto model = sectionAtIndex(indexPath.section);
  // A row past the section's end, or a null row, leaves the text empty, so a reused cell never
  // keeps an earlier row's text.
  if (model && indexPath.row >= 0 && indexPath.row < static_cast<long>(model->rows.size())) {
    if (const auto& row = model->rows[static_cast<std::size_t>(indexPath.row)]) text = row->description();
  }
  cell->textLabel()->setText(text);
  return cell;
}
