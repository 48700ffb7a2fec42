#pragma once

#include <memory>

#include "foundation/NSObject.h"

class UIGestureRecognizer;
class UIImageView;
class UIWindow;

// The floating radio button: a 50 × 50 disc with an animated note in a window
// of its own above every screen. The radio player shows it while it plays
// and hides it when it pauses; a drag moves it and drops it on an edge band;
// a tap pauses the radio and posts "FloatButtonCloseBroadcast".
class DrqFloatView : public NSObject {
 public:
  // The button, made on first use (and then shown at once, as key window).
  static std::shared_ptr<DrqFloatView> sharedInstance();

  DrqFloatView() = default;
  // Builds the window at (15, H − 140) of the main screen.
  void initWithButtonImage();

  void showFloatView();
  void hideFloatView();

  // Drag handling: every report of the pan moves the window over 0.25 s.
  void panImgV(const std::shared_ptr<NSObject>& sender);
  // Drops the window on the nearest edge band.
  void moveEndWithMoveView(const std::shared_ptr<UIWindow>& moveView);
  // Pauses the radio and tells the pages.
  void tapImgV(const std::shared_ptr<NSObject>& sender);

  const std::shared_ptr<UIWindow>& boardWindow() const { return boardWindow_; }
  const std::shared_ptr<UIImageView>& boardView() const { return boardView_; }
  const std::shared_ptr<UIImageView>& floatImageView() const { return floatImageView_; }

  // Drops the instance (its window hides); the next use makes a new one.
  static void resetForTesting();

 private:
  std::shared_ptr<UIWindow> boardWindow_;
  std::shared_ptr<UIImageView> boardView_;
  std::shared_ptr<UIImageView> floatImageView_;
  double windowWidth_ = 0;
  double windowHight_ = 0;
};
