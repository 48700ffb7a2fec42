/*
 * A round image view that also builds a circle outline layer in the given colour, sized to the
 * view's bounds at creation.
 */
#include "framework/FMPAImageView.h"

#include <algorithm>
#include <cmath>

#include "graphics/UIColor.h"
#include "uikit/CALayer.h"
#include "uikit/CAShapeLayer.h"
#include "uikit/UIBezierPath.h"

FMPAImageView::FMPAImageView() : FMPAImageView(CGRectZero) {}

FMPAImageView::FMPAImageView(const CGRect& frame) : FMPAImageView(frame, UIColor::whiteColor()) {}

FMPAImageView::FMPAImageView(const CGRect& frame, const std::shared_ptr<UIColor>& backgroundProgressColor)
    : UIImageView(frame) {
  const CGRect bounds = this->bounds();
  // The radius is taken once from the creation width and is not updated when the frame changes
  // later.
  layer()->setCornerRadius(bounds.size.width / 2);
  layer()->setMasksToBounds(true);

  const CGPoint center = CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds));
  // The arc lies 1 point inside the bounds. A 60×60 view gives centre (30, 30) and radius 29.
  const double radius = std::min(center.x, center.y) - 1;
  backgroundLayer_ = CAShapeLayer::layer();
  backgroundLayer_->setPath(UIBezierPath::bezierPathWithArcCenter_radius_startAngle_endAngle_clockwise(
      center, radius, -M_PI / 2, 3 * M_PI / 2, true));
  backgroundLayer_->setStrokeColor(backgroundProgressColor);
  backgroundLayer_->setFillColor(nullptr);
  backgroundLayer_->setLineWidth(3);
}
