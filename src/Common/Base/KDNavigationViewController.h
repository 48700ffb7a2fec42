#pragma once

#include <memory>

#include "uikit/UINavigationController.h"

// The root navigation controller holding the whole screen stack: portrait
// only, status bar shown.
class KDNavigationViewController : public UINavigationController {
 public:
  using UINavigationController::UINavigationController;

  unsigned supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskPortrait; }
  bool prefersStatusBarHidden() const override { return false; }
};
