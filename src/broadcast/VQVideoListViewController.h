#pragma once

#include <memory>

#include "news/VQNewsListViewController.h"

// An on-demand list: the column news list of one on-demand category, its rows
// paged through "vodlist.php" and its banners from "vodimg.php".
class VQVideoListViewController : public VQNewsListViewController {
 public:
  VQVideoListViewController() = default;

  // The loader (made on first use): "vodlist.php" of the API base, page size
  // 10 (never sent), items read as VQNewsObj.
  std::shared_ptr<XBListFetcher> listFetcher() override;
  // The category's banners ("vodimg.php" by the category's id); a failure
  // keeps the ones shown.
  void requestWeb() override;

 private:
  std::shared_ptr<XBListFetcher> videoListFetcher_;
};
