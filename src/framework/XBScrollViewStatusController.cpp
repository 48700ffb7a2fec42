/*
 * Turns a list fetcher's reply into what the scroll view shows. After each reply,
 * showScrollViewStatusWithListFetcher_loadMore hides all three status views, settles the
 * pull-to-refresh and infinite-scrolling controls, then shows at most one status view, checking
 * no-more, then empty, then error. Each slot holds an optional text and a view. A view built from
 * the text is made lazily by viewOfSlot and dropped when the text changes, while a view the caller
 * set stays until replaced. The no-more view becomes a table's footer; on other scroll views it
 * sits under the content with extra bottom inset and a content-size observer, both undone by
 * hideNoMoreView.
 */
#include "framework/XBScrollViewStatusController.h"

#include "framework/XBListFetcher.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/PullToRefresh.h"
#include "portal/NSDate+XB.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace {

constexpr double kLabelFontSize = 12;
// Taken off the scroll view's width only to get the wrap width for measuring; the label itself
// keeps the full width.
constexpr double kLabelSideMargin = 10;
// A no-more label gets this fixed height whatever its text; empty and error labels take the
// measured text height.
constexpr double kNoMoreLabelHeight = 30;
constexpr const char* kRefreshDateFormat = "yyyy年MM月dd日 HH点mm分";

// nullptr unless the scroll view is a table. Tables take the no-more view as their footer, and
// centred views are offset by their header.
UITableView* asTable(UIScrollView& scrollView) { return dynamic_cast<UITableView*>(&scrollView); }

}  // namespace

XBScrollViewStatusController::XBScrollViewStatusController(const std::shared_ptr<UIScrollView>& scrollView)
    : scrollView_(scrollView) {
  // Infinite scrolling waits for a reply that says more pages follow.
  if (scrollView && PullToRefresh::infiniteScrollingView(*scrollView)) {
    PullToRefresh::setShowsInfiniteScrolling(*scrollView, false);
  }
}

std::shared_ptr<XBScrollViewStatusController> XBScrollViewStatusController::initWithScrollView(
    const std::shared_ptr<UIScrollView>& scrollView) {
  return std::make_shared<XBScrollViewStatusController>(scrollView);
}

XBScrollViewStatusController::~XBScrollViewStatusController() = default;

// ---------------------------------------------------------------- texts and labels

void XBScrollViewStatusController::setTextForContentEmpty(std::optional<std::string> text) {
  setTextOfSlot(empty_, std::move(text), false);
}

void XBScrollViewStatusController::setTextForNoMoreContent(std::optional<std::string> text) {
  setTextOfSlot(noMore_, std::move(text), true);
}

void XBScrollViewStatusController::setTextForError(std::optional<std::string> text) {
  setTextOfSlot(error_, std::move(text), false);
}

std::shared_ptr<UIView> XBScrollViewStatusController::viewForContentEmpty() { return viewOfSlot(empty_, false); }
std::shared_ptr<UIView> XBScrollViewStatusController::viewForNoMoreContent() { return viewOfSlot(noMore_, true); }
std::shared_ptr<UIView> XBScrollViewStatusController::viewForError() { return viewOfSlot(error_, false); }

void XBScrollViewStatusController::setViewForContentEmpty(std::shared_ptr<UIView> view) {
  // Only a different view is taken down, so setting the same view again leaves it on screen.
  // Clearing madeFromText means later text changes no longer discard this view.
  if (empty_.view && empty_.view != view) empty_.view->removeFromSuperview();
  empty_.view = std::move(view);
  empty_.madeFromText = false;
}

void XBScrollViewStatusController::setViewForNoMoreContent(std::shared_ptr<UIView> view) {
  // Goes through hideNoMoreView so the bottom inset and the content-size observation are given
  // back along with the view.
  if (noMore_.view && noMore_.view != view) hideNoMoreView();
  noMore_.view = std::move(view);
  noMore_.madeFromText = false;
}

void XBScrollViewStatusController::setViewForError(std::shared_ptr<UIView> view) {
  if (error_.view && error_.view != view) error_.view->removeFromSuperview();
  error_.view = std::move(view);
  error_.madeFromText = false;
}

