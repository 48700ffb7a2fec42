#pragma once

#include <memory>

#include "Common/Base/KDBaseViewController.h"

class UIScrollView;

// A screen whose view holds one scroll view of its size. No screen uses it.
class KDScroolViewController : public KDBaseViewController {
 public:
  KDScroolViewController() = default;

  std::shared_ptr<UIScrollView> scrollView;

  void viewDidLoad() override;
};
