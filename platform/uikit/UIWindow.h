#pragma once

#include <memory>

#include "uikit/UIView.h"

class UIEvent;
class UIGestureRecognizer;
class UITouch;
class UIViewController;

using UIWindowLevel = double;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

// Posted when a window becomes or stops being the key window (object: the
// window); the old key window resigns before the new one becomes key.
inline constexpr const char* UIWindowDidBecomeKeyNotification = "UIWindowDidBecomeKeyNotification";
inline constexpr const char* UIWindowDidResignKeyNotification = "UIWindowDidResignKeyNotification";

// A window: the top of a view tree, hidden until made visible. Its root view
// controller's view fills it; the root controller appears when the window
// shows and disappears when it hides. Touches enter the views through their
// window (beginTouchAtPoint and the rest, or tapAtPoint).
class UIWindow : public UIView {
 public:
  UIWindow();
  explicit UIWindow(const CGRect& frame);
  ~UIWindow() override;

  std::shared_ptr<UIViewController> rootViewController() const { return root_; }
  // Replaces the root: the old root's view leaves, the new one's fills the
  // window (behind every other subview); appearance calls while visible.
  void setRootViewController(std::shared_ptr<UIViewController> controller);

  // Shows the window and makes it the application's key window.
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  UIWindowLevel windowLevel() const { return level_; }
  void setWindowLevel(UIWindowLevel level) { level_ = level; }
  void setHidden(bool hidden) override;

  UIResponder* nextResponder() const override;

  // --- Touches (window coordinates); one touch at a time ---
  // Hit-tests the point and starts a touch there: the gesture recognizers of
  // the hit view and its ancestors get it first, then the view. nullptr when
  // no view takes the point, and while the application ignores interaction
  // events (a touch under way still moves and ends).
  std::shared_ptr<UITouch> beginTouchAtPoint(const CGPoint& point);
  void moveTouch(const std::shared_ptr<UITouch>& touch, const CGPoint& point);
  void endTouch(const std::shared_ptr<UITouch>& touch);
  void cancelTouch(const std::shared_ptr<UITouch>& touch);
  // A whole tap (begin and end at the point); answers the view that took it.
  std::shared_ptr<UIView> tapAtPoint(const CGPoint& point);
  // Whether a touch is in progress.
  bool hasActiveTouch() const { return active_ != nullptr; }

 private:
  struct TouchState;
  void finishTouch();
  void recognizerDidRecognize(UIGestureRecognizer& recognizer);

  std::shared_ptr<UIViewController> root_;
  UIWindowLevel level_ = UIWindowLevelNormal;
  std::shared_ptr<TouchState> active_;
  // The last tap that ended (a touch that stayed put): where, when, its count.
  CGPoint lastTapPoint_{};
  double lastTapTime_ = -1;
  int lastTapCount_ = 0;
};
