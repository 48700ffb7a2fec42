#include "Common/Base/KDLoadFailImage.h"

#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UITapGestureRecognizer.h"

std::shared_ptr<UIImageView> KDLoadFailImage::make(const std::shared_ptr<UIView>& view, UITargetAction action) {
  auto image = std::make_shared<UIImageView>(UIImage::imageNamed("velto_loadfail_bg.png"),
                                             UIImage::imageNamed("velto_loadfail_bg2.png"));
  image->setFrame(view ? view->bounds() : CGRectZero);
  image->setBackgroundColor(UIColor::clearColor());
  image->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  image->setContentMode(UIViewContentModeCenter);
  image->setUserInteractionEnabled(true);
  image->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(std::move(action)));
  image->setHidden(true);
  return image;
}
