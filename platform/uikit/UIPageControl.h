#pragma once

#include <memory>

#include "uikit/UIControl.h"

class UIColor;

// A row of page dots, the current one highlighted. A tap on the right half
// goes one page on, on the left half one page back (value-changed).
class UIPageControl : public UIControl {
 public:
  UIPageControl();
  explicit UIPageControl(const CGRect& frame);

  long numberOfPages() const { return pages_; }
  void setNumberOfPages(long pages);
  // Clamped to the pages.
  long currentPage() const { return current_; }
  void setCurrentPage(long page);
  void setHidesForSinglePage(bool v) { hidesForSinglePage_ = v; }
  // The page the dots show (differs from currentPage while the display is deferred).
  long displayedPage() const { return defers_ ? displayedPage_ : current_; }
  const std::shared_ptr<UIColor>& pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(std::shared_ptr<UIColor> c) { tint_ = std::move(c); }
  const std::shared_ptr<UIColor>& currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(std::shared_ptr<UIColor> c) { currentTint_ = std::move(c); }

  // Whether dots show (not for a single page when hidesForSinglePage, nor for none).
  bool showsDots() const;
  // The size the dots of that many pages need: 16 points a dot less the last
  // gap (16n − 9), 37 high.
  static CGSize sizeForNumberOfPages(long pages);
  // The frame of each dot (bounds coordinates), centred in the bounds.
  CGRect rectForDotAtIndex(long index) const;

  void endTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                      const std::shared_ptr<UIEvent>& event) override;
  CGSize sizeThatFits(const CGSize& size) const override;

  // Drawing (ViewDrawing.h):
  void draw(ViewDrawing& drawing) const override;
  std::optional<CGRect> drawingReach(const CGRect& reach) const override;

 private:
  long pages_ = 0;
  long current_ = 0;
  long displayedPage_ = 0;
  bool hidesForSinglePage_ = false;
  bool defers_ = false;
  std::shared_ptr<UIColor> tint_;
  std::shared_ptr<UIColor> currentTint_;
};
