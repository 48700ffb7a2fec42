/*
 * Implements the image view's state and timing. The setters store the image, the highlighted image
 * or the animation frames and ask for a redraw, and displayedImage picks the picture to show from
 * the main run loop's clock. Two clocks are kept. imageSetAt_, stamped whenever the image is set,
 * drives an animated image's own frames. animationStart_, stamped by startAnimating, drives the
 * animation images. Sizing answers come from the images alone.
 */
#include "uikit/UIImageView.h"

#include <cmath>

#include "foundation/RunLoop.h"
#include "graphics/UIImage.h"

UIImageView::UIImageView() : UIImageView(CGRectZero) {}

// Image views ignore touches unless a caller turns interaction back on.
UIImageView::UIImageView(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(std::shared_ptr<UIImage> image) : UIImageView(std::move(image), nullptr) {}

UIImageView::UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage)
    : UIImageView(CGRectZero) {
  // Without an image the frame stays zero-sized.
  if (image) {
    const CGSize s = image->size();
    setFrame(CGRectMake(0, 0, s.width, s.height));
  }
  image_ = std::move(image);
  highlightedImage_ = std::move(highlightedImage);
  imageSetAt_ = RunLoop::main().now();
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
  image_ = std::move(image);
  // Restarting this clock makes a newly set animated image begin at its first frame.
  imageSetAt_ = RunLoop::main().now();
  setNeedsDisplay();
  // Under Auto Layout the intrinsic size follows the image, so the superview re-lays out; a view
  // sized by its autoresizing mask skips this.
  if (!translatesAutoresizingMaskIntoConstraints() && superviewPtr()) superviewPtr()->setNeedsLayout();
}

void UIImageView::setHighlightedImage(std::shared_ptr<UIImage> image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void UIImageView::setAnimationImages(std::vector<std::shared_ptr<UIImage>> images) {
  animationImages_ = std::move(images);
  // Emptying the frames also stops the animation, so displayedImage falls back to the image.
  if (animationImages_.empty()) animating_ = false;
}

double UIImageView::animationDuration() const {
  if (animationDuration_ > 0) return animationDuration_;
  // Without an explicit duration, frames run at 30 per second: 15 frames last 0.5 seconds.
  return static_cast<double>(animationImages_.size()) / 30.0;
}

void UIImageView::startAnimating() {
  if (animationImages_.empty()) return;
  animating_ = true;
  animationStart_ = RunLoop::main().now();
}

void UIImageView::stopAnimating() { animating_ = false; }

bool UIImageView::isAnimating() const {
  if (!animating_) return false;
  // A repeat count of zero or less repeats forever; otherwise the animation ends count × duration
  // seconds after startAnimating (2 repeats of 0.5 s end after 1 s), even though animating_ stays
  // true.
  if (repeatCount_ <= 0) return true;
  const double d = animationDuration();
  return d > 0 && RunLoop::main().now() - animationStart_ < d * static_cast<double>(repeatCount_);
}

std::shared_ptr<UIImage> UIImageView::displayedImage() const {
  if (animating_ && !animationImages_.empty()) {
    const double d = animationDuration();
    const std::size_t n = animationImages_.size();
    // Once the repeats are spent, the plain image shows, not the highlighted one.
    if (!isAnimating() || d <= 0) return image_;
    const double t = std::fmod(RunLoop::main().now() - animationStart_, d);
    // The time within one cycle maps to a frame; min guards rounding at the cycle's end. Example:
    // 4 frames, d = 1, t = 0.6 gives index 2.
    const auto index = std::min(n - 1, static_cast<std::size_t>(t / d * static_cast<double>(n)));
    return animationImages_[index];
  }
  auto shown = (highlighted_ && highlightedImage_) ? highlightedImage_ : image_;
  if (shown && !shown->images().empty() && shown->duration() > 0) {
    const auto& frames = shown->images();
    // A clock earlier than imageSetAt_ counts as zero, so the first frame shows.
    const double t = std::fmod(std::max(0.0, RunLoop::main().now() - imageSetAt_), shown->duration());
    const auto index = std::min(frames.size() - 1,
                                static_cast<std::size_t>(t / shown->duration() * static_cast<double>(frames.size())));
    return frames[index];
  }
  return shown;
}

CGSize UIImageView::sizeThatFits(const CGSize&) const {
  auto shown = (highlighted_ && highlightedImage_) ? highlightedImage_ : image_;
  return shown ? shown->size() : CGSizeZero;
}

CGSize UIImageView::intrinsicContentSize() const {
  // Only the plain image counts here, and without one there is no intrinsic size in either axis;
  // sizeThatFits instead follows the highlighted image and answers zero.
  if (!image_) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
  return image_->size();
}

std::string UIImageView::description() const {
  std::string d = UIView::description();
  if (image_ && image_->name()) d += " image = " + *image_->name();
  return d;
}
