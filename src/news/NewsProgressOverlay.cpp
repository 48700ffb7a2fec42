/*
 * Finds the window that overlays go on, then shows, hides and clears ProgressHUD overlays on it.
 * Callers keep only a weak handle, so an overlay that is already gone is skipped.
 */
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

std::weak_ptr<ProgressHUD> NewsProgressOverlay::show() {
  auto window = hostWindow();
  // With no window yet, the handle is empty, and hide ignores it.
  if (!window) return {};
  return ProgressHUD::showHUDAddedTo_animated(window, true);
}

void NewsProgressOverlay::hide(const std::weak_ptr<ProgressHUD>& overlay) {
  auto hud = overlay.lock();
  if (!hud || !hud->isShowing()) return;
  // Removal on hide makes the view leave the window once it has faded.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true);
}

void NewsProgressOverlay::hideAll() {
  if (auto window = hostWindow()) ProgressHUD::hideAllHUDsForView_animated(window, true);
}

void NewsProgressOverlay::hideAllProgress() {
  auto window = hostWindow();
  if (!window) return;
  for (const auto& hud : ProgressHUD::allHUDsForView(window)) {
    // Overlays in text mode stay up; only the other modes are hidden.
    if (hud->mode() == ProgressHUDModeText) continue;
    hide(hud);
  }
}
