/*
 * Tracks one touch's current and previous window points, plus a screen point fixed at each move
 * from where the window stood then. The touch converts these points into any view's coordinates on
 * demand. update shifts the current point to previous before storing the new one, and lift makes
 * the two equal so that no movement remains.
 */
#include "uikit/UITouch.h"

#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

UITouch::UITouch(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIView>& view, CGPoint windowPoint)
    : window_(window), view_(view), location_(windowPoint), previous_(windowPoint) {
  screen_ = onScreen(windowPoint);
}

CGPoint UITouch::onScreen(CGPoint windowPoint) const {
  auto window = window_.lock();
  // If the window is gone, the window point is returned unchanged.
  if (!window) return windowPoint;
  const CGPoint origin = window->frame().origin;
  return {windowPoint.x + origin.x, windowPoint.y + origin.y};
}

CGPoint UITouch::locationInView(const std::shared_ptr<UIView>& view) const {
  auto window = window_.lock();
  // With no view or no window, the raw window point is returned.
  if (!view || !window) return location_;
  return view->convertPoint_fromView(location_, window);
}

CGPoint UITouch::previousLocationInView(const std::shared_ptr<UIView>& view) const {
  auto window = window_.lock();
  if (!view || !window) return previous_;
  return view->convertPoint_fromView(previous_, window);
}

void UITouch::update(CGPoint windowPoint) {
  previous_ = location_;
  location_ = windowPoint;
  screen_ = onScreen(windowPoint);
}

void UITouch::lift() { previous_ = location_; }
