/*
 * Moves a scroll view's offset (its bounds origin) from code, from drags and from zooms, and sends
 * each change to the delegate and then to observers. A drag runs beginDragging, any number of
 * dragBy calls and endDragging, then finishDecelerating from a run-loop timer. From the first
 * begin until that finish, the view holds the main run loop in its tracking mode through a count
 * shared by all scroll views. Offsets go through setBounds, whose origin change calls
 * boundsOriginDidChange and reports the scroll. Subscription tokens hold only weak references to
 * the observer lists.
 */
#include "uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "uikit/UIKitInternal.h"

namespace {
// Scroll views holding the run loop in its tracking mode; a reset for tests
// starts a new generation, so holds taken before it are not released after.
struct TrackingHolds {
  // The number of scroll views now holding tracking mode. The first hold switches the run loop to
  // tracking, and the last release switches it back to default.
  int count = 0;
  unsigned long generation = 0;
};
TrackingHolds& trackingHolds() {
  static TrackingHolds holds;
  return holds;
}
unsigned long holdTracking() {
  auto& h = trackingHolds();
  if (h.count++ == 0) RunLoop::main().setMode(RunLoopMode::Tracking);
  return h.generation;
}
void releaseTracking(unsigned long generation) {
  auto& h = trackingHolds();
  // A hold taken before a test reset is ignored, so a stale release can't decrement the new count.
  if (generation != h.generation) return;
  // The count > 0 check keeps the count from going negative.
  if (h.count > 0 && --h.count == 0) RunLoop::main().setMode(RunLoopMode::Default);
}
}  // namespace

struct UIScrollView::Observers {
  std::map<unsigned long, std::function<void(CGSize)>> size;
  std::map<unsigned long, std::function<void(UIScrollView&, UIScrollEvent)>> events;
  // Ids for both maps come from this one counter, starting at 1, so an id is never reused.
  unsigned long next = 1;
};

UIScrollView::UIScrollView() : UIScrollView(CGRectZero) {}

UIScrollView::UIScrollView(const CGRect& frame) : UIView(frame), observers_(std::make_shared<Observers>()) {
  setClipsToBounds(true);
}

UIScrollView::~UIScrollView() {
  // Cancels a pending deceleration end and gives back this view's hold, so the run loop can leave
  // tracking mode.
  if (decelerationTimer_) decelerationTimer_->invalidate();
  if (holdsTrackingMode_) releaseTracking(trackingGeneration_);
}

std::shared_ptr<UIScrollView> UIScrollView::selfPtr() { return uikit_internal::sharedOrAlias(this); }

void UIScrollView::setContentSize(const CGSize& size) {
  // An equal size sends no notifications.
  if (size == contentSize_) return;
  contentSize_ = size;
  setNeedsLayout();
  // Keeps the view alive while observers run, even if one of them drops the last owner.
  auto keep = weak_from_this().lock();
  auto obs = observers_;
  // The loop runs over a copy so observers can add or remove observers during it. The count check
  // skips any that were removed meanwhile.
  auto copy = obs->size;
  for (auto& [id, fn] : copy) {
    if (obs->size.count(id)) fn(size);
  }
  notify(UIScrollEvent::ContentSizeChanged);
}

void UIScrollView::setContentOffset(const CGPoint& offset) {
  CGRect b = bounds();
  // An unchanged origin skips setBounds, so no did-scroll is sent.
  if (b.origin == offset) return;
  b.origin = offset;
  setBounds(b);
}

void UIScrollView::setContentOffset_animated(const CGPoint& offset, bool animated) {
  setContentOffset(offset);
  if (!animated) return;
  // The timer holds only a weak reference. The raw pointer is used only after the lock shows the
  // view is still alive. The delegate is looked up when the timer fires.
  std::weak_ptr<NSObject> weak = weak_from_this();
  UIScrollView* raw = this;
  RunLoop::main().dispatchAfter(UIScrollViewScrollAnimationDuration, [weak, raw] {
    auto keep = weak.lock();
    if (!keep) return;
    if (auto d = raw->delegate()) d->scrollViewDidEndScrollingAnimation(raw->selfPtr());
  });
}

