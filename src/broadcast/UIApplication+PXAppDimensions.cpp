/*
 * Computes the usable application size for an orientation from the main screen's bounds and, below
 * system 7, the visible status bar.
 */
#include "broadcast/UIApplication+PXAppDimensions.h"

#include <algorithm>

#include "broadcast/UIDevice+PXSystemVersion.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"

CGSize UIApplication_PXAppDimensions::sizeInOrientation(long orientation) {
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  CGSize size = screen;
  if (orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight) {
    size = {screen.height, screen.width};
  }
  auto application = UIApplication::sharedApplication();
  if (!application->isStatusBarHidden() && UIDevice_PXSystemVersion::iOSVersion() < 7.0f) {
    const CGRect bar = application->statusBarFrame();
    // The bar's frame can lie either way, so its thickness is its smaller side: a 320 by 20 bar
    // takes 20 off the height.
    size.height -= std::min(bar.size.width, bar.size.height);
  }
  return size;
}
