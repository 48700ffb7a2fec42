/*
 * Implements a paging container that creates page children lazily through its data source and
 * caches them by page number in indexForControllers_. loadPage is the one place that adds children
 * and moves the current page: it sends disappear to the old child, fetches the new child if it is
 * uncached, places it at page times width, sends appear, then trims the cache. Swipes arrive
 * through scrollViewDidEndDecelerating and programmatic moves through setCurrentPage.
 * reloadControllers rereads the page count; until the first reload totalPages_ is 0 and every page
 * is refused.
 */
#include "framework/RUVKLazyloadPageViewController.h"

#include <cmath>
#include <vector>

#include "foundation/NSLog.h"
#include "framework/AppearanceCalls.h"
#include "graphics/UIColor.h"
#include "uikit/UIView.h"

namespace {
// Unsigned difference without wrap-around: distance(2, 5) and distance(5, 2) are both 3.
std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }
}  // namespace

RUVKLazyloadPageViewController::~RUVKLazyloadPageViewController() {
  // Clears the scroll view's delegate link so that it no longer refers to this controller.
  if (scrollView_) scrollView_->setDelegate(std::weak_ptr<UIScrollViewDelegate>());
}

std::shared_ptr<RUVKLazyloadPageViewController> RUVKLazyloadPageViewController::selfPtr() {
  // Works only once this controller is owned by a shared_ptr.
  return std::static_pointer_cast<RUVKLazyloadPageViewController>(UIViewController::shared_from_this());
}

std::shared_ptr<UIScrollView> RUVKLazyloadPageViewController::scrollView() {
  if (!scrollView_) scrollView_ = std::make_shared<UIScrollView>();
  return scrollView_;
}

void RUVKLazyloadPageViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(UIColor::clearColor());
  auto scroll = scrollView();
  scroll->setFrame(root->bounds());
  scroll->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  scroll->setPagingEnabled(true);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setBackgroundColor(UIColor::clearColor());
  // scrollEnabled_ is read only here, so setScrollEnabled after the view loads does not reach the
  // scroll view.
  scroll->setScrollEnabled(scrollEnabled_);
  scroll->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(selfPtr()));
  scroll->setScrollsToTop(false);
  scroll->setBounces(false);
  root->addSubview(scroll);
}

std::shared_ptr<UIViewController> RUVKLazyloadPageViewController::visibleController() const {
  auto found = indexForControllers_.find(currentPage_);
  return found == indexForControllers_.end() ? nullptr : found->second;
}

void RUVKLazyloadPageViewController::loadPage(std::uint64_t page) {
  if (page >= totalPages_) return;
  const bool cached = indexForControllers_.count(page) > 0;
  // A current page that is already cached needs no work. An uncached current page, such as page 0
  // right after a reload, goes on to ask the data source.
  if (cached && page == currentPage_) return;

  // keep holds this controller alive while the data source and appearance calls run.
  auto keep = selfPtr();
  // The leaving child is looked up before currentPage_ changes, because visibleController reads
  // the current page.
  if (auto leaving = visibleController()) sendDisappear(leaving);
  currentPage_ = page;

  if (!cached) {
    auto source = dataSource();
    auto child = source ? source->pageController_viewControllerAtIndex(keep, page) : nullptr;
    // A nil child leaves the page empty and uncached, so the next loadPage of that page asks the
    // data source again.
    if (!child) {
      NSLog("not find controller");
    } else {
      addChildViewController(child);
      auto scroll = scrollView();
      const CGSize size = scroll->bounds().size;
      // Each child sits at its page's offset: with a 320-point-wide scroll view, page 3 gets x =
      // 960.
      child->view()->setFrame(CGRectMake(static_cast<double>(page) * size.width, 0, size.width, size.height));
      scroll->addSubview(child->view());
      child->didMoveToParentViewController(keep);
      indexForControllers_[page] = child;
    }
  }
  if (auto shown = visibleController()) sendAppear(shown);

  // Keep at most three children: the one farthest from the current page goes
  // (of two equally far, the first in key order).
  if (indexForControllers_.size() >= 4) {
    // Example: with pages 0, 1 and 2 cached and page 3 current, the distances are 3, 2, 1 and 0,
    // so page 0 goes. Each call adds at most one child, so one removal brings the cache back to
    // three.
    std::uint64_t farthestDistance = 0;
    std::uint64_t farthest = currentPage_;
    for (const auto& entry : indexForControllers_) {
      const std::uint64_t d = distance(entry.first, currentPage_);
      if (d > farthestDistance) {
        farthestDistance = d;
        farthest = entry.first;
      }
    }
    if (farthest != currentPage_) removeChild(farthest);
  }
}

