#pragma once

#include "Common/Base/KDBaseViewController.h"

// The community tab: forum categories and posts. Until the full tab is
// built it shows its name.
class NQPagedHuDongViewController : public KDBaseViewController {
 public:
  NQPagedHuDongViewController() = default;
  void viewDidLoad() override;
};
