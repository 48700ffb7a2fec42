#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/AdView.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "kits/PullToRefresh.h"
#include "portal/RUVKModel.h"

#include "uikit/NSIndexPath.h"
#include "uikit/UITableView.h"

class NSError;
class UIScrollView;
class UITableViewCell;
class UIView;

// What the list screens share: a scroll view (table or grid) filled from a
// list loader, with pull-to-refresh, infinite scrolling when the list pages,
// the status controller, and optionally a banner band over the list. Each
// screen configures the pieces and keeps what is its own: its overlay, its
// rows and what a tap opens.
namespace ListScreen {

// The screen's list loader, made on the first ask and kept in held: it asks
// the API path under the portal's API base (as "/xwlist.php"), in pages of
// pageSize when one is given.
std::shared_ptr<XBListFetcher> listFetcher(std::shared_ptr<XBListFetcher>& held, const std::string& apiPath,
                                           std::optional<std::int64_t> pageSize = std::nullopt);
// The cell of a row the current list no longer holds (the reload is on its
// way): a plain cell that shows nothing of an old record.
std::shared_ptr<UITableViewCell> blankRow();

// The rows (or grid items) of a list: the records of the loader's current list.
long recordCount(const std::shared_ptr<XBListFetcher>& fetcher);
// What a row the current list no longer holds shows.
enum class MissingRecord {
  BlankRow,  // blankRow()
  EmptyCell, // the screen's cell, handed no record
};
// A row's cell: a Cell dequeued by the identifier and handed the row's record
// by show(cell, record).
template <class Cell, class Record, class Show>
std::shared_ptr<UITableViewCell> recordRow(UITableView& table, const std::string& identifier,
                                           const NSIndexPath& indexPath, const std::shared_ptr<Record>& record,
                                           Show show, MissingRecord missing = MissingRecord::BlankRow);

// Asks for the first page again with the parameters.
void loadFirstPage(XBListFetcher& fetcher, HTTPParameters parameters);
// Asks for the next page: the parameters with "id" = the mid of the last
// record held.
void loadNextPage(XBListFetcher& fetcher, HTTPParameters parameters);

// Pull-to-refresh calls the screen's freshList(); held weakly.
template <class Screen>
void addRefreshing(const std::shared_ptr<UIScrollView>& scrollView, std::weak_ptr<Screen> screen);
// Infinite scrolling, for a list that pages, calls the screen's loadMore();
// held weakly.
template <class Screen>
void addPaging(const std::shared_ptr<UIScrollView>& scrollView, std::weak_ptr<Screen> screen);
// Puts the status controller on the scroll view with the empty-list text "".
void addStatusController(const std::shared_ptr<UIScrollView>& scrollView);
// The loader reads each reply's "list" as Record records and hands the reply
// to the screen's method.
template <class Record, class Screen>
void loadRecords(XBListFetcher& fetcher, std::weak_ptr<Screen> screen,
                 void (Screen::*dataChanged)(const std::shared_ptr<XBListFetcher>&, bool,
                                             const std::shared_ptr<NSError>&));

// How a screen takes a reply of its loader.
struct ReplyHandling {
  bool hidesOverlays = false;     // takes every progress overlay off the window
  bool reloadsOnFailure = false;  // reloads after a failed page too
  // Shown after a failed reply, hidden after a good one (the screen's
  // load-failure picture).
  std::shared_ptr<UIView> failureView;
};
// The status controller shows the loader's state, then the overlays and the
// reload as the screen asked.
template <class ListView>
void showReply(const std::shared_ptr<ListView>& listView, const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
               const std::shared_ptr<NSError>& error, ReplyHandling handling);
void showStatus(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<XBListFetcher>& fetcher,
                bool loadMore);

// The banner band: a view (0, 0, width, height) holding an AdView of its size
// with the caption strip, the dots at the right, the large placeholder
// "defaultimaglarge" and the delegate; the banner is loaded once and kept in
// `adView`.
std::shared_ptr<UIView> bannerHeader(double width, double height, std::weak_ptr<AdViewDelegate> delegate,
                                     std::shared_ptr<AdView>& adView);
// The completion of a banner request: the records replace the screen's
// banners and its banner reloads; a failure keeps the ones shown, and a
// screen gone hears nothing.
template <class Record, class Screen>
auto bannerCompletion(std::weak_ptr<Screen> screen, std::vector<std::shared_ptr<Record>> Screen::*banners,
                      std::shared_ptr<AdView> Screen::*adView);
// A banner record as an AdView item, and its caption (its name); nothing past the end.
template <class Record>
AdViewItem bannerItem(const std::vector<std::shared_ptr<Record>>& banners, std::size_t index);
template <class Record>
std::optional<std::string> bannerCaption(const std::vector<std::shared_ptr<Record>>& banners, std::size_t index);

// --- Templates ---

template <class Screen>
void addRefreshing(const std::shared_ptr<UIScrollView>& scrollView, std::weak_ptr<Screen> screen) {
  PullToRefresh::addPullToRefreshWithActionHandler(scrollView, [screen = std::move(screen)] {
    if (auto strong = screen.lock()) strong->freshList();
  });
}

template <class Screen>
void addPaging(const std::shared_ptr<UIScrollView>& scrollView, std::weak_ptr<Screen> screen) {
  PullToRefresh::addInfiniteScrollingWithActionHandler(scrollView, [screen = std::move(screen)] {
    if (auto strong = screen.lock()) strong->loadMore();
  });
}

template <class Record, class Screen>
void loadRecords(XBListFetcher& fetcher, std::weak_ptr<Screen> screen,
                 void (Screen::*dataChanged)(const std::shared_ptr<XBListFetcher>&, bool,
                                             const std::shared_ptr<NSError>&)) {
  fetcher.setDataChangedBlock(XBListFetcher_Records::dataChangedCalling(std::move(screen), dataChanged));
  fetcher.setGenerateListBlock(XBListFetcher_Records::generateListOfRecords<Record>());
}

void hideOverlays();

template <class Cell, class Record, class Show>
std::shared_ptr<UITableViewCell> recordRow(UITableView& table, const std::string& identifier,
                                           const NSIndexPath& indexPath, const std::shared_ptr<Record>& record,
                                           Show show, MissingRecord missing) {
  if (!record && missing == MissingRecord::BlankRow) return blankRow();
  auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier_forIndexPath(identifier, indexPath));
  show(*cell, record);
  return cell;
}

