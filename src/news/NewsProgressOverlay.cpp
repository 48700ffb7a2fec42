#include "news/NewsProgressOverlay.h"

#include "kits/ProgressHUD.h"
#include "shell/AppDelegate.h"
#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"

std::shared_ptr<UIView> NewsProgressOverlay::hostWindow() {
  if (auto app = AppDelegate::sharedDelegate(); app && app->window()) return app->window();
  auto windows = UIApplication::sharedApplication()->windows();
  return windows.empty() ? nullptr : windows.front();
}

void NewsProgressOverlay::show() {
  if (auto window = hostWindow()) ProgressHUD::showHUDAddedTo_animated(window, true);
}

void NewsProgressOverlay::hideAll() {
  if (auto window = hostWindow()) ProgressHUD::hideAllHUDsForView_animated(window, true);
}
