/*
 * Makes immutable RGBA colours whose components are clamped to 0..1 when built, with NaN read as
 * 0. Every factory and named colour goes through the constructor, so the clamping holds for each
 * colour made here. A pattern colour is opaque black that also carries an image, and copies made
 * with another alpha keep that image. Equality allows a small difference in each component but
 * compares pattern images by pointer.
 */
#include "graphics/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/NumberText.h"
#include "graphics/UIImage.h"

namespace {
// NaN fails every comparison, so std::clamp would hand it back unchanged; mapping it to 0 keeps
// each stored component inside 0..1.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

std::string formatComponent(double v) { return NumberText::general(v); }
}  // namespace

// Out-of-range input is clamped rather than refused, e.g. (1.5, -0.2, 0.5, 2) is stored as (1, 0,
// 0.5, 1).
UIColor::UIColor(double red, double green, double blue, double alpha)
    : r_(clamp01(red)), g_(clamp01(green)), b_(clamp01(blue)), a_(clamp01(alpha)) {}

std::shared_ptr<UIColor> UIColor::colorWithRed_green_blue_alpha(double red, double green, double blue, double alpha) {
  return std::make_shared<UIColor>(red, green, blue, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithWhite_alpha(double white, double alpha) {
  return std::make_shared<UIColor>(white, white, white, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithPatternImage(std::shared_ptr<UIImage> image) {
  // The components stay black and opaque; only pattern_ sets a pattern colour apart from
  // blackColor().
  auto color = std::make_shared<UIColor>(0, 0, 0, 1);
  color->pattern_ = std::move(image);
  return color;
}

std::shared_ptr<UIColor> UIColor::clearColor() { return colorWithWhite_alpha(0, 0); }
std::shared_ptr<UIColor> UIColor::blackColor() { return colorWithWhite_alpha(0, 1); }
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return colorWithWhite_alpha(1.0 / 3.0, 1); }
std::shared_ptr<UIColor> UIColor::grayColor() { return colorWithWhite_alpha(0.5, 1); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return colorWithWhite_alpha(2.0 / 3.0, 1); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return colorWithWhite_alpha(1, 1); }
std::shared_ptr<UIColor> UIColor::redColor() { return colorWithRed_green_blue_alpha(1, 0, 0, 1); }
std::shared_ptr<UIColor> UIColor::greenColor() { return colorWithRed_green_blue_alpha(0, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::blueColor() { return colorWithRed_green_blue_alpha(0, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::yellowColor() { return colorWithRed_green_blue_alpha(1, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::orangeColor() { return colorWithRed_green_blue_alpha(1, 0.5, 0, 1); }
std::shared_ptr<UIColor> UIColor::purpleColor() { return colorWithRed_green_blue_alpha(0.5, 0, 0.5, 1); }
std::shared_ptr<UIColor> UIColor::lightTextColor() { return colorWithWhite_alpha(1, 0.6); }
std::shared_ptr<UIColor> UIColor::groupTableViewBackgroundColor() {
  return colorWithRed_green_blue_alpha(239 / 255.0, 239 / 255.0, 244 / 255.0, 1);
}

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(double alpha) const {
  auto color = std::make_shared<UIColor>(r_, g_, b_, alpha);
  // The same image pointer is shared, so the copy is still a pattern colour and can still compare
  // equal to the original in isEqual.
  color->pattern_ = pattern_;
  return color;
}

bool UIColor::isEqual(const UIColor& other) const {
  // A tolerance of under half a 0-255 step lets 0.502 and 128/255 match. Two pattern colours match
  // only when they hold the very same image object.
  constexpr double eps = 1.0 / 512.0;
  return std::fabs(r_ - other.r_) < eps && std::fabs(g_ - other.g_) < eps && std::fabs(b_ - other.b_) < eps &&
         std::fabs(a_ - other.a_) < eps && pattern_ == other.pattern_;
}

std::string UIColor::description() const {
  // A pattern colour is described by its image alone; its black components are not shown.
  if (pattern_) return "UIPatternColor " + pattern_->description();
  return "UIDeviceRGBColorSpace " + formatComponent(r_) + " " + formatComponent(g_) + " " + formatComponent(b_) + " " +
         formatComponent(a_);
}

bool UIColorEqual(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b) {
  // Two nullptrs are equal; one nullptr against a colour is not.
  if (!a || !b) return !a && !b;
  return a->isEqual(*b);
}

std::shared_ptr<UIColor> UIColorRGB255(int red, int green, int blue, double alpha) {
  // The integers are not checked here: 300 gives 300/255, which the constructor clamps to 1.
  return UIColor::colorWithRed_green_blue_alpha(red / 255.0, green / 255.0, blue / 255.0, alpha);
}