template <class ListView>
void showReply(const std::shared_ptr<ListView>& listView, const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
               const std::shared_ptr<NSError>& error, ReplyHandling handling) {
  showStatus(listView, fetcher, loadMore);
  if (handling.hidesOverlays) hideOverlays();
  if (handling.failureView) handling.failureView->setHidden(!error);
  if (!error || handling.reloadsOnFailure) listView->reloadData();
}

template <class Record, class Screen>
auto bannerCompletion(std::weak_ptr<Screen> screen, std::vector<std::shared_ptr<Record>> Screen::*banners,
                      std::shared_ptr<AdView> Screen::*adView) {
  return [screen = std::move(screen), banners, adView](std::optional<RUVKModelList<Record>> records,
                                                       std::shared_ptr<NSError> error) {
    auto strong = screen.lock();
    if (!strong || error) return;
    (*strong).*banners = records ? std::move(*records) : RUVKModelList<Record>();
    if (const auto& banner = (*strong).*adView) banner->reloadData();
  };
}

template <class Record>
AdViewItem bannerItem(const std::vector<std::shared_ptr<Record>>& banners, std::size_t index) {
  if (index >= banners.size()) return std::monostate{};
  return std::static_pointer_cast<NSObject>(banners[index]);
}

template <class Record>
std::optional<std::string> bannerCaption(const std::vector<std::shared_ptr<Record>>& banners, std::size_t index) {
  if (index >= banners.size()) return std::nullopt;
  return banners[index]->name;
}

}  // namespace ListScreen
