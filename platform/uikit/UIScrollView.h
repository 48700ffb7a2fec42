#pragma once

#include <functional>
#include <map>
#include <memory>

#include "foundation/Subscription.h"
#include "uikit/UIView.h"

class UIScrollView;

// Hears a scroll view scroll. Every method is optional.
class UIScrollViewDelegate {
 public:
  virtual ~UIScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) {}
  virtual void scrollViewWillBeginDragging(const std::shared_ptr<UIScrollView>& scrollView) {}
  // The target offset may be changed through the pointer.
  virtual void scrollViewWillEndDragging_withVelocity_targetContentOffset(
      const std::shared_ptr<UIScrollView>& scrollView, CGPoint velocity, CGPoint* targetContentOffset) {}
  virtual void scrollViewDidEndDragging_willDecelerate(const std::shared_ptr<UIScrollView>& scrollView,
                                                       bool decelerate) {}
  virtual void scrollViewWillBeginDecelerating(const std::shared_ptr<UIScrollView>& scrollView) {}
  virtual void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) {}
  virtual void scrollViewDidEndScrollingAnimation(const std::shared_ptr<UIScrollView>& scrollView) {}
  virtual bool scrollViewShouldScrollToTop(const std::shared_ptr<UIScrollView>& scrollView) { return true; }
  virtual void scrollViewDidScrollToTop(const std::shared_ptr<UIScrollView>& scrollView) {}
  // The view that zooms (nullptr: the scroll view does not zoom).
  virtual std::shared_ptr<UIView> viewForZoomingInScrollView(const std::shared_ptr<UIScrollView>& scrollView) {
    return nullptr;
  }
  virtual void scrollViewDidZoom(const std::shared_ptr<UIScrollView>& scrollView) {}
  virtual void scrollViewDidEndZooming_withView_atScale(const std::shared_ptr<UIScrollView>& scrollView,
                                                        const std::shared_ptr<UIView>& view, double scale) {}
};

// What a scroll observer hears (observers are for helpers attached to a
// scroll view beside its delegate, such as pull-to-refresh).
enum class UIScrollEvent {
  DidScroll,
  WillBeginDragging,
  DidEndDragging,
  DidEndDecelerating,
  ContentSizeChanged,
  ContentInsetChanged,
};

// Seconds a scroll view decelerates after a drag, on the run loop's clock.
inline constexpr double UIScrollViewDecelerationDuration = 0.3;
// Seconds an animated scroll takes.
inline constexpr double UIScrollViewScrollAnimationDuration = 0.3;

// A view whose bounds origin is the scroll position (contentOffset) over a
// content of contentSize.
//
// A drag (beginDragging, dragBy, endDragging; or swipe for all three) is what
// a finger does: the run loop goes to its tracking mode (default-mode timers
// wait) until the deceleration that follows ends on the clock; paging scroll
// views settle on a page (one page in the drag's direction once the drag
// went past a tenth of a page). Offsets stay inside the content, except
// during a drag of a bouncing scroll view.
class UIScrollView : public UIView {
 public:
  UIScrollView();
  explicit UIScrollView(const CGRect& frame);
  ~UIScrollView() override;

  CGSize contentSize() const { return contentSize_; }
  virtual void setContentSize(const CGSize& size);
  CGPoint contentOffset() const { return bounds().origin; }
  virtual void setContentOffset(const CGPoint& offset);
  // Animated: the offset is set at once; did-end-scrolling-animation comes
  // after UIScrollViewScrollAnimationDuration on the clock.
  void setContentOffset_animated(const CGPoint& offset, bool animated);
  UIEdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const UIEdgeInsets& inset);
  // Scrolls as little as needed to show the rectangle (content coordinates).
  void scrollRectToVisible_animated(const CGRect& rect, bool animated);

  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool v) { paging_ = v; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool v) { scrollEnabled_ = v; }
  bool bounces() const { return bounces_; }
  void setBounces(bool v) { bounces_ = v; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool v) { alwaysBounceVertical_ = v; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  // Scroll indicators are not drawn here, so these store nothing.
  void setShowsHorizontalScrollIndicator(bool) {}
  void setShowsVerticalScrollIndicator(bool) {}
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool v) { scrollsToTop_ = v; }

  // --- Zoom ---
  // The zooming view (the delegate's viewForZoomingInScrollView) is scaled by
  // a transform; the content size follows its scaled frame and the content
  // is centred on the point that was in the middle before.
  double zoomScale() const { return zoomScale_; }
  // Clamped to the minimum and maximum; nothing happens without a zooming view.
  void setZoomScale(double scale);
  // Animated: the scale is set at once; did-end-zooming follows after
  // UIScrollViewScrollAnimationDuration on the clock.
  void setZoomScale_animated(double scale, bool animated);
  double minimumZoomScale() const { return minZoom_; }
  void setMinimumZoomScale(double v) { minZoom_ = v; }
  void setMaximumZoomScale(double v) { maxZoom_ = v; }
  // Two fingers pinch by the factor (a person): the scale moves to the
  // clamped product, then did-end-zooming.
  bool pinch(double factor);

  std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }

  // Listeners of contentSize changes (new value), ended by the token.
  [[nodiscard]] Subscription addContentSizeObserver(std::function<void(CGSize)> observer);
  // Listeners of everything the delegate hears, and content size and inset changes.
  [[nodiscard]] Subscription addScrollObserver(std::function<void(UIScrollView&, UIScrollEvent)> observer);

  // The smallest and largest content offsets (the inset counted).
  CGPoint minimumContentOffset() const;
  CGPoint maximumContentOffset() const;

  // --- A finger on the scroll view (tests and people) ---
  // Starts a drag: tracking mode, will-begin-dragging. Refused (false) when
  // scrolling is off.
  bool beginDragging();
  // The finger moves by delta: the content moves with it (offset − delta).
  void dragBy(const CGPoint& delta);
  // The finger lifts: will-end-dragging with the target offset, did-end-
  // dragging, will-begin-decelerating; the offset goes to the target at
  // once and did-end-decelerating follows after the deceleration time, when
  // the run loop leaves its tracking mode.
  void endDragging();
  // A whole drag by delta, then the release.
  bool swipe(const CGPoint& delta);
  // Ends a deceleration in progress now.
  void finishDecelerating();

 protected:
  void boundsOriginDidChange(const CGPoint& oldOrigin) override;
  // Runs for every notable scroll event (after the delegate).
  void notify(UIScrollEvent event);

 private:
  CGPoint clampedOffset(CGPoint offset) const;
  CGPoint settleTarget() const;
  std::shared_ptr<UIScrollView> selfPtr();

  void applyZoom(double scale);
  void endZoom(double scale);

  CGSize contentSize_{};
  double zoomScale_ = 1;
  double minZoom_ = 1;
  double maxZoom_ = 1;
  UIEdgeInsets contentInset_{};
  bool paging_ = false;
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool scrollsToTop_ = true;
  std::weak_ptr<UIScrollViewDelegate> delegate_;

  bool dragging_ = false;
  bool decelerating_ = false;
  bool holdsTrackingMode_ = false;
  unsigned long trackingGeneration_ = 0;
  CGPoint dragStartOffset_{};
  CGPoint dragDelta_{};
  std::shared_ptr<class NSTimer> decelerationTimer_;

  struct Observers;
  std::shared_ptr<Observers> observers_;
};
