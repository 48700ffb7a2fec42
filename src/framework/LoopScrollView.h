#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIScrollView.h"
#include "uikit/UIView.h"

class ImagePageControl;
class LoopScrollView;
class UIColor;

// What an endless pager asks of its owner.
class LoopScrollViewDelegate {
 public:
  virtual ~LoopScrollViewDelegate() = default;
  // The number of items.
  virtual std::size_t numberOfPageInLoopScrollView(const std::shared_ptr<LoopScrollView>& pager) = 0;
  // The view of item `index` (0 to count − 1), already one page in size; the
  // pager keeps it until its next reload. nullptr leaves the slot empty.
  virtual std::shared_ptr<UIView> viewForLoopScrollView_atIndex(const std::shared_ptr<LoopScrollView>& pager,
                                                                std::size_t index) = 0;
  // The pager was tapped while showing `index`.
  virtual void loopScrollView_clickedAtIndex(const std::shared_ptr<LoopScrollView>& pager, std::size_t index) {}
  // `index` became the current item (after auto-play or a swipe).
  virtual void loopScrollView_didScrollToIndex(const std::shared_ptr<LoopScrollView>& pager, std::size_t index) {}
};

// An endless horizontal pager: after the last item comes the first again.
// It asks its delegate for a view per item, recycles three slot views side by
// side in a paging scroll view (the current item in the middle one), owns the
// page dots and advances by itself every `autoInterval` seconds while
// `autoPlay` is on.
//
// Index space: with three or more items the indexes are the item numbers;
// with exactly two, four indexes 0-3 (index i shows item i mod 2), so that the
// items before and after the current one are two distinct views. Every index
// reported outward is reduced modulo the item count.
//
// The auto-play step is a delayed call on the main run loop in its default
// mode (it waits while a scroll view is dragged or decelerates); it holds the
// pager weakly and is cancelled when the pager reloads or goes away.
class LoopScrollView : public UIView {
 public:
  LoopScrollView();
  explicit LoopScrollView(const CGRect& frame);
  ~LoopScrollView() override;

  // Rebuilds everything from the delegate, starting at currentIndex.
  void reloadData();

  // The current position modulo the item count (the raw value when empty).
  std::size_t currentIndex() const;
  // Stores a raw index; it takes effect at the next reload.
  void setCurrentIndex(std::size_t index) { currentIndex_ = index; }
  std::size_t itemCount() const { return itemCount_; }

  const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ImagePageControl>& pageControl() const { return pageControl_; }
  // Replaces the dots (nullptr: the pager has none).
  void setPageControl(std::shared_ptr<ImagePageControl> pageControl) { pageControl_ = std::move(pageControl); }
  std::shared_ptr<LoopScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LoopScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Place of the dots: 0 left, 1 centre (default), 2 right; read at every reload.
  long pageControlPostion() const { return pageControlPostion_; }
  void setPageControlPostion(long position) { pageControlPostion_ = position; }
  bool showPageControl() const { return showPageControl_; }
  // Hides the dots when false; the next reload shows them by the item count alone.
  void setShowPageControl(bool show);
  bool pageControlHideWhenSingle() const { return pageControlHideWhenSingle_; }
  void setPageControlHideWhenSingle(bool hide);
  const std::shared_ptr<UIColor>& pageControlCurrentColor() const { return pageControlCurrentColor_; }
  void setPageControlCurrentColor(std::shared_ptr<UIColor> color);
  const std::shared_ptr<UIColor>& pageControlNormalColor() const { return pageControlNormalColor_; }
  void setPageControlNormalColor(std::shared_ptr<UIColor> color);
  // Used at the next reload and the next step.
  bool autoPlay() const { return autoPlay_; }
  void setAutoPlay(bool autoPlay) { autoPlay_ = autoPlay; }
  double autoInterval() const { return autoInterval_; }
  void setAutoInterval(double seconds) { autoInterval_ = seconds; }

  // The views made since the last reload, by the decimal text of their index.
  const std::map<std::string, std::shared_ptr<UIView>>& ViewStore() const { return viewStore_; }
  // The slot views, in order (three, or one for a single item).
  const std::vector<std::shared_ptr<UIView>>& scrollViewPlaceHolders() const { return placeHolders_; }

  // Tap recogniser action: reports the current item.
  void tap();
  // Scroll view delegate answer: a swipe's deceleration ended.
  void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView);

  // Auto-play: one pending step at a time.
  void startAutoPlay();
  void stopAutoPlay();
  void reStartAutoPlay();
  void showNextPage();

 private:
  class ScrollDelegate;

  std::size_t indexAfter(std::size_t index) const;
  std::size_t indexBefore(std::size_t index) const;
  std::size_t reduced(std::size_t index) const;
  // 0, 1 or 2 by the horizontal offset.
  int position() const;
  void setPosition(int position);
  std::shared_ptr<UIView> viewAtIndex(std::size_t index);
  void replaceViewAtPostin_withIndex(int position, std::size_t index);
  void dealWithPageControl();
  void setScrollViewContentWithIndex(std::size_t index);
  void scrollToViewAtIndex(std::size_t index);

  std::shared_ptr<UIScrollView> scrollView_;
  std::shared_ptr<ScrollDelegate> scrollDelegate_;
  std::shared_ptr<ImagePageControl> pageControl_;
  std::size_t itemCount_ = 0;
  std::size_t currentIndex_ = 0;
  std::map<std::string, std::shared_ptr<UIView>> viewStore_;
  std::vector<std::shared_ptr<UIView>> placeHolders_;
  std::weak_ptr<LoopScrollViewDelegate> delegate_;
  bool showPageControl_ = true;
  bool pageControlHideWhenSingle_ = false;
  std::shared_ptr<UIColor> pageControlCurrentColor_;
  std::shared_ptr<UIColor> pageControlNormalColor_;
  long pageControlPostion_ = 1;
  bool autoPlay_ = false;
  double autoInterval_ = 5.0;
  // Counts reloads, so that a slide begun before a reload leaves the new content alone.
  unsigned long generation_ = 0;
};