std::shared_ptr<UIView> XBScrollViewStatusController::viewOfSlot(Slot& slot, bool noMore) {
  // A view the caller set wins over the text. With neither, nullptr comes back and the show method
  // skips this status.
  if (!slot.view && slot.text) {
    slot.view = makeLabel(*slot.text, noMore);
    slot.madeFromText = true;
  }
  return slot.view;
}

void XBScrollViewStatusController::setTextOfSlot(Slot& slot, std::optional<std::string> text, bool noMore) {
  slot.text = std::move(text);
  // A view the caller set survives text changes; only one built by makeLabel is discarded.
  if (!slot.madeFromText || !slot.view) return;
  // The label of the old text goes; the next need makes one from the new text.
  if (noMore) {
    hideNoMoreView();
  } else {
    slot.view->removeFromSuperview();
  }
  slot.view = nullptr;
  slot.madeFromText = false;
}

std::shared_ptr<UIView> XBScrollViewStatusController::makeLabel(const std::string& text, bool noMore) const {
  auto scrollView = scrollView_.lock();
  // With the scroll view gone the label is 0 wide, and the wrap width is clamped at 0. For
  // example, width 320 measures the text at 310.
  const double width = scrollView ? scrollView->frame().size.width : 0;
  auto font = UIFont::systemFontOfSize(kLabelFontSize);
  const CGSize needed =
      TextMeasure::sizeOfText(text, font, std::max(0.0, width - kLabelSideMargin), NSLineBreakByCharWrapping, 0);
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, width, noMore ? kNoMoreLabelHeight : needed.height));
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setBackgroundColor(UIColor::clearColor());
  label->setFont(font);
  label->setTextColor(UIColor::grayColor());
  label->setNumberOfLines(0);
  label->setLineBreakMode(NSLineBreakByCharWrapping);
  label->setText(text);
  return label;
}

// ---------------------------------------------------------------- status after a reply

void XBScrollViewStatusController::showScrollViewStatusWithListFetcher_loadMore(
    const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore) {
  auto scrollView = scrollView_.lock();
  if (!scrollView || !fetcher) return;
  // Keeps the controller alive for the rest of this call.
  auto keep = weakSelf<XBScrollViewStatusController>().lock();

  // Starting from nothing ensures at most one status view shows after each reply.
  hideAllStatus();

  auto pull = PullToRefresh::pullToRefreshView(*scrollView);
  auto infinite = PullToRefresh::infiniteScrollingView(*scrollView);
  if (loadMore) {
    // A load-more reply ends only the infinite-scrolling spinner and leaves pull-to-refresh as it
    // is.
    if (infinite) infinite->stopAnimating();
  } else {
    if (pull && PullToRefresh::showsPullToRefresh(*scrollView)) pull->stopAnimating();
    // A refresh drops the load-more it superseded, so its animation ends too.
    if (infinite) infinite->stopAnimating();
  }
  // Toggled only when the scroll view has infinite scrolling. It stays on exactly while the
  // fetcher reports more pages.
  if (infinite) PullToRefresh::setShowsInfiniteScrolling(*scrollView, fetcher->hasMore());
  // The last-refresh subtitle changes only on a refresh reply that carries a response date.
  if (!loadMore && pull && fetcher->responseDate()) {
    pull->setSubtitle_forState(NSDate_XB::stringWithDateFormat(*fetcher->responseDate(), kRefreshDateFormat),
                               PullToRefreshStateAll);
  }

  // A status whose view is nullptr (no text and no view set) falls through to the next check
  // instead of ending the method.
  if (fetcher->shouldShowNoMoreStatus()) {
    if (auto view = viewForNoMoreContent()) {
      showNoMoreView(view);
      return;
    }
  }
  if (fetcher->shouldShowEmptyStatus()) {
    if (auto view = viewForContentEmpty()) {
      showCentered(view);
      return;
    }
  }
  if (fetcher->shouldShowErrorStatus()) {
    if (auto view = viewForError()) showCentered(view);
  }
}

