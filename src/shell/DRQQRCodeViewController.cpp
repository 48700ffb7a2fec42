#include "shell/DRQQRCodeViewController.h"

#include "shell/NeighbourNote.h"

void DRQQRCodeViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setTitle(std::string("二维码"));
  NeighbourNote::show(*this, "扫描二维码");
}
