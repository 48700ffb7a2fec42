#pragma once

#include <functional>

#include "Common/Base/KDBaseViewController.h"

// The log-in screen. Until the full screen is built it only shows its title;
// loginBlock is kept for the caller's after-login step.
class VQLoginViewController : public KDBaseViewController {
 public:
  VQLoginViewController() = default;

  // Run after a successful log-in or registration (empty: none).
  const std::function<void()>& loginBlock() const { return loginBlock_; }
  void setLoginBlock(std::function<void()> block) { loginBlock_ = std::move(block); }

  void viewDidLoad() override;

 private:
  std::function<void()> loginBlock_;
};
