#include "account/VQSubjectVoteListViewController.h"

#include "shell/NeighbourNote.h"

void VQSubjectVoteListViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  if (colTitle_) setTitle(*colTitle_);
  NeighbourNote::show(*this, colTitle_.value_or(""));
}
