#include "account/VQLoginViewController.h"

#include "shell/NeighbourNote.h"

void VQLoginViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setTitle(std::string("登录"));
  NeighbourNote::show(*this, "登录");
}
