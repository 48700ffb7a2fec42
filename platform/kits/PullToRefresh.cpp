/*
 * Implements the view revealed by pulling a scroll view down and the view shown under its content
 * for loading more, both driven by the state machine in PullToRefreshBaseView. Attaching adds the
 * view as a subview of the scroll view, stores it as an associated value under a key per kind, and
 * subscribes to scroll events through a weak pointer. Scroll events move the state between
 * stopped, triggered and loading. Each change first calls the subclass's stateDidChange, which
 * sets the spinner, insets and labels, and only then the action handler. The free functions in
 * PullToRefresh find a view by its key and reach its private members through PullToRefreshAccess.
 */
#include "kits/PullToRefresh.h"

#include <algorithm>

#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"

namespace {

constexpr const char* kPullKey = "PullToRefresh.pullToRefreshView";
constexpr const char* kInfiniteKey = "PullToRefresh.infiniteScrollingView";
// Indexed by state value (0 stopped, 1 triggered, 2 loading); titleForState falls back to these
// while no title is set for that state.
constexpr const char* kDefaultTitles[3] = {"下拉刷新...", "释放立即刷新...", "正在加载..."};

// Uses the pointer form of any_cast, so a missing key or a value of another type gives nullptr
// instead of throwing.
template <class View>
std::shared_ptr<View> attachedView(const UIScrollView& scrollView, const char* key) {
  const std::any* value = scrollView.associatedValue(key);
  if (!value) return nullptr;
  const auto* view = std::any_cast<std::shared_ptr<View>>(value);
  return view ? *view : nullptr;
}

}  // namespace

// Lets the attaching functions reach the views' private parts.
struct PullToRefreshAccess {
  static void attach(PullToRefreshView& view, const std::shared_ptr<UIScrollView>& scrollView) {
    view.attach(scrollView);
  }
  static void attach(InfiniteScrollingView& view, const std::shared_ptr<UIScrollView>& scrollView) {
    view.attach(scrollView);
  }
  static void setShown(PullToRefreshView& view, bool shown) { view.setShown(shown); }
  static void setShown(InfiniteScrollingView& view, bool shown) { view.setShown(shown); }
  // Reads shown_ directly, since the views offer no public getter for it.
  static bool shown(const PullToRefreshView& view) { return view.shown_; }
  static bool shown(const InfiniteScrollingView& view) { return view.shown_; }
};

// ================================================================ PullToRefreshBaseView

void PullToRefreshBaseView::observe(const std::shared_ptr<UIScrollView>& scrollView) {
  scrollView_ = scrollView;
  // The closure holds the view only weakly, so the scroll view's observer list does not keep it
  // alive; events that come after the view is gone are dropped.
  std::weak_ptr<PullToRefreshBaseView> weak = weakSelf<PullToRefreshBaseView>();
  observation_ = scrollView->addScrollObserver([weak](UIScrollView& view, UIScrollEvent event) {
    if (auto self = weak.lock()) self->scrollEvent(view, static_cast<int>(event));
  });
}

// Content size changes are passed on even while hidden or loading, so the infinite view can follow
// new content at any time. Every other event is ignored while hidden or loading. On scroll,
// dragging past the threshold moves stopped to triggered, and any other scroll moves triggered
// back to stopped.
void PullToRefreshBaseView::scrollEvent(UIScrollView& scrollView, int eventCode) {
  const auto event = static_cast<UIScrollEvent>(eventCode);
  if (event == UIScrollEvent::ContentSizeChanged) {
    contentSizeDidChange();
    return;
  }
  if (!shown_ || state_ == PullToRefreshStateLoading) return;
  if (event == UIScrollEvent::DidEndDragging) {
    if (state_ == PullToRefreshStateTriggered) setState(PullToRefreshStateLoading);
    return;
  }
  if (event != UIScrollEvent::DidScroll) return;
  if (scrollView.isDragging() && pastThreshold(scrollView)) {
    if (state_ == PullToRefreshStateStopped) setState(PullToRefreshStateTriggered);
  } else if (state_ == PullToRefreshStateTriggered) {
    setState(PullToRefreshStateStopped);
  }
}

void PullToRefreshBaseView::setState(PullToRefreshState state) {
  if (state == state_) return;
  const PullToRefreshState previous = state_;
  state_ = state;
  // Holds a strong reference so that stateDidChange or the action can drop the view's last other
  // owner without destroying it mid-call.
  auto keep = self<PullToRefreshBaseView>();
  stateDidChange();
  // The action runs only on the step from triggered to loading, which is why startAnimating from
  // stopped shows loading without running it.
  if (state == PullToRefreshStateLoading && previous == PullToRefreshStateTriggered && actionHandler_) {
    // Runs a copy, so a handler that calls setActionHandler does not destroy the function while it
    // runs.
    auto action = actionHandler_;
    action();
  }
}

