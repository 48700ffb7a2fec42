#pragma once

#include "Common/Base/KDBaseViewController.h"

// The personal centre, tab 4 of the root tab container. Its header, rows and
// buttons come with its own work; until then it shows its name.
class VQSettingViewController : public KDBaseViewController {
 public:
  VQSettingViewController() = default;
  void viewDidLoad() override;
};
