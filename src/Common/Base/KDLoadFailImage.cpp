/*
 * Builds the load-failure image for a host view: the view's bounds (a zero frame when there is no
 * view), a tap recogniser that carries the action, and hidden at the start. The caller adds it as
 * a subview and shows it later.
 */
#include "Common/Base/KDLoadFailImage.h"

#include "framework/LaunchPictures.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UITapGestureRecognizer.h"

std::shared_ptr<UIImageView> KDLoadFailImage::make(const std::shared_ptr<UIView>& view, UITargetAction action) {
  auto image = std::make_shared<UIImageView>(UIImage::imageNamed(LaunchPictures::kLoadFail),
                                             UIImage::imageNamed(LaunchPictures::kLoadFailHighlighted));
  image->setFrame(view ? view->bounds() : CGRectZero);
  image->setBackgroundColor(UIColor::clearColor());
  image->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  image->setContentMode(UIViewContentModeCenter);
  // The tap recogniser gets touches only because interaction is switched on here.
  image->setUserInteractionEnabled(true);
  image->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(std::move(action)));
  image->setHidden(true);
  return image;
}
