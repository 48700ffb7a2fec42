#include "news/VQPagedCollectionViewConroller.h"

#include "shell/NeighbourNote.h"

void VQPagedCollectionViewConroller::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setTitle(std::string("我的收藏"));
  NeighbourNote::show(*this, "新闻 | 视频");
}
