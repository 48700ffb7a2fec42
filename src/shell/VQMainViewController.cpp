#include "shell/VQMainViewController.h"

#include "shell/NeighbourNote.h"

void VQMainViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  NeighbourNote::show(*this, "首页");
}
