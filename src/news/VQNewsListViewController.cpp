/*
 * Shows one column's news as a banner header sized 16:9 from the view's width, followed by rows
 * paged through a single list fetcher. viewDidLoad registers the cell, wires refreshing, paging
 * and status onto the table, and routes the fetcher's record loads to dataChanged. It then calls
 * freshList, which shows a progress overlay, asks for banners through requestWeb and loads the
 * first page. Taps on rows and on banners both end in openArticle, which pushes a web page for the
 * record. The model's mid gates every request, so a model without one never asks the server for
 * anything.
 */
#include "news/VQNewsListViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/NSURL.h"
#include "framework/ListScreen.h"
#include "framework/ProgressOverlay.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "news/GWebViewController.h"
#include "news/VQNewsCell.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCUtil.h"
#include "portal/VQImageObj.h"
#include "portal/VQNewsObj.h"
#include "shell/ReadMarks.h"
#include "uikit/UINavigationController.h"

// overlay_ is only a weak reference to the overlay that freshList showed, so this hides one left
// up by a load still running when the screen goes away.
VQNewsListViewController::~VQNewsListViewController() { ProgressOverlay::hide(overlay_); }

std::shared_ptr<XBListFetcher> VQNewsListViewController::listFetcher() {
  // Rows, paging, refresh and record lookup all reach the fetcher through this method, so they
  // share the one instance kept in listFetcher_.
  return ListScreen::listFetcher(listFetcher_, "/xwlist.php", 10);
}

void VQNewsListViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();

  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VQNewsCell>(kCellIdentifier);
  table->setRowHeight(VQNewsCell::kRowHeight);

  auto weak = weakSelf<VQNewsListViewController>();
  ListScreen::addRefreshing(table, weak);
  ListScreen::addPaging(table, weak);
  ListScreen::addStatusController(table);
  // This is bound before freshList runs so that the reply to the first page already reaches
  // dataChanged.
  ListScreen::loadRecords<VQNewsObj>(*listFetcher(), weak, &VQNewsListViewController::dataChanged);
  freshList();
}

void VQNewsListViewController::viewWillAppear(bool animated) {
  KDTableBaseViewController::viewWillAppear(animated);
  // Applied on every appearance, so a title set while the screen was hidden shows on return; with
  // no title, the current one stays.
  if (colTitle_) setTitle(*colTitle_);
}

std::shared_ptr<UIView> VQNewsListViewController::tableHeaderView() {
  // The header is built once and then cached, so its height comes from the width at the first
  // call; a view 320 wide gets a banner 180 high.
  if (header_) return header_;
  const double width = view()->bounds().size.width;
  header_ = ListScreen::bannerHeader(width, width * 9 / 16, self<VQNewsListViewController>(), adView_);
  return header_;
}

// --- Loading ---

void VQNewsListViewController::freshList() {
  // Every creator names a column; without one there is nothing to ask for.
  if (!model_ || !model_->mid) return;
  // dataChanged hides overlays when the reply arrives, through hidesOverlays in showReply.
  overlay_ = ProgressOverlay::show();
  requestWeb();
  // loadMore sends only "lmid"; the page position comes from the fetcher's next-page call.
  ListScreen::loadFirstPage(*listFetcher(), {{"lmid", *model_->mid}, {"id", "0"}});
}

void VQNewsListViewController::loadMore() {
  if (!model_ || !model_->mid) {
    // Nothing was loaded for a column without an id; stop the spinner.
    ListScreen::showStatus(tableView(), listFetcher(), true);
    return;
  }
  ListScreen::loadNextPage(*listFetcher(), {{"lmid", *model_->mid}});
}

void VQNewsListViewController::requestWeb() {
  if (!model_ || !model_->mid) return;
  // The reply goes to bannersCompletion, which writes banners_ and reloads adView_.
  FCHTTPClient_News::newsBannderWithFid_completion(*FCHTTPClient::sharedClient(), model_->mid, bannersCompletion());
}

std::function<void(std::optional<RUVKModelList<VQImageObj>>, std::shared_ptr<NSError>)>
VQNewsListViewController::bannersCompletion() {
  // The member pointers let the shared helper store the reply in banners_ and refresh adView_ on
  // this screen, which it reaches through the weak reference.
  return ListScreen::bannerCompletion(weakSelf<VQNewsListViewController>(), &VQNewsListViewController::banners_,
                                      &VQNewsListViewController::adView_);
}

void VQNewsListViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                           const std::shared_ptr<NSError>& error) {
  // With failureView set to nullptr, a failed load shows no separate failure view.
  ListScreen::showReply(tableView(), fetcher, loadMore, error, {.hidesOverlays = true, .failureView = nullptr});
}

// --- Rows ---

std::shared_ptr<VQNewsObj> VQNewsListViewController::itemAtIndex(long row) {
  return XBListFetcher_Records::recordAtIndex<VQNewsObj>(*listFetcher(), row);
}

long VQNewsListViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  // The count is read from the fetcher on every call, so it follows each page as it arrives.
  return ListScreen::recordCount(listFetcher());
}

std::shared_ptr<UITableViewCell> VQNewsListViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  // There is one section, so the row index maps straight to the fetcher's record at that position.
  return ListScreen::recordRow<VQNewsCell>(*table, kCellIdentifier, indexPath, itemAtIndex(indexPath.row),
                                          [](VQNewsCell& cell, const auto& item) { cell.setObj(item); });
}

std::optional<double> VQNewsListViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                  const NSIndexPath&) {
  // Matches the row height set in viewDidLoad, so every row has the same fixed height.
  return VQNewsCell::kRowHeight;
}

void VQNewsListViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                 const NSIndexPath& indexPath) {
  // Deselecting comes first so the highlight clears even when the row has no record.
  table->deselectRowAtIndexPath_animated(indexPath, true);
  auto item = itemAtIndex(indexPath.row);
  if (!item) return;
  // The push may take this screen off; keep it for the handler.
  auto keep = self<VQNewsListViewController>();
  // Only unread items are marked, so tapping an item already read does not reload the table.
  if (!item->isRead) ReadItem(item);
  openArticle(item, item->vodid);
}

void VQNewsListViewController::ReadItem(const std::shared_ptr<VQNewsObj>& item) {
  // If ReadMarks::mark fails, the item stays unread and the table is not reloaded.
  if (!item || !ReadMarks::mark(item->mid)) return;
  item->isRead = true;
  // The whole table reloads so the tapped cell redraws with its read state.
  tableView()->reloadData();
}

long VQNewsListViewController::collectionTypeFor(long nType, const std::optional<std::string>& vodid) {
  // Kinds 1 to 4 map to 4 to 7 (nType 2 gives 5); any other kind gives 1 when vodid is non-empty
  // and 0 when it is absent or empty.
  if (nType >= 1 && nType <= 4) return nType + 3;
  return vodid && !vodid->empty() ? 1 : 0;
}

void VQNewsListViewController::openArticle(const std::shared_ptr<RUVKModel>& record,
                                           const std::optional<std::string>& vodid) {
  auto page = std::make_shared<GWebViewController>();
  page->setDataObj(record);
  page->setCollectionType(collectionTypeFor(nType_, vodid));
  // The URL is built from the record's mid; without a navigation controller the page is made but
  // never shown.
  page->setURL(NSURL::URLWithString(FCUtil::webUrlStringWithID(record->mid)));
  if (auto nav = navigationController()) nav->pushViewController_animated(page, true);
}

// --- Banner ---

std::size_t VQNewsListViewController::numberOfImagesInAdView(const std::shared_ptr<AdView>&) { return banners_.size(); }

AdViewItem VQNewsListViewController::imageForAdViewe_atIndex(const std::shared_ptr<AdView>&, std::size_t index) {
  return ListScreen::bannerItem(banners_, index);
}

std::optional<std::string> VQNewsListViewController::adView_infoTextForIndex(const std::shared_ptr<AdView>&,
                                                                             std::size_t index) {
  return ListScreen::bannerCaption(banners_, index);
}

void VQNewsListViewController::adView_clickedAtIndex(const std::shared_ptr<AdView>&, std::size_t index) {
  // Guards against an index past the current banners, for example after a shorter banner reply has
  // replaced them.
  if (index >= banners_.size()) return;
  // Holds this screen alive while openArticle pushes the page.
  auto keep = self<VQNewsListViewController>();
  auto banner = banners_[index];
  openArticle(banner, banner->vodid);
}
