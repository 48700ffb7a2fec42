/*
 * Forwards both image-scaling operations unchanged to UIImage_XB, so their sizing follows that
 * module's rules.
 */
#include "account/UIImage+IM.h"

#include "portal/UIImage+XB.h"

namespace UIImage_IM {

std::shared_ptr<UIImage> imageScaleToFitSize(const std::shared_ptr<UIImage>& image, CGSize target) {
  return UIImage_XB::imageScaleToFitSize(image, target);
}

std::shared_ptr<UIImage> imageScaleToFillSize(const std::shared_ptr<UIImage>& image, CGSize target) {
  return UIImage_XB::imageScaleToFillSize(image, target);
}

}  // namespace UIImage_IM
