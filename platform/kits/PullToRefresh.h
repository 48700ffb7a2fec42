#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Subscription.h"
#include "uikit/UIView.h"

class UIActivityIndicatorView;
class UILabel;
class UIScrollView;

// States of the pull-to-refresh and infinite-scrolling views.
enum PullToRefreshState {
  PullToRefreshStateStopped = 0,    // idle
  PullToRefreshStateTriggered = 1,  // pulled far enough: letting go starts loading
  PullToRefreshStateLoading = 2,
  PullToRefreshStateAll = 10,  // for the title and subtitle setters: every state
};

// What the two views share: the state a drag past the edge moves through.
//
// While shown and not loading, a drag past the view's threshold triggers it,
// a drag back stops it, and letting go while triggered starts loading and
// runs the action once. Loading lasts until stopAnimating.
class PullToRefreshBaseView : public UIView {
 public:
  PullToRefreshState state() const { return state_; }

  // Shows loading without running the action.
  void startAnimating();
  // Ends loading (or a trigger): back to idle.
  void stopAnimating();
  // As a drag past the edge and a release: starts loading and runs the
  // action once (nothing while loading or hidden).
  void triggerRefresh();

  void setActionHandler(std::function<void()> handler) { actionHandler_ = std::move(handler); }
  // The scroll view it is attached to, or nullptr.
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_.lock(); }

 protected:
  using UIView::UIView;

  // Holds the scroll view weakly and follows its drags.
  void observe(const std::shared_ptr<UIScrollView>& scrollView);
  // Whether the content is dragged past the point that triggers the view.
  virtual bool pastThreshold(const UIScrollView& scrollView) const = 0;
  // What the view shows of a new state; the action runs after it.
  virtual void stateDidChange() = 0;
  // The scroll view's content changed size.
  virtual void contentSizeDidChange() {}

  PullToRefreshState state_ = PullToRefreshStateStopped;
  std::weak_ptr<UIScrollView> scrollView_;
  bool shown_ = false;

 private:
  void scrollEvent(UIScrollView& scrollView, int event);
  void setState(PullToRefreshState state);

  std::function<void()> actionHandler_;
  Subscription observation_;
};

// The view above a scroll view's content that a downward pull reveals.
//
// Dragging the content down by more than the view's height (from the top
// inset the scroll view had when the view was attached) triggers it; letting
// go while triggered starts loading: the top inset grows by the view's
// height so that the view stays in sight, and the action runs once. Loading
// lasts until stopAnimating. The title follows the state ("下拉刷新...",
// "释放立即刷新...", "正在加载..." unless set); the subtitle, set by the
// caller, shows under it when not empty. While loading, the activity
// indicator spins.
class PullToRefreshView : public PullToRefreshBaseView {
 public:
  static constexpr double kHeight = 60;

  PullToRefreshView();
  ~PullToRefreshView() override;

  // Title and subtitle of a state (PullToRefreshStateAll: every state);
  // nothing gives back the default (the default subtitle is empty).
  void setTitle_forState(std::optional<std::string> title, PullToRefreshState state);
  std::string titleForState(PullToRefreshState state) const;
  void setSubtitle_forState(std::optional<std::string> subtitle, PullToRefreshState state);
  std::string subtitleForState(PullToRefreshState state) const;

  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<UILabel>& subtitleLabel() const { return subtitleLabel_; }
  const std::shared_ptr<UIActivityIndicatorView>& activityIndicatorView() const { return activity_; }

  void layoutSubviews() override;
  std::string description() const override;

 private:
  friend struct PullToRefreshAccess;
  void attach(const std::shared_ptr<UIScrollView>& scrollView);
  void setShown(bool shown);
  bool pastThreshold(const UIScrollView& scrollView) const override;
  void stateDidChange() override;
  void updateLabels();

  std::array<std::optional<std::string>, 3> titles_;
  std::array<std::string, 3> subtitles_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UILabel> subtitleLabel_;
  std::shared_ptr<UIActivityIndicatorView> activity_;
  bool insetTaken_ = false;
};

// The view under a scroll view's content that shows while the next page
// loads (only an activity indicator).
//
// Dragging past the end of the content triggers it; letting go while
// triggered starts loading and runs the action once. While shown, the
// bottom inset is larger by the view's height; hidden, it neither shows nor
// triggers.
class InfiniteScrollingView : public PullToRefreshBaseView {
 public:
  static constexpr double kHeight = 60;

  InfiniteScrollingView();
  ~InfiniteScrollingView() override;

  const std::shared_ptr<UIActivityIndicatorView>& activityIndicatorView() const { return activity_; }

  void layoutSubviews() override;
  std::string description() const override;

 private:
  friend struct PullToRefreshAccess;
  void attach(const std::shared_ptr<UIScrollView>& scrollView);
  void setShown(bool shown);
  bool pastThreshold(const UIScrollView& scrollView) const override;
  void stateDidChange() override;
  void contentSizeDidChange() override { placeBelowContent(); }
  void placeBelowContent();

  std::shared_ptr<UIActivityIndicatorView> activity_;
  double insetTaken_ = 0;
};

// Attaching the two views to a scroll view (they live as long as it does).
namespace PullToRefresh {

// Attaches the pull-to-refresh view with the action (when there is one
// already, only its action is replaced). Answers the view.
std::shared_ptr<PullToRefreshView> addPullToRefreshWithActionHandler(const std::shared_ptr<UIScrollView>& scrollView,
                                                                     std::function<void()> actionHandler);
std::shared_ptr<PullToRefreshView> pullToRefreshView(const UIScrollView& scrollView);
// Whether the pull view is shown (and can be pulled); true once attached.
void setShowsPullToRefresh(UIScrollView& scrollView, bool shows);
bool showsPullToRefresh(const UIScrollView& scrollView);
// triggerRefresh of the attached pull view, if any.
void triggerPullToRefresh(UIScrollView& scrollView);

// Attaches the infinite-scrolling view with the action (shown), or replaces
// the action of the one already there. Answers the view.
std::shared_ptr<InfiniteScrollingView> addInfiniteScrollingWithActionHandler(
    const std::shared_ptr<UIScrollView>& scrollView, std::function<void()> actionHandler);
std::shared_ptr<InfiniteScrollingView> infiniteScrollingView(const UIScrollView& scrollView);
void setShowsInfiniteScrolling(UIScrollView& scrollView, bool shows);
bool showsInfiniteScrolling(const UIScrollView& scrollView);
void triggerInfiniteScrolling(UIScrollView& scrollView);

}  // namespace PullToRefresh