void PullToRefreshBaseView::startAnimating() { setState(PullToRefreshStateLoading); }

void PullToRefreshBaseView::stopAnimating() { setState(PullToRefreshStateStopped); }

void PullToRefreshBaseView::triggerRefresh() {
  if (!shown_ || state_ == PullToRefreshStateLoading) return;
  // Set directly rather than through setState, so no stateDidChange runs for the triggered step
  // and the next call sees triggered to loading and runs the action.
  state_ = PullToRefreshStateTriggered;
  setState(PullToRefreshStateLoading);
}

// ================================================================ PullToRefreshView

PullToRefreshView::PullToRefreshView() : PullToRefreshBaseView(CGRectMake(0, -kHeight, 320, kHeight)) {
  // The pull view counts as shown from construction; the infinite view starts hidden and is shown
  // by its attach.
  shown_ = true;
  setBackgroundColor(UIColor::clearColor());
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  titleLabel_ = std::make_shared<UILabel>(CGRectMake(0, 0, 320, 20));
  titleLabel_->setFont(UIFont::boldSystemFontOfSize(14));
  titleLabel_->setTextColor(UIColor::darkGrayColor());
  titleLabel_->setBackgroundColor(UIColor::clearColor());
  titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  addSubview(titleLabel_);
  subtitleLabel_ = std::make_shared<UILabel>(CGRectMake(0, 0, 320, 16));
  subtitleLabel_->setFont(UIFont::systemFontOfSize(12));
  subtitleLabel_->setTextColor(UIColor::darkGrayColor());
  subtitleLabel_->setBackgroundColor(UIColor::clearColor());
  subtitleLabel_->setTextAlignment(NSTextAlignmentCenter);
  addSubview(subtitleLabel_);
  activity_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
  activity_->setHidesWhenStopped(true);
  addSubview(activity_);
  // Fills the title label for the starting state; the label frames set above are placeholders that
  // layoutSubviews replaces.
  updateLabels();
}

PullToRefreshView::~PullToRefreshView() = default;

void PullToRefreshView::setTitle_forState(std::optional<std::string> title, PullToRefreshState state) {
  // State All fills all three slots; any other value outside 0 to 2 changes nothing, though the
  // labels are still refreshed. A nullopt title brings back that state's default.
  if (state == PullToRefreshStateAll) {
    titles_.fill(title);
  } else if (state >= 0 && state < 3) {
    titles_[state] = std::move(title);
  }
  updateLabels();
}

std::string PullToRefreshView::titleForState(PullToRefreshState state) const {
  // Any value outside 0 to 2, State All among them, reads the stopped slot.
  if (state < 0 || state >= 3) state = PullToRefreshStateStopped;
  return titles_[state].value_or(kDefaultTitles[state]);
}

void PullToRefreshView::setSubtitle_forState(std::optional<std::string> subtitle, PullToRefreshState state) {
  if (state == PullToRefreshStateAll) {
    // Subtitles are stored as plain strings: nullopt becomes "", which is also the default and
    // hides the subtitle label.
    subtitles_.fill(subtitle.value_or(""));
  } else if (state >= 0 && state < 3) {
    subtitles_[state] = subtitle.value_or("");
  }
  updateLabels();
}

std::string PullToRefreshView::subtitleForState(PullToRefreshState state) const {
  if (state < 0 || state >= 3) state = PullToRefreshStateStopped;
  return subtitles_[state];
}

void PullToRefreshView::updateLabels() {
  // Shows the texts of the current state only; a setter for another state shows once that state is
  // reached.
  titleLabel_->setText(titleForState(state_));
  const std::string subtitle = subtitleForState(state_);
  subtitleLabel_->setText(subtitle);
  subtitleLabel_->setHidden(subtitle.empty());
  setNeedsLayout();
}

void PullToRefreshView::layoutSubviews() {
  UIView::layoutSubviews();
  const CGSize size = bounds().size;
  const bool twoLines = !subtitleLabel_->isHidden();
  // With a subtitle, the title and subtitle form a 38-point block (20, a gap of 2, 16) centred
  // vertically. At a height of 60 the title sits at 11 and the subtitle at 33; alone, the title
  // sits at 20.
  const double titleTop = twoLines ? size.height / 2 - 19 : size.height / 2 - 10;
  titleLabel_->setFrame(CGRectMake(0, titleTop, size.width, 20));
  subtitleLabel_->setFrame(CGRectMake(0, titleTop + 22, size.width, 16));
  const CGSize wheel = activity_->bounds().size;
  // Centres the wheel 100 points left of the middle and clamps x at 0. For a width of 320 and a
  // wheel 20 wide, x = 160 - 100 - 10 = 50.
  activity_->setFrame(CGRectMake(std::max(0.0, size.width / 2 - 100 - wheel.width / 2),
                                 (size.height - wheel.height) / 2, wheel.width, wheel.height));
}

