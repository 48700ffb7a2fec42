#include "news/VQPagedNewsViewController.h"

#include "shell/NeighbourNote.h"

void VQPagedNewsViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  NeighbourNote::show(*this, "资讯 栏目 " + typeLmid_.value_or(""));
}
