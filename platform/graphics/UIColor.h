#pragma once

#include <memory>
#include <string>

#include "foundation/NSObject.h"

class UIImage;

// An RGB colour with alpha, components from 0 to 1 (device RGB). Colours are
// immutable and held as std::shared_ptr<UIColor>; nullptr is "no colour".
// A pattern colour carries an image that is tiled where the colour is painted.
class UIColor : public NSObject {
 public:
  UIColor(double red, double green, double blue, double alpha);

  static std::shared_ptr<UIColor> colorWithRed_green_blue_alpha(double red, double green, double blue, double alpha);
  static std::shared_ptr<UIColor> colorWithWhite_alpha(double white, double alpha);
  // A colour that paints the image tiled from the origin of what it fills.
  static std::shared_ptr<UIColor> colorWithPatternImage(std::shared_ptr<UIImage> image);

  // The platform's named colours.
  static std::shared_ptr<UIColor> clearColor();      // black, alpha 0
  static std::shared_ptr<UIColor> blackColor();      // white 0
  static std::shared_ptr<UIColor> darkGrayColor();   // white 1/3
  static std::shared_ptr<UIColor> grayColor();       // white 0.5
  static std::shared_ptr<UIColor> lightGrayColor();  // white 2/3
  static std::shared_ptr<UIColor> whiteColor();      // white 1
  static std::shared_ptr<UIColor> redColor();
  static std::shared_ptr<UIColor> greenColor();
  static std::shared_ptr<UIColor> blueColor();
  static std::shared_ptr<UIColor> yellowColor();
  static std::shared_ptr<UIColor> orangeColor();     // 1, 0.5, 0
  static std::shared_ptr<UIColor> purpleColor();     // 0.5, 0, 0.5
  static std::shared_ptr<UIColor> lightTextColor();  // white 1, alpha 0.6
  static std::shared_ptr<UIColor> groupTableViewBackgroundColor();

  // The same colour with another alpha.
  std::shared_ptr<UIColor> colorWithAlphaComponent(double alpha) const;

  double red() const { return r_; }
  double green() const { return g_; }
  double blue() const { return b_; }
  double alpha() const { return a_; }

  // The tiled image of a pattern colour; nullptr for a plain colour.
  const std::shared_ptr<UIImage>& patternImage() const { return pattern_; }

  // Same components (within 1/512) and the same pattern image.
  bool isEqual(const UIColor& other) const;

  // "UIDeviceRGBColorSpace 1 0.5 0 1"
  std::string description() const override;

 private:
  double r_, g_, b_, a_;
  std::shared_ptr<UIImage> pattern_;
};

// Equality of two possibly absent colours (both absent is equal); for tests.
bool UIColorEqual(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b);
// The colour from 0-255 components, as the system writes its palette.
std::shared_ptr<UIColor> UIColorRGB255(int red, int green, int blue, double alpha = 1.0);