void XBScrollViewStatusController::hideAllStatus() {
  if (empty_.view) empty_.view->removeFromSuperview();
  if (error_.view) error_.view->removeFromSuperview();
  hideNoMoreView();
}

void XBScrollViewStatusController::showCentered(const std::shared_ptr<UIView>& view) {
  auto scrollView = scrollView_.lock();
  if (!scrollView) return;
  const CGSize area = scrollView->frame().size;
  CGRect frame = view->frame();
  double top;
  if (UITableView* table = asTable(*scrollView)) {
    // On a table the view is centred in the space below the header. Frame height 500, header 100
    // and view height 40 give top = 100 + (500 - 100 - 40) / 2 = 280.
    const double header = table->tableHeaderView() ? table->tableHeaderView()->frame().size.height : 0;
    top = header + (area.height - header - frame.size.height) / 2;
  } else {
    top = (area.height - frame.size.height) / 2;
  }
  frame.origin = CGPointMake((area.width - frame.size.width) / 2, top);
  view->setFrame(frame);
  scrollView->addSubview(view);
}

void XBScrollViewStatusController::showNoMoreView(const std::shared_ptr<UIView>& view) {
  auto scrollView = scrollView_.lock();
  if (!scrollView) return;
  if (UITableView* table = asTable(*scrollView)) {
    table->setTableFooterView(view);
    return;
  }
  // Other scroll views get room under the content: the bottom inset grows by the view's height,
  // recorded so hideNoMoreView takes back the same amount.
  const double height = view->frame().size.height;
  UIEdgeInsets inset = scrollView->contentInset();
  inset.bottom += height;
  scrollView->setContentInset(inset);
  noMoreInsetTaken_ = height;
  view->setAutoresizingMask(view->autoresizingMask() | UIViewAutoresizingFlexibleTopMargin);
  scrollView->addSubview(view);
  placeNoMoreView();
  // Only one observation exists at a time. Each content-size change re-runs placeNoMoreView so the
  // view follows the content's end, and the weak capture does not keep the controller alive.
  if (!isRegisted_) {
    std::weak_ptr<XBScrollViewStatusController> weak = weakSelf<XBScrollViewStatusController>();
    contentSizeObservation_ = scrollView->addContentSizeObserver([weak](CGSize) {
      if (auto self = weak.lock()) self->placeNoMoreView();
    });
    isRegisted_ = true;
  }
}

// Under the content, centred across the width.
void XBScrollViewStatusController::placeNoMoreView() {
  auto scrollView = scrollView_.lock();
  if (!scrollView || !noMore_.view) return;
  CGRect frame = noMore_.view->frame();
  // Scroll view width 320, view width 300 and content height 1200 put the origin at (10, 1200),
  // inside the inset added by showNoMoreView.
  frame.origin = CGPointMake((scrollView->frame().size.width - frame.size.width) / 2, scrollView->contentSize().height);
  noMore_.view->setFrame(frame);
}

void XBScrollViewStatusController::hideNoMoreView() {
  auto scrollView = scrollView_.lock();
  if (scrollView) {
    // A table only needs its footer cleared, since showNoMoreView set up no inset or observation
    // for it.
    if (UITableView* table = asTable(*scrollView)) {
      table->setTableFooterView(nullptr);
      return;
    }
  }
  // Cancelled even when there is no view, so no placement runs after hiding.
  contentSizeObservation_.cancel();
  isRegisted_ = false;
  if (!noMore_.view) return;
  const bool shown = noMore_.view->superviewPtr() != nullptr;
  noMore_.view->removeFromSuperview();
  // The inset is given back only if the view was on screen. noMoreInsetTaken_ then returns to 0,
  // so hiding twice subtracts once.
  if (scrollView && shown && noMoreInsetTaken_ != 0) {
    UIEdgeInsets inset = scrollView->contentInset();
    inset.bottom -= noMoreInsetTaken_;
    scrollView->setContentInset(inset);
  }
  noMoreInsetTaken_ = 0;
  // A label made from text is dropped so the next show rebuilds it at the current width; a view
  // the caller set is kept for reuse.
  if (noMore_.madeFromText) {
    noMore_.view = nullptr;
    noMore_.madeFromText = false;
  }
}
