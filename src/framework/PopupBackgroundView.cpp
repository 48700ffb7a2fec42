/*
 * Draws the popup shade as a radial gradient centred in the view whose end radius is the shorter
 * side. For a 300 by 200 view, the radius is 200, which is twice the distance from the centre to
 * the top edge.
 */
#include "framework/PopupBackgroundView.h"

#include <algorithm>

#include "graphics/CGContext.h"

void PopupBackgroundView::drawRect(const CGRect&) {
  auto context = UIGraphicsGetCurrentContext();
  // Without a current drawing context nothing is drawn.
  if (!context) return;
  const double locations[] = {0.0, 1.0};
  const double components[] = {0, 0, 0, 0,  // clear black
                               0, 0, 0, 0.75};
  auto gradient = CGGradient::gradientWithColorComponents_locations_count(components, locations, 2);
  const CGRect bounds = this->bounds();
  const CGPoint center = CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds));
  const double radius = std::min(bounds.size.width, bounds.size.height);
  // kCGGradientDrawsAfterEndLocation keeps filling past the radius with the end colour, so the
  // corners get the full 0.75 shade.
  context->drawRadialGradient(gradient, center, 0, center, radius, kCGGradientDrawsAfterEndLocation);
}
