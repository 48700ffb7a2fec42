/*
 * Runs an endless pager with three slot views in a paging scroll view, holding the items before,
 * at and after currentIndex_. After each swipe or automatic slide the offset returns to the middle
 * slot and the slots are refilled, so the user never reaches an end. reloadData builds the slots
 * from the delegate, viewAtIndex caches each index's view in viewStore_ until the next reload, and
 * scrollToViewAtIndex moves currentIndex_ and tells the delegate. Auto-play is a delayed call on
 * the main run loop keyed by this object, and generation_ lets a slide begun before a reload drop
 * its result.
 */
#include "framework/LoopScrollView.h"

#include "foundation/RunLoop.h"
#include "framework/LaunchPictures.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImagePageControl.h"
#include "uikit/UITapGestureRecognizer.h"

// Forwards the scroll view's delegate calls to the pager that owns it (the
// pager owns this object, so the pointer is valid while the scroll view can
// reach it).
class LoopScrollView::ScrollDelegate : public UIScrollViewDelegate {
 public:
  // Keeps a raw pointer; the pager holds this object through scrollDelegate_, so the delegate
  // cannot outlive the pager.
  explicit ScrollDelegate(LoopScrollView* owner) : owner_(owner) {}
  void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) override {
    owner_->scrollViewDidEndDecelerating(scrollView);
  }

 private:
  LoopScrollView* owner_;
};

namespace {
// Height of the band of page dots at the bottom of the pager.
constexpr double kDotsHeight = 30;
// Distance of the dots from the side they are placed on.
constexpr double kDotsSideInset = 8;
// Seconds the automatic slide to the next item takes.
constexpr double kSlideDuration = 0.25;
}  // namespace

LoopScrollView::LoopScrollView() : LoopScrollView(CGRectZero) {}

LoopScrollView::LoopScrollView(const CGRect& frame) : UIView(frame) {
  const CGRect bounds = this->bounds();

  scrollView_ = std::make_shared<UIScrollView>(bounds);
  scrollView_->setPagingEnabled(true);
  scrollView_->setBackgroundColor(UIColor::clearColor());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollDelegate_ = std::make_shared<ScrollDelegate>(this);
  scrollView_->setDelegate(scrollDelegate_);
  addSubview(scrollView_);

  // Placed along the bottom at full width for now; dealWithPageControl resizes and moves it once
  // the item count is known.
  pageControl_ = std::make_shared<ImagePageControl>(
      CGRectMake(0, bounds.size.height - kDotsHeight, bounds.size.width, kDotsHeight));
  pageControl_->setDotImage(UIImage::imageNamed(LaunchPictures::kDot));
  pageControl_->setCurrentDotImage(UIImage::imageNamed(LaunchPictures::kCurrentDot));
  // Touches pass through the dots to the pager's tap recognizer.
  pageControl_->setUserInteractionEnabled(false);
  pageControl_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
  addSubview(pageControl_);

  // The recognizer belongs to this view, so it reaches the pager through
  // its own view rather than holding it.
  auto tapRecognizer =
      std::make_shared<UITapGestureRecognizer>(UITargetAction::makeBlock([](const UITargetAction::Sender& sender) {
        // The sender should be the recognizer; any other sender is ignored.
        auto recognizer = std::dynamic_pointer_cast<UIGestureRecognizer>(sender);
        if (!recognizer) return;
        if (auto pager = std::dynamic_pointer_cast<LoopScrollView>(recognizer->view())) pager->tap();
      }));
  addGestureRecognizer(tapRecognizer);
}

// Cancels the pending auto-play step registered under this pointer, so it cannot fire after the
// pager is gone.
LoopScrollView::~LoopScrollView() { RunLoop::main().cancelPerformRequests(this); }

// ---------------------------------------------------------------- indexes

std::size_t LoopScrollView::reduced(std::size_t index) const { return itemCount_ == 0 ? index : index % itemCount_; }

std::size_t LoopScrollView::currentIndex() const { return reduced(currentIndex_); }

std::size_t LoopScrollView::indexAfter(std::size_t index) const {
  // With two items the index runs 0 to 3 so the two neighbours are different views: after 3 comes
  // 0. Otherwise it wraps at the count, so with 5 items, 4 is followed by 0.
  if (itemCount_ == 2) return (index + 1) % 4;
  return itemCount_ == 0 ? index + 1 : (index + 1) % itemCount_;
}

std::size_t LoopScrollView::indexBefore(std::size_t index) const {
  // Before 0 comes the last index: 3 with two items, count − 1 otherwise, and 0 when empty.
  if (index > 0) return index - 1;
  if (itemCount_ == 2) return 3;
  return itemCount_ == 0 ? 0 : itemCount_ - 1;
}

