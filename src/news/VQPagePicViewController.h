#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "framework/RUVKLazyloadPageViewController.h"
#include "framework/SegmentPager.h"
#include "framework/XBScrollSegmentControl.h"

class RUVKModel;

// The picture gallery: the portal's picture channels ("imglm.php") as a
// segment bar over lazily made picture lists, one per channel, under the
// title view "图览". The channels are asked for once at load; a failure
// leaves the gallery without tabs, silently.
class VQPagePicViewController : public KDBaseViewController,
                                public SegmentPager::PagerDelegate<VQPagePicViewController> {
 public:
  VQPagePicViewController() = default;

  // The channels of the last successful reply.
  const std::vector<std::shared_ptr<RUVKModel>>& categorys() const { return categorys_; }
  const std::shared_ptr<XBScrollSegmentControl>& segment() const { return segment_; }
  // The paging container (made on first use).
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // XBScrollSegmentControlDelegate:
  CGSize segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                           std::uint64_t index) override;
  std::shared_ptr<UIControl> segmentControl_itemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                                        std::uint64_t index) override;

  // RUVKLazyloadPageViewControllerDataSource and delegate:
  std::shared_ptr<UIViewController> pageController_viewControllerAtIndex(
      const std::shared_ptr<RUVKLazyloadPageViewController>& controller, std::uint64_t index) override;

 private:
  std::shared_ptr<RUVKModel> categoryAtIndex(std::uint64_t index) const;

  std::vector<std::shared_ptr<RUVKModel>> categorys_;
  std::shared_ptr<XBScrollSegmentControl> segment_;
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController_;
};
