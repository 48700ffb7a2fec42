#pragma once

#include <memory>
#include <vector>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"

class UIView;
class UIWindow;

// One finger on the screen: where it is (in its window's coordinates), the
// view it began in and the taps in a row it makes. Made by the window when a touch begins.
class UITouch : public NSObject {
 public:
  UITouch(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIView>& view, CGPoint windowPoint);

  // The location in a view's coordinates; nullptr gives window coordinates.
  CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
  CGPoint previousLocationInView(const std::shared_ptr<UIView>& view) const;
  // Where the finger is on the screen: the window point placed by where its
  // window stood when the finger got there (a window moved since, as a
  // dragged floating window is, does not move it).
  CGPoint screenLocation() const { return screen_; }
  int tapCount() const { return tapCount_; }
  // The view the touch began in (the hit-test view), and its window.
  std::shared_ptr<UIView> view() const { return view_.lock(); }

  // Moves the touch (window coordinates); used by the window.
  void update(CGPoint windowPoint);
  // The finger lifts where it is: no move is left since the last one.
  void lift();
  // Set by the window: the taps in a row this touch makes (quick taps near each other).
  void setTapCount(int count) { tapCount_ = count; }

 private:
  CGPoint onScreen(CGPoint windowPoint) const;

  std::weak_ptr<UIWindow> window_;
  std::weak_ptr<UIView> view_;
  CGPoint location_;
  CGPoint previous_;
  CGPoint screen_;
  int tapCount_ = 1;
};

// The touches of one event.
using UITouchSet = std::vector<std::shared_ptr<UITouch>>;
