#pragma once

#include <memory>

#include "graphics/CGGeometry.h"

class CGContext;
class UIColor;
class UIImage;

// Solid-colour images, bitmap contexts and rescaled images.
namespace UIImage_XB {

// A bitmap of the size's width and height rounded down to whole pixels,
// filled with the colour, at scale 1. nullptr when a side rounds to 0.
std::shared_ptr<UIImage> imageWithColor_size(const std::shared_ptr<UIColor>& color, CGSize size);
// A new bitmap context of the size truncated to whole pixels: 8 bits per
// component, 4 bytes per pixel, device RGB, alpha first and premultiplied,
// origin at the bottom left. nullptr for an empty size.
std::shared_ptr<CGContext> ARGBBitmapContextWithSize(CGSize size);
// What the context holds as an image at scale 1; nullptr without a context.
std::shared_ptr<UIImage> imageWithBitmapContext(const std::shared_ptr<CGContext>& context);

// The size fitted to the box: a landscape size (w > h) wider than the box is
// scaled to the box's width, a narrower one stays; a portrait or square size
// is scaled to the box's height, also when that enlarges it. The result may
// exceed the box in the other dimension.
CGSize size_scaleFitSize(CGSize size, CGSize box);
// The size filling the box: a portrait size (w < h) wider than the box is
// scaled to the box's width, a narrower one stays; otherwise it is scaled to
// the box's height, also when that enlarges it.
CGSize size_scaleFillSize(CGSize size, CGSize box);
// The image redrawn at size_scaleFitSize (or size_scaleFillSize) of its size
// and the box, at scale 1; nullptr without an image or for an empty result.
std::shared_ptr<UIImage> imageScaleToFitSize(const std::shared_ptr<UIImage>& image, CGSize box);
std::shared_ptr<UIImage> imageScaleToFillSize(const std::shared_ptr<UIImage>& image, CGSize box);

}  // namespace UIImage_XB
