#include "account/VQUserInfoViewController.h"

#include "shell/NeighbourNote.h"

void VQUserInfoViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  NeighbourNote::show(*this, "用户 " + uid_.value_or(""));
}
