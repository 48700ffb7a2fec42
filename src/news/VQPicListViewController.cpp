/*
 * Drives one gallery channel's list through a lazily made paging loader. viewDidLoad registers the
 * cell, fixes the row height, hooks refresh, paging and the status view, binds dataChanged to the
 * loader and asks for the first page. freshList and loadMore build the request parameters, and
 * dataChanged hands each reply to ListScreen to update the table. Rows read their sets straight
 * from the loader by index, and a tap fetches the set's photos before pushing the browser.
 */
#include "news/VQPicListViewController.h"

#include "framework/ListScreen.h"
#include "framework/UIViewController+PhotoBrowser.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "graphics/UIColor.h"
#include "news/VQPicCell.h"
#include "portal/FCHTTPClient+Pic.h"
#include "portal/RUVKModel.h"

std::shared_ptr<XBListFetcher> VQPicListViewController::listFetcher() {
  // Kept in listFetcher_, so every method below reads the same loader and its current list.
  return ListScreen::listFetcher(listFetcher_, "/imglist.php", 10);
}

void VQPicListViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);

  auto table = tableView();
  table->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
  table->setSeparatorColor(UIColor::lightGrayColor());
  table->registerClass_forCellReuseIdentifier<VQPicCell>(kCellIdentifier);
  // Example: a 320-wide view gives 180 for the picture; heightForRow adds the 30-point text band,
  // so rows are 210 high.
  picRowHeight_ = view()->bounds().size.width * 9 / 16;
  table->setRowHeight(picRowHeight_);

  auto weak = weakSelf<VQPicListViewController>();
  ListScreen::addRefreshing(table, weak);
  ListScreen::addPaging(table, weak);
  ListScreen::addStatusController(table);
  // The callback is bound before freshList, so the first reply already reaches dataChanged.
  ListScreen::loadRecords<VQPicListObj>(*listFetcher(), weak, &VQPicListViewController::dataChanged);
  freshList();
}

void VQPicListViewController::viewDidLayoutSubviews() {
  KDTableBaseViewController::viewDidLayoutSubviews();
  // Separators run the full width.
  tableView()->setSeparatorInset(UIEdgeInsetsZero);
}

// --- Loading ---

void VQPicListViewController::freshList() {
  HTTPParameters parameters;
  // Without a channel or its mid, no lmid is sent at all.
  if (model_ && model_->mid) parameters["lmid"] = *model_->mid;
  // An id of "0" asks for the start of the list.
  parameters["id"] = "0";
  ListScreen::loadFirstPage(*listFetcher(), std::move(parameters));
}

void VQPicListViewController::loadMore() {
  HTTPParameters parameters;
  if (model_ && model_->mid) parameters["lmid"] = *model_->mid;
  ListScreen::loadNextPage(*listFetcher(), std::move(parameters));
}

void VQPicListViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                          const std::shared_ptr<NSError>& error) {
  ListScreen::showReply(tableView(), fetcher, loadMore, error, {});
}

// --- Rows ---

std::shared_ptr<VQPicListObj> VQPicListViewController::itemAtIndex(long row) {
  return XBListFetcher_Records::recordAtIndex<VQPicListObj>(*listFetcher(), row);
}

long VQPicListViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return ListScreen::recordCount(listFetcher());
}

std::shared_ptr<UITableViewCell> VQPicListViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  return ListScreen::recordRow<VQPicCell>(
      *table, kCellIdentifier, indexPath, itemAtIndex(indexPath.row),
      [](VQPicCell& cell, const auto& set) { cell.setObj(set); }, ListScreen::MissingRecord::EmptyCell);
}

std::optional<double> VQPicListViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                 const NSIndexPath&) {
  return picRowHeight_ + VQPicCell::kTextBand;
}

void VQPicListViewController::tableView_willDisplayCell_forRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                          const std::shared_ptr<UITableViewCell>& cell,
                                                                          const NSIndexPath&) {
  // Each cell's separator inset is zeroed as well as the table's in viewDidLayoutSubviews.
  if (cell) cell->setSeparatorInset(UIEdgeInsetsZero);
}

void VQPicListViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                const NSIndexPath& indexPath) {
  table->deselectRowAtIndexPath_animated(indexPath, true);
  auto set = itemAtIndex(indexPath.row);
  // A row the current list no longer holds opens nothing, and so does a tap
  // while a set is on its way: two taps would push two browsers.
  if (!set || openingSet_) return;
  openingSet_ = true;
  auto weak = weakSelf<VQPicListViewController>();
  FCHTTPClient_Pic::picDetrailWithID_withcompletion(
      *FCHTTPClient::sharedClient(), set->mid, [weak](std::shared_ptr<VQPicsObj> pics, std::shared_ptr<NSError> error) {
        auto list = weak.lock();
        if (!list) return;
        // Cleared before the error check, so a failed or empty reply lets the next tap try again.
        list->openingSet_ = false;
        if (error || !pics) return;
        // The set is this reply's alone: its photos move to the screen uncopied.
        UIViewController_PhotoBrowser::setPhotosForBrowser(*list, std::move(pics->photos));
        UIViewController_PhotoBrowser::navigatePhotoBrowserAtIndex(list, 0);
      });
}
