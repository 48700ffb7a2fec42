#include "account/NQPagedHuDongViewController.h"

#include "shell/NeighbourNote.h"

void NQPagedHuDongViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  NeighbourNote::show(*this, "互动");
}