void RUVKLazyloadPageViewController::removeChild(std::uint64_t page) {
  auto found = indexForControllers_.find(page);
  if (found == indexForControllers_.end()) return;
  auto child = found->second;
  child->willMoveToParentViewController(nullptr);
  // viewIfLoaded avoids loading a child's view only to remove it.
  if (auto v = child->viewIfLoaded()) v->removeFromSuperview();
  // Leaving the parent tells the child that it moved to no parent.
  child->removeFromParentViewController();
  indexForControllers_.erase(page);
}

void RUVKLazyloadPageViewController::setCurrentPage(std::uint64_t page) {
  if (page >= totalPages_ || page == currentPage_) return;
  auto keep = selfPtr();
  // loadPage runs first, so the child exists and has had its appear call before the offset moves
  // to page times width.
  loadPage(page);
  auto scroll = scrollView();
  scroll->setContentOffset_animated(CGPointMake(static_cast<double>(page) * scroll->bounds().size.width, 0), false);
}

void RUVKLazyloadPageViewController::reloadControllers() {
  auto source = dataSource();
  if (!source) return;
  auto keep = selfPtr();

  // The page count first, so that a data source is never asked for a page it
  // does not have.
  const std::uint64_t count = source->numberOfPagesInController(keep);
  auto current = visibleController();
  std::shared_ptr<UIViewController> fresh;
  // The current page is asked for again to learn whether the cached child can stay. The same
  // object keeps it; a different object or nil means a restart at page 0.
  if (currentPage_ < count) fresh = source->pageController_viewControllerAtIndex(keep, currentPage_);
  const bool keepCurrent = current && current == fresh;

  // Keys are copied first because removeChild erases from the map being walked.
  std::vector<std::uint64_t> pages;
  for (const auto& entry : indexForControllers_) pages.push_back(entry.first);
  for (std::uint64_t page : pages) {
    auto child = indexForControllers_[page];
    if (keepCurrent && child == current) {
      NSLog("ffffff" + std::to_string(page));
      continue;
    }
    // The child on screen leaves it: it gets its disappear calls first.
    if (child == current) sendDisappear(child);
    removeChild(page);
  }
  // Without a kept child, the offset and the following load start over at page 0.
  if (!keepCurrent) currentPage_ = 0;

  totalPages_ = count;
  // With zero pages every child is already gone, and the content size and offset are left as they
  // were.
  if (totalPages_ == 0) return;
  const double width = view()->bounds().size.width;
  auto scroll = scrollView();
  // Content width is the container's width times the page count; for example, 5 pages at 320
  // points give 1600.
  scroll->setContentSize(CGSizeMake(width * static_cast<double>(totalPages_), 0));
  scroll->setContentOffset_animated(CGPointMake(static_cast<double>(currentPage_) * width, 0), false);
  // A kept child is cached and current, so loadPage returns at once and sends no new appear call.
  // Otherwise page 0 is fetched from the data source.
  loadPage(currentPage_);
}

void RUVKLazyloadPageViewController::scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scroll) {
  const float width = static_cast<float>(scroll->bounds().size.width);
  if (width <= 0 || totalPages_ == 0) return;
  // Dividing the offset by the width and rounding picks the nearest page: offset 700 at width 320
  // gives 2.1875, which is page 2.
  const float position = std::round(static_cast<float>(scroll->contentOffset().x) / width);
  // A negative position is clamped to 0 before the unsigned cast, and the next line clamps the top
  // to the last page.
  std::uint64_t page = position > 0 ? static_cast<std::uint64_t>(position) : 0;
  if (page > totalPages_ - 1) page = totalPages_ - 1;
  auto keep = selfPtr();
  loadPage(page);
  // The delegate hears of the page even when loadPage found it already current.
  if (auto d = delegate()) d->pageController_scrollToPageAtIndex(keep, page);
}
