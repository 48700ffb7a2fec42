#pragma once

#include <memory>

#include "Common/Base/KDBaseViewController.h"

class UIButton;
class UIViewController;

// The video tab. A bar of two categories: "电视", the live television page,
// which until the full tab is built is a note whose playing state play and
// stopPlay set, and "电台", the radio page.
class NQPageVideoViewController : public KDBaseViewController {
 public:
  NQPageVideoViewController() = default;

  // Tells the live television page to play when it is the visible page.
  void play();
  // Tells the live television page to stop when it is the visible page.
  void stopPlay();

  // Whether the live television page plays.
  bool isLivePlaying() const { return livePlaying_; }
  // The radio page while "电台" is chosen, else nullptr.
  std::shared_ptr<UIViewController> radioPage() const { return radioPage_; }
  // Shows the category: 0 television, 1 radio.
  void showCategory(int index);

  void viewDidLoad() override;

 private:
  void showState();
  void categoryTapped(const std::shared_ptr<NSObject>& sender);
  bool livePlaying_ = false;
  std::shared_ptr<UIButton> tvButton_;
  std::shared_ptr<UIButton> radioButton_;
  std::shared_ptr<UIViewController> radioPage_;
};
