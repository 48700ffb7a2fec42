/*
 * Adds a scroll view that matches and follows the loaded view's size, after the base set-up.
 * scrollView stays null until viewDidLoad runs.
 */
#include "Common/Base/KDScroolViewController.h"

#include "uikit/UIScrollView.h"

void KDScroolViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  auto scroll = std::make_shared<UIScrollView>(view()->bounds());
  scroll->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  scrollView = scroll;
  view()->addSubview(scroll);
}
