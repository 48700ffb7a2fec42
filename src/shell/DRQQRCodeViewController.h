#pragma once

#include "Common/Base/KDBaseViewController.h"

// The QR scanner, opened from the root tab container's left bar button. The
// camera, scan line and photo decoding come with its own work; until then it
// shows its title.
class DRQQRCodeViewController : public KDBaseViewController {
 public:
  DRQQRCodeViewController() = default;
  void viewDidLoad() override;
};
