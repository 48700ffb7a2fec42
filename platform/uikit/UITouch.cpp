#include "uikit/UITouch.h"

#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

UITouch::UITouch(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIView>& view, CGPoint windowPoint,
                 double timestamp)
    : window_(window), view_(view), location_(windowPoint), previous_(windowPoint), timestamp_(timestamp) {}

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
  phase_ = phase;
  timestamp_ = timestamp;
}
