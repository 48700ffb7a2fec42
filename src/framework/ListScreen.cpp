#include "framework/ListScreen.h"

#include "framework/LoopScrollView.h"
#include "framework/ProgressOverlay.h"
#include "framework/UIScrollView+StatusController.h"
#include "framework/XBScrollViewStatusController.h"
#include "graphics/UIImage.h"
#include "uikit/UIScrollView.h"

namespace ListScreen {

void addStatusController(const std::shared_ptr<UIScrollView>& scrollView) {
  UIScrollView_StatusController::addStatusController(scrollView)->setTextForContentEmpty(std::string());
}

void showStatus(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<XBListFetcher>& fetcher,
                bool loadMore) {
  if (auto status = UIScrollView_StatusController::statusController(scrollView))
    status->showScrollViewStatusWithListFetcher_loadMore(fetcher, loadMore);
}

void hideOverlays() { ProgressOverlay::hideAll(); }

std::shared_ptr<UIView> bannerHeader(double width, double height, std::weak_ptr<AdViewDelegate> delegate,
                                     std::shared_ptr<AdView>& adView) {
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, width, height));
  auto banner = std::make_shared<AdView>(header->bounds());
  banner->setShowInfoView(true);
  banner->scrollView()->setPageControlPostion(2);
  banner->setDelegate(std::move(delegate));
  banner->setDefaultImage(UIImage::imageNamed("defaultimaglarge"));
  header->addSubview(banner);
  banner->reloadData();
  adView = banner;
  return header;
}

}  // namespace ListScreen
