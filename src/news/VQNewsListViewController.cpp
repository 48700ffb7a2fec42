#include "news/VQNewsListViewController.h"

#include "portal/RUVKModel.h"
#include "shell/NeighbourNote.h"

void VQNewsListViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  NeighbourNote::show(*this, "栏目 " + (model_ && model_->mid ? *model_->mid : std::string()));
}

void VQNewsListViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  if (colTitle_) setTitle(*colTitle_);
}
