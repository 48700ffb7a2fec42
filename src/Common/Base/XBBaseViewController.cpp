/*
 * Sets the on-screen flag after the base viewDidAppear runs and clears it after the base
 * viewDidDisappear.
 */
#include "Common/Base/XBBaseViewController.h"

void XBBaseViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  isViewAppeared_ = true;
}

void XBBaseViewController::viewDidDisappear(bool animated) {
  UIViewController::viewDidDisappear(animated);
  isViewAppeared_ = false;
}
