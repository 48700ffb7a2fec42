/*
 * Holds the list screens' shared non-template helpers: making the list loader on first use, asking
 * for the first or next page, counting records, the status controller, hiding overlays and
 * building the banner band. Each helper works on objects the screen owns and passes in, and the
 * loader lives in the screen's own pointer.
 */
#include "framework/ListScreen.h"

#include "foundation/NSURL.h"
#include "framework/LaunchPictures.h"
#include "framework/LoopScrollView.h"
#include "framework/ProgressOverlay.h"
#include "framework/UIScrollView+StatusController.h"
#include "framework/XBScrollViewStatusController.h"
#include "graphics/UIImage.h"
#include "portal/Settings.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableViewCell.h"

namespace ListScreen {

std::shared_ptr<XBListFetcher> listFetcher(std::shared_ptr<XBListFetcher>& held, const std::string& apiPath,
                                           std::optional<std::int64_t> pageSize) {
  // Only the first call builds and configures the loader. Later calls return the held one
  // unchanged, even when they pass another path or page size.
  if (!held) {
    held = std::make_shared<XBListFetcher>();
    held->setRequestURL(NSURL::URLWithString(Settings::apiBaseURL() + apiPath));
    // Without a page size the loader keeps whatever page size it already has.
    if (pageSize) held->setPageSize(*pageSize);
  }
  return held;
}

std::shared_ptr<UITableViewCell> blankRow() {
  return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::nullopt);
}

void loadFirstPage(XBListFetcher& fetcher, HTTPParameters parameters) {
  // The parameters are set before the refresh so that this request uses them.
  fetcher.setRequestParameters(std::move(parameters));
  fetcher.refreshList();
}

void loadNextPage(XBListFetcher& fetcher, HTTPParameters parameters) {
  // The request carries the last held record's id before loadMore runs, so the next page follows
  // on from what is already shown.
  fetcher.setRequestParameters(XBListFetcher_Records::parametersAfterLastRecord(fetcher, std::move(parameters)));
  fetcher.loadMore();
}

// The loader's list size, narrowed to long for the row count.
long recordCount(const std::shared_ptr<XBListFetcher>& fetcher) { return static_cast<long>(fetcher->list().size()); }

void addStatusController(const std::shared_ptr<UIScrollView>& scrollView) {
  // The empty-list text is set to "", so an empty list shows no message.
  UIScrollView_StatusController::addStatusController(scrollView)->setTextForContentEmpty(std::string());
}

void showStatus(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<XBListFetcher>& fetcher,
                bool loadMore) {
  // A scroll view without a status controller (addStatusController was never called) is skipped
  // silently.
  if (auto status = UIScrollView_StatusController::statusController(scrollView))
    status->showScrollViewStatusWithListFetcher_loadMore(fetcher, loadMore);
}

void hideOverlays() { ProgressOverlay::hideAll(); }

std::shared_ptr<UIView> bannerHeader(double width, double height, std::weak_ptr<AdViewDelegate> delegate,
                                     std::shared_ptr<AdView>& adView) {
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, width, height));
  auto banner = std::make_shared<AdView>(header->bounds());
  banner->setShowInfoView(true);
  // Position 2 puts the banner's page dots at the right end.
  banner->scrollView()->setPageControlPostion(2);
  banner->setDelegate(std::move(delegate));
  banner->setDefaultImage(UIImage::imageNamed(LaunchPictures::kLargePlaceholder));
  header->addSubview(banner);
  // Loaded once here; after that, bannerCompletion reloads it through the pointer stored in
  // `adView`.
  banner->reloadData();
  adView = banner;
  return header;
}

}  // namespace ListScreen
