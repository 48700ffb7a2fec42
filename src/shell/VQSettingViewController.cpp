#include "shell/VQSettingViewController.h"

#include "shell/NeighbourNote.h"

void VQSettingViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  NeighbourNote::show(*this, "我的");
}
