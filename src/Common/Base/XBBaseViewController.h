#pragma once

#include "uikit/UIViewController.h"

// The lowest screen base: records whether the view is on screen.
class XBBaseViewController : public UIViewController {
 public:
  XBBaseViewController() = default;

  // True from viewDidAppear until viewDidDisappear. Overrides of the two
  // appearance calls call these first.
  bool isViewAppeared() const { return isViewAppeared_; }

  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  bool isViewAppeared_ = false;
};
