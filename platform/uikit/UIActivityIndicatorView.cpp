/*
 * Builds the activity indicator and keeps its hidden flag in step with animating and
 * hidesWhenStopped. The frame constructor starts the view hidden and ignoring touches. The style
 * constructor also sizes the view and picks its colour.
 */
#include "uikit/UIActivityIndicatorView.h"

#include "graphics/UIColor.h"

// The default is the white style, 20 by 20 points.
UIActivityIndicatorView::UIActivityIndicatorView() : UIActivityIndicatorView(UIActivityIndicatorViewStyleWhite) {}

UIActivityIndicatorView::UIActivityIndicatorView(const CGRect& frame) : UIView(frame) {
  setUserInteractionEnabled(false);
  // The view starts hidden because it is not yet animating and hides when stopped by default.
  setHidden(true);
}

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIActivityIndicatorView(style == UIActivityIndicatorViewStyleWhiteLarge ? CGRectMake(0, 0, 37, 37)
                                                                              : CGRectMake(0, 0, 20, 20)) {
  style_ = style;
  color_ = style == UIActivityIndicatorViewStyleGray ? UIColor::grayColor() : UIColor::whiteColor();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // While the wheel is animating, changing the flag leaves it shown; the flag takes effect at the
  // next stop.
  if (!animating_) setHidden(hides);
}

void UIActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

CGSize UIActivityIndicatorView::sizeThatFits(const CGSize&) const {
  // The offered size is ignored; only the style decides.
  return style_ == UIActivityIndicatorViewStyleWhiteLarge ? CGSize{37, 37} : CGSize{20, 20};
}
