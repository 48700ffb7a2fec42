/*
 * Shows the recommended items as news rows from one loader that only ever loads its first page.
 * viewDidLoad registers the cell, hooks pull-to-refresh and the status view, binds dataChanged and
 * calls freshList. Each reply reaches the table through ListScreen::showReply. Rows read their
 * records straight from the loader, and a tap builds an article page for the record.
 */
#include "news/VQTJProListViewController.h"

#include "foundation/NSURL.h"
#include "framework/ListScreen.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "news/GWebViewController.h"
#include "news/VQNewsCell.h"
#include "portal/FCUtil.h"
#include "portal/VQNewsObj.h"
#include "uikit/UINavigationController.h"

std::shared_ptr<XBListFetcher> VQTJProListViewController::listFetcher() {
  // Kept in listFetcher_ and reused by every row lookup; no page size is given.
  return ListScreen::listFetcher(listFetcher_, "/recommend.php");
}

void VQTJProListViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();

  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VQNewsCell>(kCellIdentifier);
  // heightForRow returns the same constant, so the two heights stay equal.
  table->setRowHeight(VQNewsCell::kRowHeight);

  auto weak = weakSelf<VQTJProListViewController>();
  // Only the first page is ever shown: there is no infinite scrolling.
  ListScreen::addRefreshing(table, weak);
  ListScreen::addStatusController(table);
  // Bound before freshList, so the first reply is shown.
  ListScreen::loadRecords<VQNewsObj>(*listFetcher(), weak, &VQTJProListViewController::dataChanged);
  freshList();
}

void VQTJProListViewController::freshList() { listFetcher()->refreshList(); }

void VQTJProListViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                            const std::shared_ptr<NSError>& error) {
  ListScreen::showReply(tableView(), fetcher, loadMore, error, {});
}

std::shared_ptr<VQNewsObj> VQTJProListViewController::itemAtIndex(long row) {
  return XBListFetcher_Records::recordAtIndex<VQNewsObj>(*listFetcher(), row);
}

long VQTJProListViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return ListScreen::recordCount(listFetcher());
}

std::shared_ptr<UITableViewCell> VQTJProListViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  return ListScreen::recordRow<VQNewsCell>(*table, kCellIdentifier, indexPath, itemAtIndex(indexPath.row),
                                          [](VQNewsCell& cell, const auto& item) { cell.setObj(item); });
}

std::optional<double> VQTJProListViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                   const NSIndexPath&) {
  return VQNewsCell::kRowHeight;
}

void VQTJProListViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                  const NSIndexPath& indexPath) {
  table->deselectRowAtIndexPath_animated(indexPath, true);
  auto item = itemAtIndex(indexPath.row);
  // A row the current list no longer holds opens nothing.
  if (!item) return;
  auto page = std::make_shared<GWebViewController>();
  page->setDataObj(item);
  // A non-empty vodid gives collection type 1; a missing or empty one gives 0.
  page->setCollectionType(item->vodid && !item->vodid->empty() ? 1 : 0);
  // The page address comes from FCUtil, built from the item's mid.
  page->setURL(NSURL::URLWithString(FCUtil::webUrlStringWithID(item->mid)));
  // Outside a navigation controller the page is built but never shown.
  if (auto nav = navigationController()) nav->pushViewController_animated(page, true);
}
