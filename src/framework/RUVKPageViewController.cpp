/*
 * Implements a paging container that owns all its children at once, each placed at its index times
 * the scroll view's width. setViewControllers detaches the old children and adds the new ones,
 * sending appear only to the first. setCurrentPage_animated moves the offset and sends the
 * disappear and appear calls. A swipe ending in scrollViewDidEndDecelerating only records the page
 * and tells the delegate. The scroll view is created on first use with its paging setup already
 * applied.
 */
#include "framework/RUVKPageViewController.h"

#include <cmath>

#include "framework/AppearanceCalls.h"
#include "graphics/UIColor.h"
#include "uikit/UIView.h"

RUVKPageViewController::~RUVKPageViewController() {
  if (scrollView_) scrollView_->setDelegate(std::weak_ptr<UIScrollViewDelegate>());
}

std::shared_ptr<RUVKPageViewController> RUVKPageViewController::selfPtr() {
  return std::static_pointer_cast<RUVKPageViewController>(UIViewController::shared_from_this());
}

std::shared_ptr<UIScrollView> RUVKPageViewController::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<UIScrollView>();
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBackgroundColor(UIColor::clearColor());
  }
  return scrollView_;
}

void RUVKPageViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(UIColor::clearColor());
  auto scroll = scrollView();
  scroll->setFrame(root->bounds());
  scroll->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(selfPtr()));
  scroll->setScrollsToTop(false);
  scroll->setBounces(false);
  root->addSubview(scroll);
}

// Both accessors create the scroll view if needed, so the switch can be set before viewDidLoad,
// which leaves it unchanged.
bool RUVKPageViewController::scrollEnabled() { return scrollView()->isScrollEnabled(); }

void RUVKPageViewController::setScrollEnabled(bool enabled) { scrollView()->setScrollEnabled(enabled); }

std::shared_ptr<UIViewController> RUVKPageViewController::currentController() const {
  return currentPage_ < viewControllers_.size() ? viewControllers_[currentPage_] : nullptr;
}

void RUVKPageViewController::setViewControllers(const std::vector<std::shared_ptr<NSObject>>& controllers) {
  auto keep = selfPtr();
  const auto old = viewControllers_;
  viewControllers_.clear();
  for (const auto& child : old) {
    child->willMoveToParentViewController(nullptr);
    if (auto v = child->viewIfLoaded()) v->removeFromSuperview();
    child->removeFromParentViewController();
    // Every old child gets a disappear call after it is detached, not only the one on screen.
    sendDisappear(child);
  }

  auto scroll = scrollView();
  // Frames come from the scroll view's size at this moment, so pages placed before it is sized
  // take that size.
  const CGSize size = scroll->bounds().size;
  std::vector<std::shared_ptr<UIViewController>> kept;
  for (const auto& object : controllers) {
    auto child = std::dynamic_pointer_cast<UIViewController>(object);
    if (!child) continue;
    // n counts only accepted children, so skipped objects leave no gap: for a list of controller,
    // other object, controller, the second controller lands at x = width.
    const double n = static_cast<double>(kept.size());
    addChildViewController(child);
    child->view()->setFrame(CGRectMake(n * size.width, 0, size.width, size.height));
    scroll->addSubview(child->view());
    child->didMoveToParentViewController(keep);
    // Only the first child, which becomes current, gets an appear call.
    if (kept.empty()) sendAppear(child);
    kept.push_back(child);
  }
  viewControllers_ = std::move(kept);
  // Three pages at 320 points give a 960-point content width.
  scroll->setContentSize(CGSizeMake(static_cast<double>(viewControllers_.size()) * size.width, 0));
  currentPage_ = 0;
}

void RUVKPageViewController::setCurrentPage_animated(std::uint64_t page, bool animated) {
  if (page == currentPage_ || page >= viewControllers_.size()) return;
  auto keep = selfPtr();
  // The leaving child is read before currentPage_ changes, and the appear call comes after the
  // offset moves.
  if (auto leaving = currentController()) sendDisappear(leaving);
  currentPage_ = page;
  auto scroll = scrollView();
  scroll->setContentOffset_animated(CGPointMake(static_cast<double>(page) * scroll->bounds().size.width, 0), animated);
  if (auto shown = currentController()) sendAppear(shown);
}

void RUVKPageViewController::scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scroll) {
  const float width = static_cast<float>(scroll->bounds().size.width);
  if (width <= 0 || viewControllers_.empty()) return;
  // Rounding picks the nearest page: offset 700 at width 320 gives 2.1875, which is page 2. A
  // negative position then clamps to 0 before the unsigned cast.
  const float position = std::round(static_cast<float>(scroll->contentOffset().x) / width);
  std::uint64_t page = position > 0 ? static_cast<std::uint64_t>(position) : 0;
  if (page > viewControllers_.size() - 1) page = viewControllers_.size() - 1;
  // A swipe only records the page; unlike setCurrentPage_animated, it sends no appearance calls.
  currentPage_ = page;
  auto keep = selfPtr();
  if (auto d = delegate()) d->pageController_scrollAtPage(keep, page);
}
