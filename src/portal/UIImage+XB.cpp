/*
 * Makes solid-colour images by filling a bitmap context, and rescales images by working out a
 * target size with the fit or fill rule and then redrawing at scale 1. The two size rules are pure
 * arithmetic. The image functions only add null checks and the redraw.
 */
#include "portal/UIImage+XB.h"

#include <cmath>

#include "graphics/CGContext.h"
#include "graphics/UIImage.h"

namespace UIImage_XB {

namespace {

CGSize scaled(CGSize size, double factor) { return {size.width * factor, size.height * factor}; }

std::shared_ptr<UIImage> redrawn(const std::shared_ptr<UIImage>& image, CGSize size) {
  return image ? image->imageScaledToSize(size, 1.0) : nullptr;
}

}  // namespace

std::shared_ptr<CGContext> ARGBBitmapContextWithSize(CGSize size) { return CGContext::bitmapContextWithSize(size); }

std::shared_ptr<UIImage> imageWithBitmapContext(const std::shared_ptr<CGContext>& context) {
  return context ? context->makeImage() : nullptr;
}

std::shared_ptr<UIImage> imageWithColor_size(const std::shared_ptr<UIColor>& color, CGSize size) {
  // Flooring first gives the context and the filled rectangle the same whole-pixel size; for
  // example, 10.7 by 3.2 becomes 10 by 3.
  const CGSize whole{std::floor(size.width), std::floor(size.height)};
  auto context = ARGBBitmapContextWithSize(whole);
  if (!context) return nullptr;
  context->setFillColorWithColor(color);
  context->fillRect({CGPointZero, whole});
  return imageWithBitmapContext(context);
}

CGSize size_scaleFitSize(CGSize size, CGSize box) {
  // A landscape size is only ever shrunk: 800x400 in a 200-wide box becomes 200x100, while 150x100
  // stays as it is.
  if (size.width > size.height) {
    if (size.width <= box.width) return size;
    return scaled(size, box.width / size.width);
  }
  // The zero check keeps a zero-height size from dividing by zero. Otherwise 300x600 in a 100-high
  // box becomes 50x100.
  return size.height == 0 ? size : scaled(size, box.height / size.height);
}

CGSize size_scaleFillSize(CGSize size, CGSize box) {
  if (size.width < size.height) {
    if (size.width <= box.width) return size;
    return scaled(size, box.width / size.width);
  }
  return size.height == 0 ? size : scaled(size, box.height / size.height);
}

std::shared_ptr<UIImage> imageScaleToFitSize(const std::shared_ptr<UIImage>& image, CGSize box) {
  if (!image) return nullptr;
  return redrawn(image, size_scaleFitSize(image->size(), box));
}

std::shared_ptr<UIImage> imageScaleToFillSize(const std::shared_ptr<UIImage>& image, CGSize box) {
  if (!image) return nullptr;
  return redrawn(image, size_scaleFillSize(image->size(), box));
}

}  // namespace UIImage_XB
