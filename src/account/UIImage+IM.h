#pragma once

#include <memory>

#include "graphics/CGGeometry.h"

class UIImage;

// The media tools' image scaling: the same operations as UIImage_XB's.
namespace UIImage_IM {
// The image redrawn at IMUtil::size_scaleFitSize of its size and the target, at scale 1.
std::shared_ptr<UIImage> imageScaleToFitSize(const std::shared_ptr<UIImage>& image, CGSize target);
// The image redrawn at IMUtil::size_scaleFillSize of its size and the target, at scale 1.
std::shared_ptr<UIImage> imageScaleToFillSize(const std::shared_ptr<UIImage>& image, CGSize target);
}  // namespace UIImage_IM
