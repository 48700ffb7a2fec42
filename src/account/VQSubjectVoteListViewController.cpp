/*
 * Shows a banner header above a paged list of activity and vote topics. The loader made by
 * listFetcher sends each reply to dataChanged, and freshList starts the banner request and the
 * first page together under a progress overlay. A row tap writes the topic's read mark and then
 * opens it through openTopic. A banner tap also goes through openTopic but writes no mark.
 * openTopic builds an article page whose URL embeds the user's name and password for vote topics,
 * or pushes the log-in screen when nobody is logged in. banners_ and adView_ are filled by the
 * banner completion and read by the AdViewDelegate methods.
 */
#include "account/VQSubjectVoteListViewController.h"

#include "account/VQActiveVoteCell.h"
#include "account/VQLoginViewController.h"
#include "foundation/NSURL.h"
#include "framework/ListScreen.h"
#include "framework/ProgressOverlay.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "news/GWebViewController.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/VQActiveVoeteObj.h"
#include "portal/VQActiveVoteImgObj.h"
#include "shell/ReadMarks.h"
#include "uikit/UINavigationController.h"

VQSubjectVoteListViewController::~VQSubjectVoteListViewController() { ProgressOverlay::hide(overlay_); }

std::shared_ptr<XBListFetcher> VQSubjectVoteListViewController::listFetcher() {
  return ListScreen::listFetcher(listFetcher_, "/waptplist.php");
}

// The loader is wired to dataChanged before freshList, so the first reply already reaches the
// table.
void VQSubjectVoteListViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();

  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VQActiveVoteCell>(VQActiveVoteCell::kCellIdentifier);
  table->setRowHeight(VQActiveVoteCell::kRowHeight);

  auto weak = weakSelf<VQSubjectVoteListViewController>();
  ListScreen::addRefreshing(table, weak);
  ListScreen::addPaging(table, weak);
  ListScreen::addStatusController(table);
  ListScreen::loadRecords<VQActiveVoeteObj>(*listFetcher(), weak, &VQSubjectVoteListViewController::dataChanged);
  freshList();
}

void VQSubjectVoteListViewController::viewWillAppear(bool animated) {
  KDTableBaseViewController::viewWillAppear(animated);
  // Applied on every appearance, so a title changed while the screen was hidden still shows.
  if (colTitle_) setTitle(*colTitle_);
}

std::shared_ptr<UIView> VQSubjectVoteListViewController::tableHeaderView() {
  // Built once; later calls return the cached band.
  if (header_) return header_;
  header_ = ListScreen::bannerHeader(view()->bounds().size.width, kHeaderHeight,
                                     self<VQSubjectVoteListViewController>(), adView_);
  return header_;
}

// --- Loading ---

void VQSubjectVoteListViewController::freshList() {
  // A previous overlay is taken off first, so repeated refreshes never stack two.
  ProgressOverlay::hide(overlay_);
  overlay_ = ProgressOverlay::show();
  requestWeb();
  ListScreen::loadFirstPage(*listFetcher(), {});
}

void VQSubjectVoteListViewController::loadMore() {
  ListScreen::loadNextPage(*listFetcher(), {});
}

void VQSubjectVoteListViewController::requestWeb() {
  // The completion holds the screen weakly and writes banners_ and adView_ through the member
  // pointers it is given.
  FCHTTPClient_News::activeVotesBannderWithcompletion(
      *FCHTTPClient::sharedClient(), ListScreen::bannerCompletion(weakSelf<VQSubjectVoteListViewController>(),
                                                                  &VQSubjectVoteListViewController::banners_,
                                                                  &VQSubjectVoteListViewController::adView_));
}

void VQSubjectVoteListViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                                  const std::shared_ptr<NSError>& error) {
  // Takes the progress overlay off and shows no failure view, so a failed load leaves the rows
  // already held on screen.
  ListScreen::showReply(tableView(), fetcher, loadMore, error, {.hidesOverlays = true, .failureView = nullptr});
}

// --- Rows ---

std::shared_ptr<VQActiveVoeteObj> VQSubjectVoteListViewController::itemAtIndex(long row) {
  return XBListFetcher_Records::recordAtIndex<VQActiveVoeteObj>(*listFetcher(), row);
}

long VQSubjectVoteListViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return ListScreen::recordCount(listFetcher());
}

std::shared_ptr<UITableViewCell> VQSubjectVoteListViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  // A row whose topic is missing gets an empty cell rather than none.
  return ListScreen::recordRow<VQActiveVoteCell>(
      *table, VQActiveVoteCell::kCellIdentifier, indexPath, itemAtIndex(indexPath.row),
      [](VQActiveVoteCell& cell, const auto& item) { cell.setObj(item); }, ListScreen::MissingRecord::EmptyCell);
}

std::optional<double> VQSubjectVoteListViewController::tableView_heightForRowAtIndexPath(
    const std::shared_ptr<UITableView>&, const NSIndexPath&) {
  // Every row has the same fixed height, so no measuring is needed.
  return VQActiveVoteCell::kRowHeight;
}

void VQSubjectVoteListViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                        const NSIndexPath& indexPath) {
  table->deselectRowAtIndexPath_animated(indexPath, true);
  // A row left on screen after a failed refresh has no topic behind it.
  auto item = itemAtIndex(indexPath.row);
  if (!item) return;
  // The push may take this screen off; keep it for the handler.
  auto keep = self<VQSubjectVoteListViewController>();
  // Marked before the log-in check: a vote topic is read even when the log-in follows.
  if (!item->isRead) ReadItem(item);
  openTopic(item, item->ifvote, item->vodid);
}

void VQSubjectVoteListViewController::ReadItem(const std::shared_ptr<VQActiveVoeteObj>& item) {
  // A missing item, or a mark ReadMarks reports as not written, leaves the item and the table
  // unchanged.
  if (!item || !ReadMarks::mark(item->mid)) return;
  item->isRead = true;
  // The reload redraws the row so its title shows greyed.
  tableView()->reloadData();
}

void VQSubjectVoteListViewController::openTopic(const std::shared_ptr<RUVKModel>& record, long long ifvote,
                                                const std::optional<std::string>& vodid) {
  // With no navigation controller the page is still built, but nothing is pushed.
  auto nav = navigationController();
  auto page = std::make_shared<GWebViewController>();
  page->setDataObj(record);
  // ifvote == 1 marks a vote topic; any other value opens the plain topic URL.
  if (ifvote == 1) {
    page->setCollectionType(0);
    auto user = FCUser::currentUser();
    if (!user) {
      FCUtil::showTopInfo("请登录后再投票");
      auto login = std::make_shared<VQLoginViewController>();
      // No after-login callback: after logging in, the user taps the topic again.
      login->setLoginBlock(nullptr);
      if (nav) nav->pushViewController_animated(login, true);
      return;
    }
    // The name and password go in as encoded query items; the URL is never logged.
    page->setURL(
        NSURL::URLWithString(FCUtil::activeVoteWebUrlStringWithID_username_pwd(record->mid, user->name, user->pwd)));
  } else {
    // Collection type 1 only for a non-empty vodid; a missing or empty one gives 0.
    page->setCollectionType(vodid && !vodid->empty() ? 1 : 0);
    page->setURL(NSURL::URLWithString(FCUtil::activeVoteWebUrlStringWithID(record->mid)));
  }
  if (nav) nav->pushViewController_animated(page, true);
}

// --- Banner ---

std::size_t VQSubjectVoteListViewController::numberOfImagesInAdView(const std::shared_ptr<AdView>&) {
  return banners_.size();
}

AdViewItem VQSubjectVoteListViewController::imageForAdViewe_atIndex(const std::shared_ptr<AdView>&, std::size_t index) {
  return ListScreen::bannerItem(banners_, index);
}

std::optional<std::string> VQSubjectVoteListViewController::adView_infoTextForIndex(const std::shared_ptr<AdView>&,
                                                                                    std::size_t index) {
  return ListScreen::bannerCaption(banners_, index);
}

void VQSubjectVoteListViewController::adView_clickedAtIndex(const std::shared_ptr<AdView>&, std::size_t index) {
  // An index past the banners held, for example after a reply shrank the list, is ignored.
  if (index >= banners_.size()) return;
  auto keep = self<VQSubjectVoteListViewController>();
  auto banner = banners_[index];
  // Banners open the same way as rows but get no read mark.
  openTopic(banner, banner->ifvote, banner->vodid);
}