int LoopScrollView::position() const {
  const double width = scrollView_->bounds().size.width;
  const double x = scrollView_->contentOffset().x;
  // Picks the third of the content the offset falls in: with width 320, offset 400 is position 1
  // and 700 is position 2. A zero width counts as 0.
  if (width <= 0 || x < width) return 0;
  if (x < 2 * width) return 1;
  return 2;
}

void LoopScrollView::setPosition(int position) {
  scrollView_->setContentOffset(CGPointMake(position * scrollView_->bounds().size.width, 0));
}

// ---------------------------------------------------------------- content

std::shared_ptr<UIView> LoopScrollView::viewAtIndex(std::size_t index) {
  const std::string key = std::to_string(index);
  // Cached by raw index, so with two items indexes 0 and 2 get separate views of item 0 and can
  // fill both side slots at once.
  if (auto it = viewStore_.find(key); it != viewStore_.end()) return it->second;
  auto delegate = delegate_.lock();
  if (!delegate) return nullptr;
  // The delegate is asked for the item number, while the cache keeps the raw index.
  auto view = delegate->viewForLoopScrollView_atIndex(self<LoopScrollView>(), reduced(index));
  if (view) viewStore_[key] = view;
  return view;
}

void LoopScrollView::replaceViewAtPostin_withIndex(int position, std::size_t index) {
  // Positions outside the slots are ignored; with a single item only position 0 exists.
  if (position < 0 || std::size_t(position) >= placeHolders_.size()) return;
  auto view = viewAtIndex(index);
  const auto& slot = placeHolders_[std::size_t(position)];
  const auto subviews = slot->subviews();
  // Empties the slot first so it holds at most one view; the loop walks a copy because removing
  // views changes the subview list.
  for (const auto& sub : subviews) sub->removeFromSuperview();
  if (view) slot->addSubview(view);
}

void LoopScrollView::reloadData() {
  // Holds the pager strongly for the delegate calls during the rebuild.
  auto keep = self<LoopScrollView>();
  // Bumped first, so a slide still animating skips its scroll when it completes.
  ++generation_;
  stopAutoPlay();

  const auto subviews = scrollView_->subviews();
  for (const auto& sub : subviews) sub->removeFromSuperview();
  // Content is reset to one page, so an empty pager cannot scroll.
  scrollView_->setContentSize(scrollView_->bounds().size);
  viewStore_.clear();
  placeHolders_.clear();
  if (pageControl_) pageControl_->setNumberOfPages(0);
  itemCount_ = 0;

  auto delegate = delegate_.lock();
  if (!delegate) return;
  const std::size_t count = delegate->numberOfPageInLoopScrollView(keep);
  // No delegate or zero items leave the pager empty, with itemCount_ at 0.
  if (count == 0) return;
  itemCount_ = count;

  // A single item hides the dots; two or more show them again, whatever setShowPageControl set
  // before.
  if (pageControl_) pageControl_->setHidden(count == 1);

  const double width = scrollView_->bounds().size.width;
  const double height = scrollView_->bounds().size.height;
  // One item gets one slot and nothing to scroll to. Otherwise there are three pages, e.g. 960
  // points of content for a 320-wide pager.
  const int slots = count > 1 ? 3 : 1;
  scrollView_->setContentSize(CGSizeMake(slots * width, height));
  for (int p = 0; p < slots; ++p) {
    auto slot = std::make_shared<UIView>(CGRectMake(p * width, 0, width, height));
    slot->setBackgroundColor(UIColor::clearColor());
    scrollView_->addSubview(slot);
    placeHolders_.push_back(std::move(slot));
  }

  dealWithPageControl();
  // currentIndex_ is not reset above, so a stored index carries into the new content.
  setScrollViewContentWithIndex(currentIndex_);
  if (autoPlay_) startAutoPlay();
}

void LoopScrollView::dealWithPageControl() {
  if (itemCount_ == 0 || !pageControl_) return;
  pageControl_->setNumberOfPages(long(itemCount_));
  // With width 320 and dots 60 wide, position 2 gives x = 320 − 60 − 8 = 252, and position 1 gives
  // 130.
  pageControl_->setCurrentPage(long(currentIndex_ % itemCount_));
  const CGSize size = pageControl_->sizeForNumberOfPages(long(itemCount_));
  const double width = bounds().size.width;
  double x = 0;
  switch (pageControlPostion_) {
    case 0:
      x = kDotsSideInset;
      break;
    case 1:
      x = (width - size.width) / 2;
      break;
    case 2:
      x = width - size.width - kDotsSideInset;
      break;
    default:
      // Any other value puts the dots at the left edge.
      x = 0;
  }
  pageControl_->setFrame(CGRectMake(x, bounds().size.height - kDotsHeight, size.width, kDotsHeight));
}

void LoopScrollView::setScrollViewContentWithIndex(std::size_t index) {
  if (index > itemCount_) return;
  if (itemCount_ == 1) {
    replaceViewAtPostin_withIndex(0, 0);
    setPosition(0);
    return;
  }
  // Shows the middle slot flanked by its neighbours. With two items and index 1 the slots hold
  // indexes 0, 1 and 2, which are items 0, 1 and 0 as distinct views.
  setPosition(1);
  replaceViewAtPostin_withIndex(0, indexBefore(index));
  replaceViewAtPostin_withIndex(1, index);
  replaceViewAtPostin_withIndex(2, indexAfter(index));
}

