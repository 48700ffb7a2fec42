/*
 * Shows and hides progress HUDs on the application's host window. Callers get a weak handle, so
 * hiding a HUD that is already gone does nothing.
 */
#include "framework/ProgressOverlay.h"

#include "kits/ProgressHUD.h"
#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"

std::shared_ptr<UIView> ProgressOverlay::hostWindow() {
  return UIApplication::sharedApplication()->delegateWindowOrFirst();
}

std::weak_ptr<ProgressHUD> ProgressOverlay::show() {
  auto window = hostWindow();
  if (!window) return {};
  return ProgressHUD::showHUDAddedTo_animated(window, true);
}

void ProgressOverlay::hide(const std::weak_ptr<ProgressHUD>& overlay) {
  auto hud = overlay.lock();
  if (!hud || !hud->isShowing()) return;
  // Removal from the superview is set before hiding, so the hidden HUD leaves the window.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true);
}

void ProgressOverlay::hideAll() {
  if (auto window = hostWindow()) ProgressHUD::hideAllHUDsForView_animated(window, true);
}