void PullToRefreshView::attach(const std::shared_ptr<UIScrollView>& scrollView) {
  scrollView_ = scrollView;
  // Sits just above the content at y -60 and spans the scroll view's width. The frame is set
  // before adding so the first layout has the right size.
  setFrame(CGRectMake(0, -kHeight, scrollView->bounds().size.width, kHeight));
  scrollView->addSubview(self<UIView>());
  observe(scrollView);
}

bool PullToRefreshView::pastThreshold(const UIScrollView& scrollView) const {
  // Uses the current top inset. With a top inset of 64 the view triggers once the offset goes
  // below -124.
  return scrollView.contentOffset().y < -(scrollView.contentInset().top + kHeight);
}

void PullToRefreshView::stateDidChange() {
  const PullToRefreshState state = state_;
  auto scrollView = scrollView_.lock();
  if (state == PullToRefreshStateLoading) {
    activity_->startAnimating();
    // insetTaken_ keeps the 60 points from being added twice, and lets leaving loading take back
    // exactly what was added.
    if (scrollView && !insetTaken_) {
      UIEdgeInsets inset = scrollView->contentInset();
      inset.top += kHeight;
      scrollView->setContentInset(inset);
      insetTaken_ = true;
    }
  } else {
    activity_->stopAnimating();
    if (scrollView && insetTaken_) {
      UIEdgeInsets inset = scrollView->contentInset();
      inset.top -= kHeight;
      scrollView->setContentInset(inset);
      insetTaken_ = false;
      // Back to the top edge when the view was still in sight.
      if (!scrollView->isDragging() && scrollView->contentOffset().y < -inset.top) {
        scrollView->setContentOffset(CGPointMake(scrollView->contentOffset().x, -inset.top));
      }
    }
  }
  updateLabels();
  if (state == PullToRefreshStateLoading && scrollView) {
    // Keep the view in sight once the release has settled the content.
    std::weak_ptr<PullToRefreshView> weak = weakSelf<PullToRefreshView>();
    // Runs on a later run-loop pass, after the release has settled. It does nothing if loading has
    // ended or a drag is under way. With an original top inset of 0, top is -60, so any offset at
    // or above 0 moves to -60 to reveal the view.
    RunLoop::main().post([weak] {
      auto self = weak.lock();
      if (!self || self->state_ != PullToRefreshStateLoading) return;
      auto view = self->scrollView_.lock();
      if (!view || view->isDragging()) return;
      const double top = -view->contentInset().top;
      if (view->contentOffset().y <= top + kHeight) view->setContentOffset(CGPointMake(view->contentOffset().x, top));
    });
  }
}

void PullToRefreshView::setShown(bool shown) {
  if (shown == shown_) return;
  // Stops loading before hiding, so a taken top inset is handed back to the scroll view.
  if (!shown) stopAnimating();
  shown_ = shown;
  setHidden(!shown);
}

std::string PullToRefreshView::description() const {
  // Gives the state as its number, followed by the current title.
  return "<PullToRefreshView state: " + std::to_string(state_) + " title: " + titleForState(state_) + ">";
}

// ================================================================ InfiniteScrollingView

InfiniteScrollingView::InfiniteScrollingView() : PullToRefreshBaseView(CGRectMake(0, 0, 320, kHeight)) {
  setBackgroundColor(UIColor::clearColor());
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  activity_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
  activity_->setHidesWhenStopped(true);
  addSubview(activity_);
  // Hidden and not shown until attach calls setShown(true), which also adds the bottom inset.
  setHidden(true);
}

InfiniteScrollingView::~InfiniteScrollingView() = default;

void InfiniteScrollingView::layoutSubviews() {
  UIView::layoutSubviews();
  const CGSize size = bounds().size;
  const CGSize wheel = activity_->bounds().size;
  activity_->setFrame(
      CGRectMake((size.width - wheel.width) / 2, (size.height - wheel.height) / 2, wheel.width, wheel.height));
}

void InfiniteScrollingView::attach(const std::shared_ptr<UIScrollView>& scrollView) {
  scrollView_ = scrollView;
  scrollView->addSubview(self<UIView>());
  // placeBelowContent and setShown need scrollView_, so it is assigned first. shown_ is still
  // false here, so setShown(true) is not a no-op.
  placeBelowContent();
  observe(scrollView);
  setShown(true);
}

void InfiniteScrollingView::placeBelowContent() {
  auto scrollView = scrollView_.lock();
  if (!scrollView) return;
  // Placed at y equal to the content height, just past the content; each content size change
  // places it again.
  setFrame(CGRectMake(0, scrollView->contentSize().height, scrollView->bounds().size.width, kHeight));
}