void LoopScrollView::scrollToViewAtIndex(std::size_t index) {
  if (itemCount_ == 0) return;
  auto keep = self<LoopScrollView>();
  currentIndex_ = index;
  if (pageControl_) pageControl_->setCurrentPage(long(index % itemCount_));
  if (itemCount_ >= 2) {
    // After a slide the new item is showing in a side slot. Copying it into the middle and jumping
    // there cannot be seen, and the side slots are then refilled around it.
    if (position() != 1) {
      replaceViewAtPostin_withIndex(1, index);
      setPosition(1);
    }
    replaceViewAtPostin_withIndex(0, indexBefore(index));
    replaceViewAtPostin_withIndex(2, indexAfter(index));
  }
  // The delegate hears the item number; raw index 3 with two items reports 1.
  if (auto delegate = delegate_.lock()) delegate->loopScrollView_didScrollToIndex(keep, index % itemCount_);
}

// ---------------------------------------------------------------- settings

void LoopScrollView::setShowPageControl(bool show) {
  showPageControl_ = show;
  // Only hides the dots; showing them again waits for a reload.
  if (!show && pageControl_) pageControl_->setHidden(true);
}

void LoopScrollView::setPageControlHideWhenSingle(bool hide) {
  pageControlHideWhenSingle_ = hide;
  if (pageControl_) pageControl_->setHidesForSinglePage(hide);
}

void LoopScrollView::setPageControlCurrentColor(std::shared_ptr<UIColor> color) {
  pageControlCurrentColor_ = color;
  if (pageControl_) pageControl_->setCurrentDotColor(std::move(color));
}

void LoopScrollView::setPageControlNormalColor(std::shared_ptr<UIColor> color) {
  pageControlNormalColor_ = color;
  if (pageControl_) pageControl_->setDotColor(std::move(color));
}

// ---------------------------------------------------------------- auto-play

void LoopScrollView::startAutoPlay() {
  std::weak_ptr<LoopScrollView> weak = weakSelf<LoopScrollView>();
  // Registered under this pointer so stopAutoPlay and the destructor can cancel it. The step holds
  // the pager weakly, so a pending step does not keep it alive.
  RunLoop::main().performAfter(
      autoInterval_,
      [weak] {
        if (auto self = weak.lock()) self->showNextPage();
      },
      this, RunLoopMode::Default);
}

void LoopScrollView::stopAutoPlay() { RunLoop::main().cancelPerformRequests(this); }

void LoopScrollView::reStartAutoPlay() {
  stopAutoPlay();
  startAutoPlay();
}

void LoopScrollView::showNextPage() {
  // With fewer than two items there is nothing to slide to, and returning before startAutoPlay
  // ends the chain of steps until a reload or a restart.
  if (itemCount_ < 2) return;
  const std::size_t next = indexAfter(currentIndex_);
  const unsigned long generation = generation_;
  std::weak_ptr<LoopScrollView> weak = weakSelf<LoopScrollView>();
  UIView::animateWithDuration_animations_completion(
      kSlideDuration, [this] { setPosition(2); },
      [weak, next, generation](bool) {
        auto self = weak.lock();
        // A reload since the slide began has replaced what it was moving.
        if (!self || self->generation_ != generation) return;
        self->scrollToViewAtIndex(next);
      });
  // Schedules the next step at once, so each interval is counted from the start of a slide.
  startAutoPlay();
}

// ---------------------------------------------------------------- touches

void LoopScrollView::scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>&) {
  if (itemCount_ == 0) return;
  auto keep = self<LoopScrollView>();
  if (itemCount_ == 1) {
    // A single item has only position 0, so this sets the current index and dot to 0.
    currentIndex_ = std::size_t(position());
    if (pageControl_) pageControl_->setCurrentPage(position());
    return;
  }
  // Position 2 means a swipe to the next item and 0 a swipe back; a swipe that settled in the
  // middle reapplies the current item.
  switch (position()) {
    case 2:
      scrollToViewAtIndex(indexAfter(currentIndex_));
      break;
    case 0:
      scrollToViewAtIndex(indexBefore(currentIndex_));
      break;
    default:
      scrollToViewAtIndex(currentIndex_);
  }
  // The next automatic step comes a full interval after the swipe.
  reStartAutoPlay();
}

void LoopScrollView::tap() {
  auto keep = self<LoopScrollView>();
  if (itemCount_ == 0) return;
  // Reports the item number: raw index 3 with two items reports 1.
  if (auto delegate = delegate_.lock()) delegate->loopScrollView_clickedAtIndex(keep, currentIndex_ % itemCount_);
}
