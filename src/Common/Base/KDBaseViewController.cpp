/*
 * Gives every screen a shared look and a destruction log. viewDidLoad records the concrete class
 * name, turns the keyboard manager off, whitens the view and, when a navigation controller exists,
 * styles its bar with the cached navImage. The destructor logs the recorded name, or the base name
 * if the view never loaded.
 */
#include "Common/Base/KDBaseViewController.h"

#include "foundation/TypeName.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/KeyboardManager.h"
#include "kits/TextAttributeBuilder.h"
#include "portal/UIColor+QELA.h"
#include "portal/XBLogUtil.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

KDBaseViewController::~KDBaseViewController() {
  // className_ stays empty when the screen is destroyed before viewDidLoad ran, so the base name
  // is logged instead.
  const std::string name = className_.empty() ? std::string("KDBaseViewController") : className_;
  XBLogInfo(name + " Dealloc");
  if (auto app = UIApplication::sharedApplication()) app->setNetworkActivityIndicatorVisible(false);
}

std::shared_ptr<UIImage> KDBaseViewController::navImage() {
  // A function-local static is built once, on the first call, so the width is the application
  // frame's at that moment; later screen changes do not resize it.
  static const std::shared_ptr<UIImage> image = [] {
    const double width = UIScreen::mainScreen()->applicationFrame().size.width;
    return UIImage::imageWithSolidColor(UIColor::whiteColor(), CGSizeMake(width, 64));
  }();
  return image;
}

void KDBaseViewController::viewDidLoad() {
  XBBaseViewController::viewDidLoad();
  // Recorded here, not in the constructor, so the destructor can log the most derived class's
  // name.
  className_ = TypeName::ofObject(*this);

  KeyboardManager::sharedManager()->setEnable(false);
  view()->setBackgroundColor(UIColor::whiteColor());

  auto navigation = navigationController();
  // Screens outside a navigation controller stop here and get only the keyboard and background
  // steps.
  if (!navigation) return;
  auto bar = navigation->navigationBar();
  bar->setBackgroundImage_forBarMetrics(navImage(), UIBarMetricsDefault);
  bar->setTintColor(UIColor_QELA::mainColor());
  bar->setTitleTextAttributes(
      TextAttributeBuilder::attributesWithTextColor_font(UIColor_QELA::mainColor(), UIFont::systemFontOfSize(20)));
  navigation->setToolbarHidden_animated(true, false);
}
