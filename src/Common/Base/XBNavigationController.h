#pragma once

#include <memory>

#include "uikit/UINavigationController.h"

// A navigation controller that rotates, but only to upright portrait.
// No screen uses it.
class XBNavigationController : public UINavigationController {
 public:
  using UINavigationController::UINavigationController;

  bool shouldAutorotate() const override { return true; }
  unsigned supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskPortrait; }
  bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const override {
    return orientation == UIInterfaceOrientationPortrait;
  }
};
