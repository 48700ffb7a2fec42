#pragma once

#include "Common/Base/KDBaseViewController.h"

// The video tab. Its first page is the live television page; until the full
// tab is built that page is a note whose playing state play and stopPlay set.
class NQPageVideoViewController : public KDBaseViewController {
 public:
  NQPageVideoViewController() = default;

  // Tells the live television page to play when it is the visible page.
  void play();
  // Tells the live television page to stop when it is the visible page.
  void stopPlay();

  // Whether the live television page plays.
  bool isLivePlaying() const { return livePlaying_; }

  void viewDidLoad() override;

 private:
  void showState();
  bool livePlaying_ = false;
};