void UIScrollView::setContentInset(const UIEdgeInsets& inset) {
  if (inset == contentInset_) return;
  contentInset_ = inset;
  notify(UIScrollEvent::ContentInsetChanged);
}

// For example, a top inset of 64 gives a minimum y of -64.
CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Content height 1000 with bounds height 568 and no bottom inset gives a maximum y of 432. Content
// shorter than the bounds collapses the maximum onto the minimum, leaving no scroll range.
CGPoint UIScrollView::maximumContentOffset() const {
  const CGPoint min = minimumContentOffset();
  const CGSize b = bounds().size;
  return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
          std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

CGPoint UIScrollView::clampedOffset(CGPoint offset) const {
  const CGPoint min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void UIScrollView::scrollRectToVisible_animated(const CGRect& rect, bool animated) {
  CGPoint offset = contentOffset();
  const CGSize b = bounds().size;
  // When the rectangle starts before the visible area, its leading edge wins over its trailing
  // edge.
  if (rect.origin.x < offset.x)
    offset.x = rect.origin.x;
  else if (rect.origin.x + rect.size.width > offset.x + b.width)
    offset.x = rect.origin.x + rect.size.width - b.width;
  // For example, with offset y 0, bounds height 568 and a rectangle at y 600 with height 100, the
  // bottom edge 700 exceeds 568, so the offset becomes 132.
  if (rect.origin.y < offset.y)
    offset.y = rect.origin.y;
  else if (rect.origin.y + rect.size.height > offset.y + b.height)
    offset.y = rect.origin.y + rect.size.height - b.height;
  // The target is clamped, so it never goes past the content.
  setContentOffset_animated(clampedOffset(offset), animated);
}

void UIScrollView::boundsOriginDidChange(const CGPoint&) {
  setNeedsLayout();
  auto keep = weak_from_this().lock();
  // The delegate hears the scroll before observers do.
  if (auto d = delegate()) d->scrollViewDidScroll(selfPtr());
  notify(UIScrollEvent::DidScroll);
}

void UIScrollView::notify(UIScrollEvent event) {
  auto obs = observers_;
  if (obs->events.empty()) return;
  auto copy = obs->events;
  for (auto& [id, fn] : copy) {
    if (obs->events.count(id)) fn(*this, event);
  }
}

Subscription UIScrollView::addContentSizeObserver(std::function<void(CGSize)> observer) {
  auto obs = observers_;
  const unsigned long id = obs->next++;
  obs->size[id] = std::move(observer);
  std::weak_ptr<Observers> weak = obs;
  return Subscription([weak, id] {
    if (auto o = weak.lock()) o->size.erase(id);
  });
}

Subscription UIScrollView::addScrollObserver(std::function<void(UIScrollView&, UIScrollEvent)> observer) {
  auto obs = observers_;
  const unsigned long id = obs->next++;
  obs->events[id] = std::move(observer);
  std::weak_ptr<Observers> weak = obs;
  return Subscription([weak, id] {
    if (auto o = weak.lock()) o->events.erase(id);
  });
}

// ---------------------------------------------------------------- dragging

bool UIScrollView::beginDragging() {
  // The drag is refused while scrolling is off or a drag is already under way.
  if (!scrollEnabled_ || dragging_) return false;
  auto keep = weak_from_this().lock();
  // A drag that starts during a deceleration ends it first, which sends did-end-decelerating and
  // releases the old hold, before taking a new hold.
  if (decelerating_) finishDecelerating();
  dragging_ = true;
  dragStartOffset_ = contentOffset();
  dragDelta_ = CGPointZero;
  if (!holdsTrackingMode_) {
    holdsTrackingMode_ = true;
    trackingGeneration_ = holdTracking();
  }
  if (auto d = delegate()) d->scrollViewWillBeginDragging(selfPtr());
  notify(UIScrollEvent::WillBeginDragging);
  return true;
}

void UIScrollView::dragBy(const CGPoint& delta) {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  // The offset is recomputed from the start offset and the total delta, so the halving past an
  // edge applies to the whole overshoot and doesn't compound from move to move.
  dragDelta_.x += delta.x;
  dragDelta_.y += delta.y;
  CGPoint offset{dragStartOffset_.x - dragDelta_.x, dragStartOffset_.y - dragDelta_.y};
  // The content scrolls along an axis where it and its insets are larger than
  // the bounds (a keyboard's inset lets a short form scroll).
  const CGPoint low = minimumContentOffset(), high = maximumContentOffset();
  // An axis moves when it has a scroll range, or when its always-bounce flag is set.
  const bool scrollsH = high.x > low.x || alwaysBounceHorizontal_;
  const bool scrollsV = high.y > low.y || alwaysBounceVertical_;
  if (!scrollsH) offset.x = dragStartOffset_.x;
  if (!scrollsV) offset.y = dragStartOffset_.y;
  if (!bounces_) {
    offset = clampedOffset(offset);
  } else {
    // Past the edges the content follows the finger at half speed.
    const CGPoint min = minimumContentOffset(), max = maximumContentOffset();
    auto rubber = [](double v, double lo, double hi) {
      // For example, with lo 0 and a raw value of -40, the offset becomes -20.
      if (v < lo) return lo - (lo - v) / 2;
      if (v > hi) return hi + (v - hi) / 2;
      return v;
    };
    offset = {rubber(offset.x, min.x, max.x), rubber(offset.y, min.y, max.y)};
  }
  setContentOffset(offset);
}

CGPoint UIScrollView::settleTarget() const {
  // Without paging, the target is the current offset clamped, so a rubber-banded drag snaps back
  // inside the content.
  CGPoint target = clampedOffset(contentOffset());
  if (!paging_) return target;
  const CGSize b = bounds().size;
  auto settle = [](double start, double current, double drag, double page, double maxOffset) {
    if (page <= 0) return current;
    // A negative drag means the finger moved left or up, which advances a page. With page 320 and
    // start 0, a drag of -40 (past -32) settles on 320. A drag of -20 falls back to rounding the
    // current offset, 20, which gives 0.
    double p = std::round(start / page);
    if (drag < -page * 0.1)
      p += 1;
    else if (drag > page * 0.1)
      p -= 1;
    else
      p = std::round(current / page);
    // The last page index is ceil(max / page), with a small epsilon that absorbs rounding. With
    // max 700 and page 320 it is 3, giving 960, which the final clamp brings back to 700.
    const double last = std::max(0.0, std::ceil(maxOffset / page - 1e-9));
    return std::clamp(p, 0.0, last) * page;
  };
  const CGPoint max = maximumContentOffset();
  // Only axes where the content (insets not counted) is larger than the bounds are paged.
  if (contentSize_.width > b.width)
    target.x = settle(dragStartOffset_.x, contentOffset().x, dragDelta_.x, b.width, max.x);
  if (contentSize_.height > b.height) {
    target.y = settle(dragStartOffset_.y, contentOffset().y, dragDelta_.y, b.height, max.y);
  }
  return clampedOffset(target);
}

void UIScrollView::endDragging() {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  auto self = selfPtr();
  CGPoint target = settleTarget();
  // The delegate may rewrite the target. The velocity passed is always zero.
  if (auto d = delegate()) d->scrollViewWillEndDragging_withVelocity_targetContentOffset(self, CGPointZero, &target);
  dragging_ = false;
  // A deceleration phase always follows, so decelerate is always true.
  if (auto d = delegate()) d->scrollViewDidEndDragging_willDecelerate(self, true);
  notify(UIScrollEvent::DidEndDragging);
  decelerating_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(self);
  // The offset jumps to the target now. The timer only delays the end events.
  setContentOffset(target);
  std::weak_ptr<NSObject> weak = weak_from_this();
  UIScrollView* raw = this;
  // The timer is kept so that finishDecelerating or the destructor can cancel it.
  decelerationTimer_ = RunLoop::main().dispatchAfter(UIScrollViewDecelerationDuration, [weak, raw] {
    if (auto k = weak.lock()) raw->finishDecelerating();
  });
}

void UIScrollView::finishDecelerating() {
  // A pending timer is cancelled even when no deceleration is flagged.
  if (decelerationTimer_) {
    decelerationTimer_->invalidate();
    decelerationTimer_ = nullptr;
  }
  if (!decelerating_) return;
  auto keep = weak_from_this().lock();
  decelerating_ = false;
  if (holdsTrackingMode_) {
    holdsTrackingMode_ = false;
    // Once no other scroll view holds tracking mode, the run loop goes back to its default mode.
    releaseTracking(trackingGeneration_);
  }
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(selfPtr());
  notify(UIScrollEvent::DidEndDecelerating);
}

bool UIScrollView::swipe(const CGPoint& delta) {
  if (!beginDragging()) return false;
  // Two moves, as a finger reports them.
  dragBy({delta.x / 2, delta.y / 2});
  // The second move is delta minus the first half, so the two moves always add up to exactly
  // delta.
  dragBy({delta.x - delta.x / 2, delta.y - delta.y / 2});
  endDragging();
  return true;
}

// Zeroes the hold count and starts a new generation. The run loop's mode is left as it is.
void uikit_internal::resetScrollStateForTesting() {
  auto& h = trackingHolds();
  h.count = 0;
  ++h.generation;
}

// ---------------------------------------------------------------- zoom

void UIScrollView::applyZoom(double scale) {
  auto d = delegate();
  auto self = selfPtr();
  auto view = d ? d->viewForZoomingInScrollView(self) : nullptr;
  if (!view) return;
  // max(minZoom_, maxZoom_) keeps the clamp valid when the maximum is below the minimum. In that
  // case the scale becomes the minimum.
  scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
  const CGSize visible = bounds().size;
  // The content point in the middle of the visible area, in unscaled units.
  const double oldScale = zoomScale_ > 0 ? zoomScale_ : 1;
  // For example, at offset x 100, width 320 and scale 1, the middle is 260. At the new scale 2,
  // the offset becomes 520 − 160 = 360, before clamping.
  const CGPoint middle{(contentOffset().x + visible.width / 2) / oldScale,
                       (contentOffset().y + visible.height / 2) / oldScale};
  zoomScale_ = scale;
  view->setTransform(CGAffineTransformMakeScale(scale, scale));
  CGRect frame = view->frame();
  // The scaled view is moved to the content origin, and the content size becomes its scaled frame
  // size.
  frame.origin = CGPoint{0, 0};
  view->setFrame(frame);
  setContentSize(frame.size);
  setContentOffset(clampedOffset({middle.x * scale - visible.width / 2, middle.y * scale - visible.height / 2}));
  // The delegate is fetched again because the calls above may have run delegate code.
  if (auto again = delegate()) again->scrollViewDidZoom(self);
}

void UIScrollView::endZoom(double scale) {
  auto d = delegate();
  if (!d) return;
  auto self = selfPtr();
  d->scrollViewDidEndZooming_withView_atScale(self, d->viewForZoomingInScrollView(self), scale);
}

void UIScrollView::setZoomScale(double scale) { applyZoom(scale); }

void UIScrollView::setZoomScale_animated(double scale, bool animated) {
  applyZoom(scale);
  if (!animated) return;
  std::weak_ptr<NSObject> weak = weak_from_this();
  UIScrollView* raw = this;
  RunLoop::main().dispatchAfter(UIScrollViewScrollAnimationDuration, [weak, raw] {
    // Reports the scale at the moment the timer fires.
    if (auto self = weak.lock()) raw->endZoom(raw->zoomScale_);
  });
}

bool UIScrollView::pinch(double factor) {
  auto d = delegate();
  // The pinch is refused for non-positive factors or when there is no zooming view.
  if (!d || !d->viewForZoomingInScrollView(selfPtr()) || factor <= 0) return false;
  auto keep = weak_from_this().lock();
  applyZoom(zoomScale_ * factor);
  endZoom(zoomScale_);
  return true;
}
