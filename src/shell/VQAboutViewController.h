#pragma once

#include "Common/Base/KDBaseViewController.h"

// The about page of the personal centre: the application's icon, name and
// slogan around the view's centre, laid out once when the view loads.
class VQAboutViewController : public KDBaseViewController {
 public:
  VQAboutViewController() = default;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
};