bool InfiniteScrollingView::pastThreshold(const UIScrollView& scrollView) const {
  // Past the end of the content (never by pulling down from the top).
  const double threshold =
      std::max(scrollView.contentSize().height - scrollView.bounds().size.height, scrollView.minimumContentOffset().y);
  return scrollView.contentOffset().y > threshold;
}

void InfiniteScrollingView::stateDidChange() {
  // Only the spinner changes; the bottom inset belongs to setShown and stays while loading.
  if (state_ == PullToRefreshStateLoading) {
    activity_->startAnimating();
  } else {
    activity_->stopAnimating();
  }
}

void InfiniteScrollingView::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  setHidden(!shown);
  if (!shown) stopAnimating();
  auto scrollView = scrollView_.lock();
  if (!scrollView) return;
  // With no scroll view, only visibility and state change. insetTaken_ records what was added, so
  // hiding removes exactly that: bottom 0 becomes 60 when shown and 0 again when hidden.
  UIEdgeInsets inset = scrollView->contentInset();
  if (shown) {
    inset.bottom += kHeight;
    insetTaken_ = kHeight;
  } else {
    inset.bottom -= insetTaken_;
    insetTaken_ = 0;
  }
  scrollView->setContentInset(inset);
}

std::string InfiniteScrollingView::description() const {
  return "<InfiniteScrollingView state: " + std::to_string(state_) + (shown_ ? "" : " hidden") + ">";
}

// ================================================================ attaching

namespace PullToRefresh {

std::shared_ptr<PullToRefreshView> addPullToRefreshWithActionHandler(const std::shared_ptr<UIScrollView>& scrollView,
                                                                     std::function<void()> actionHandler) {
  // A null scroll view gives nullptr. A later call reuses the stored view and only swaps its
  // handler, so a scroll view has at most one pull view.
  if (!scrollView) return nullptr;
  if (auto existing = pullToRefreshView(*scrollView)) {
    existing->setActionHandler(std::move(actionHandler));
    return existing;
  }
  auto view = std::make_shared<PullToRefreshView>();
  view->setActionHandler(std::move(actionHandler));
  PullToRefreshAccess::attach(*view, scrollView);
  // The scroll view's associated value keeps the view alive for lookups by the functions below.
  scrollView->setAssociatedValue(kPullKey, view);
  return view;
}

std::shared_ptr<PullToRefreshView> pullToRefreshView(const UIScrollView& scrollView) {
  return attachedView<PullToRefreshView>(scrollView, kPullKey);
}

void setShowsPullToRefresh(UIScrollView& scrollView, bool shows) {
  // Does nothing when no view is attached; the same holds for the other lookups here.
  if (auto view = pullToRefreshView(scrollView)) PullToRefreshAccess::setShown(*view, shows);
}

bool showsPullToRefresh(const UIScrollView& scrollView) {
  auto view = pullToRefreshView(scrollView);
  // False when no view is attached.
  return view && PullToRefreshAccess::shown(*view);
}

void triggerPullToRefresh(UIScrollView& scrollView) {
  if (auto view = pullToRefreshView(scrollView)) view->triggerRefresh();
}

std::shared_ptr<InfiniteScrollingView> addInfiniteScrollingWithActionHandler(
    const std::shared_ptr<UIScrollView>& scrollView, std::function<void()> actionHandler) {
  if (!scrollView) return nullptr;
  if (auto existing = infiniteScrollingView(*scrollView)) {
    existing->setActionHandler(std::move(actionHandler));
    return existing;
  }
  auto view = std::make_shared<InfiniteScrollingView>();
  view->setActionHandler(std::move(actionHandler));
  PullToRefreshAccess::attach(*view, scrollView);
  // Stored after attach, so the view is already shown with its bottom inset when a lookup finds
  // it.
  scrollView->setAssociatedValue(kInfiniteKey, view);
  return view;
}

std::shared_ptr<InfiniteScrollingView> infiniteScrollingView(const UIScrollView& scrollView) {
  return attachedView<InfiniteScrollingView>(scrollView, kInfiniteKey);
}

void setShowsInfiniteScrolling(UIScrollView& scrollView, bool shows) {
  if (auto view = infiniteScrollingView(scrollView)) PullToRefreshAccess::setShown(*view, shows);
}

bool showsInfiniteScrolling(const UIScrollView& scrollView) {
  auto view = infiniteScrollingView(scrollView);
  return view && PullToRefreshAccess::shown(*view);
}

void triggerInfiniteScrolling(UIScrollView& scrollView) {
  if (auto view = infiniteScrollingView(scrollView)) view->triggerRefresh();
}

}  // namespace PullToRefresh
