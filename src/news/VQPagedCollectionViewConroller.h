#pragma once

#include "Common/Base/KDBaseViewController.h"

// The favourites screen: pages between the news and the video favourites.
// Until the full screen is built it shows its title and the two pages' names.
class VQPagedCollectionViewConroller : public KDBaseViewController {
 public:
  VQPagedCollectionViewConroller() = default;

  void viewDidLoad() override;
};
