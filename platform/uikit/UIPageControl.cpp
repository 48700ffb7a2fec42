/*
 * Keeps the page count at zero or more and the current page clamped inside it, and handles taps by
 * stepping one page toward the tapped half. Dots are 7 points wide, 16 apart, centred in the
 * bounds, and sizeThatFits reports the width they need.
 */
#include "uikit/UIPageControl.h"

#include <algorithm>

#include "graphics/UIColor.h"
#include "uikit/UITouch.h"

UIPageControl::UIPageControl() : UIPageControl(CGRectZero) {}

UIPageControl::UIPageControl(const CGRect& frame) : UIControl(frame) {
  tint_ = UIColor::colorWithWhite_alpha(1, 0.2);
  currentTint_ = UIColor::whiteColor();
}

void UIPageControl::setNumberOfPages(long pages) {
  pages_ = std::max(0L, pages);
  // Re-clamps the current page to the new count.
  setCurrentPage(current_);
}

void UIPageControl::setCurrentPage(long page) {
  // Example: 5 pages and page 7 gives 4; page −2 gives 0; with no pages it is 0.
  current_ = pages_ > 0 ? std::clamp(page, 0L, pages_ - 1) : 0;
  if (!defers_) displayedPage_ = current_;
  setNeedsDisplay();
}

bool UIPageControl::showsDots() const { return pages_ > 0 && !(hidesForSinglePage_ && pages_ == 1); }

CGSize UIPageControl::sizeForNumberOfPages(long pages) {
  if (pages <= 0) return {0, 37};
  // Example: 3 pages need 16·3 − 9 = 39 points.
  return {16.0 * static_cast<double>(pages) - 9, 37};
}

CGRect UIPageControl::rectForDotAtIndex(long index) const {
  const CGSize need = sizeForNumberOfPages(pages_);
  const CGRect b = bounds();
  const double x0 = b.origin.x + (b.size.width - need.width) / 2;
  // Example: bounds 100 wide with 3 pages gives x0 = (100 − 39) / 2 = 30.5, so dot 1 starts at
  // 46.5.
  return CGRectMake(x0 + 16.0 * static_cast<double>(index), b.origin.y + (b.size.height - 7) / 2, 7, 7);
}

void UIPageControl::endTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                                   const std::shared_ptr<UIEvent>&) {
  // With one page or none, taps change nothing.
  if (pages_ <= 1) return;
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  const double x = touch->locationInView(self).x;
  const long before = current_;
  // On the last page a right-half tap clamps back to the same page, so no value-changed is sent.
  setCurrentPage(x >= bounds().size.width / 2 ? current_ + 1 : current_ - 1);
  if (current_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

CGSize UIPageControl::sizeThatFits(const CGSize&) const { return sizeForNumberOfPages(pages_); }
