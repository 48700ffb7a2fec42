#pragma once

#include <memory>

#include "Common/Base/KDBaseViewController.h"

class ChangeIndexDelegate;

// The home page, tab 0 of the root tab container. Its banners, rows and
// service grid come with the home page's own work; until then it shows its
// name.
class VQMainViewController : public KDBaseViewController {
 public:
  VQMainViewController() = default;

  // The container that switches tabs for the home page.
  std::shared_ptr<ChangeIndexDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ChangeIndexDelegate> delegate) { delegate_ = std::move(delegate); }

  void viewDidLoad() override;

 private:
  std::weak_ptr<ChangeIndexDelegate> delegate_;
};
