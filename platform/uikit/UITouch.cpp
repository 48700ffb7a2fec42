#include "uikit/UITouch.h"

#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

UITouch::UITouch(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIView>& view, CGPoint windowPoint,
                 double timestamp)
    : window_(window), view_(view), location_(windowPoint), previous_(windowPoint), timestamp_(timestamp) {
  screen_ = onScreen(windowPoint);
}

CGPoint UITouch::onScreen(CGPoint windowPoint) const {
  auto window = window_.lock();
  if (!window) return windowPoint;
  const CGPoint origin = window->frame().origin;
  return {windowPoint.x + origin.x, windowPoint.y + origin.y};
}

CGPoint UITouch::locationInView(const std::shared_ptr<UIView>& view) const {
  auto window = window_.lock();
  if (!view || !window) return location_;
  return view->convertPoint_fromView(location_, window);
}

CGPoint UITouch::previousLocationInView(const std::shared_ptr<UIView>& view) const {
  auto window = window_.lock();
  if (!view || !window) return previous_;
  return view->convertPoint_fromView(previous_, window);
}

void UITouch::update(CGPoint windowPoint, UITouchPhase phase, double timestamp) {
  previous_ = location_;
  location_ = windowPoint;
  screen_ = onScreen(windowPoint);
  phase_ = phase;
  timestamp_ = timestamp;
}

void UITouch::lift(double timestamp) {
  previous_ = location_;
  phase_ = UITouchPhaseEnded;
  timestamp_ = timestamp;
}
