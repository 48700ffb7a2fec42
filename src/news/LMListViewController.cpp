/*
 * Shows the sub-columns of column "42" as a table, fed by a list fetcher of LMObject records that
 * is made on first use. viewDidLoad wires the refresh and status views, binds dataChanged as the
 * fetcher's reply handler and then starts the first load under a progress overlay. Each reply
 * redraws the table and takes the overlay off. Row building and taps read records through
 * itemAtIndex, so both follow the fetcher's current list.
 */
#include "news/LMListViewController.h"

#include "broadcast/VQVodGridShowViewController.h"
#include "framework/ListScreen.h"
#include "framework/ProgressOverlay.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "news/VideoLMCell.h"
#include "portal/LMObject.h"
#include "uikit/UINavigationController.h"

namespace {

// Used both as the table's rowHeight and by heightForRowAtIndexPath, so the two heights agree.
constexpr double kLMListRowHeight = 70;

}  // namespace

// The overlay is held weakly, so a load that already replied leaves nothing to take off.
LMListViewController::~LMListViewController() { ProgressOverlay::hide(overlay_); }

std::shared_ptr<XBListFetcher> LMListViewController::listFetcher() {
  // Reuses listFetcher_ once it is set, so every caller here shares one fetcher and one list.
  return ListScreen::listFetcher(listFetcher_, "/getsublmbyid.php");
}

void LMListViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();

  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VideoLMCell>(kCellIdentifier);
  table->setRowHeight(kLMListRowHeight);

  auto weak = weakSelf<LMListViewController>();
  ListScreen::addRefreshing(table, weak);
  ListScreen::addStatusController(table);
  // The reply handler is bound before freshList starts the load, so the first page's reply reaches
  // dataChanged.
  ListScreen::loadRecords<LMObject>(*listFetcher(), weak, &LMListViewController::dataChanged);
  freshList();
}

void LMListViewController::freshList() {
  overlay_ = ProgressOverlay::show();
  ListScreen::loadFirstPage(*listFetcher(), {{"lmid", kParentColumn}});
}

void LMListViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                       const std::shared_ptr<NSError>& error) {
  // Overlays go with the reply; this screen passes no failure view, unlike the grid of the same
  // column.
  ListScreen::showReply(tableView(), fetcher, loadMore, error, {.hidesOverlays = true, .failureView = nullptr});
}

std::shared_ptr<LMObject> LMListViewController::itemAtIndex(long row) {
  return XBListFetcher_Records::recordAtIndex<LMObject>(*listFetcher(), row);
}

long LMListViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return ListScreen::recordCount(listFetcher());
}

std::shared_ptr<UITableViewCell> LMListViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  return ListScreen::recordRow<VideoLMCell>(*table, kCellIdentifier, indexPath, itemAtIndex(indexPath.row),
                                           [](VideoLMCell& cell, const auto& column) { cell.setLiveObj(column); });
}

std::optional<double> LMListViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                              const NSIndexPath&) {
  return kLMListRowHeight;
}

void LMListViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                             const NSIndexPath& indexPath) {
  // A row the current list no longer holds opens nothing.
  if (auto column = itemAtIndex(indexPath.row)) {
    auto grid = std::make_shared<VQVodGridShowViewController>();
    grid->setModel(column);
    if (auto nav = navigationController()) nav->pushViewController_animated(grid, true);
  }
  // The row is deselected whether or not a page was pushed.
  table->deselectRowAtIndexPath_animated(indexPath, true);
}
