#include "broadcast/NQPageVideoViewController.h"

#include "shell/NeighbourNote.h"

void NQPageVideoViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  showState();
}

void NQPageVideoViewController::play() {
  livePlaying_ = true;
  showState();
}

void NQPageVideoViewController::stopPlay() {
  livePlaying_ = false;
  showState();
}

void NQPageVideoViewController::showState() {
  if (!isViewLoaded()) return;
  NeighbourNote::show(*this, livePlaying_ ? "直播 播放中" : "直播 已停止");
}
