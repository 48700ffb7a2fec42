/*
 * Keeps one image view per page as subviews of the control and restyles them whenever the page
 * count, current page, images or colours change. setNumberOfPages rebuilds the views, and every
 * setter ends in updateDots, which gives the current dot its image or colour and the others
 * theirs. layoutSubviews then places them in a centred row. Every size comes from dotSizeShown:
 * the fixed 8 by 8 dot without images, otherwise the larger width and height of the two images, so
 * sizeThatFits and layout always agree.
 */
#include "kits/ImagePageControl.h"

#include <algorithm>

#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"

ImagePageControl::ImagePageControl() : ImagePageControl(CGRectZero) {}

ImagePageControl::ImagePageControl(const CGRect& frame) : UIControl(frame) {
  dotColor_ = UIColor::colorWithWhite_alpha(1, 0.5);
  currentDotColor_ = UIColor::whiteColor();
}

void ImagePageControl::setNumberOfPages(long pages) {
  pages_ = std::max(0L, pages);
  // The upper bound max(0, pages_ - 1) keeps the clamp range valid with no pages, since std::clamp
  // needs low <= high: with 0 pages the range is [0, 0] and current_ becomes 0.
  current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
  rebuildDots();
  // Only ever sets hidden here; any count other than one leaves the hidden state as it was.
  if (hidesForSinglePage_ && pages_ == 1) setHidden(true);
}

void ImagePageControl::setCurrentPage(long page) {
  current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
  updateDots();
}

void ImagePageControl::setDotImage(std::shared_ptr<UIImage> image) {
  dotImage_ = std::move(image);
  updateDots();
  setNeedsLayout();
}

void ImagePageControl::setCurrentDotImage(std::shared_ptr<UIImage> image) {
  currentDotImage_ = std::move(image);
  updateDots();
  setNeedsLayout();
}

void ImagePageControl::setDotColor(std::shared_ptr<UIColor> color) {
  dotColor_ = std::move(color);
  updateDots();
}

void ImagePageControl::setCurrentDotColor(std::shared_ptr<UIColor> color) {
  currentDotColor_ = std::move(color);
  updateDots();
}

void ImagePageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  if (hides && pages_ == 1) setHidden(true);
}

CGSize ImagePageControl::dotSizeShown() const {
  // Either image alone switches every dot to image mode; a missing image then adds nothing to the
  // size.
  if (!dotImage_ && !currentDotImage_) return dotSize_;
  CGSize size{};
  for (const auto* image : {dotImage_.get(), currentDotImage_.get()}) {
    if (!image) continue;
    size.width = std::max(size.width, image->size().width);
    size.height = std::max(size.height, image->size().height);
  }
  return size;
}

CGSize ImagePageControl::sizeForNumberOfPages(long pages) const {
  if (pages <= 0) return CGSizeZero;
  const CGSize dot = dotSizeShown();
  // The trailing gap is taken off. Example: 3 pages of 8-point dots with spacing 8 give 3 * (8 +
  // 8) - 8 = 40 wide and 8 high.
  return {double(pages) * (dot.width + spacing_) - spacing_, dot.height};
}

CGSize ImagePageControl::sizeThatFits(const CGSize&) const { return sizeForNumberOfPages(pages_); }

void ImagePageControl::rebuildDots() {
  // The old views are taken off the control before the vector is cleared, so no stale dots remain
  // as subviews.
  for (auto& dot : dots_) dot->removeFromSuperview();
  dots_.clear();
  for (long i = 0; i < pages_; ++i) {
    auto dot = std::make_shared<UIImageView>();
    dot->setUserInteractionEnabled(false);
    addSubview(dot);
    dots_.push_back(std::move(dot));
  }
  updateDots();
  setNeedsLayout();
}

void ImagePageControl::updateDots() {
  const bool images = dotImage_ || currentDotImage_;
  for (long i = 0; i < long(dots_.size()); ++i) {
    auto& dot = dots_[std::size_t(i)];
    const bool current = i == current_;
    if (images) {
      dot->setImage(current ? currentDotImage_ : dotImage_);
      // Image mode clears the background and the corner radius, so a transparent image shows no
      // coloured disc behind it.
      dot->setBackgroundColor(nullptr);
      dot->layer()->setCornerRadius(0);
    } else {
      dot->setImage(nullptr);
      dot->setBackgroundColor(current ? currentDotColor_ : dotColor_);
      // Half the shorter side turns the 8 by 8 square into a circle.
      dot->layer()->setCornerRadius(std::min(dotSize_.width, dotSize_.height) / 2);
    }
  }
}

void ImagePageControl::layoutSubviews() {
  UIControl::layoutSubviews();
  const CGSize total = sizeForNumberOfPages(pages_);
  const CGSize dot = dotSizeShown();
  // Centres the row. Example: bounds 100 wide and a 40-wide row put the first dot at x = 30; x
  // goes negative when the row is wider than the bounds.
  double x = (bounds().size.width - total.width) / 2;
  const double y = (bounds().size.height - dot.height) / 2;
  for (auto& view : dots_) {
    view->setFrame(CGRectMake(x, y, dot.width, dot.height));
    x += dot.width + spacing_;
  }
}
