#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "framework/RUVKLazyloadPageViewController.h"
#include "framework/SegmentPager.h"
#include "framework/XBScrollSegmentControl.h"

class RUVKModel;

// The on-demand pager "点播": the portal's on-demand categories ("vodlm.php")
// on a segment bar over one on-demand list per category, made as its page is
// first shown. A failed category request leaves it without tabs or pages.
class VQPagedVideoViewController : public KDBaseViewController,
                                   public SegmentPager::PagerDelegate<VQPagedVideoViewController> {
 public:
  VQPagedVideoViewController() = default;

  // The categories of the last successful reply.
  const std::vector<std::shared_ptr<RUVKModel>>& categorys() const { return categorys_; }
  const std::shared_ptr<XBScrollSegmentControl>& segment() const { return segment_; }
  // The page container (made on first use).
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // XBScrollSegmentControlDelegate:
  // The category's name at 14 points, 20 wider.
  CGSize segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                           std::uint64_t index) override;
  std::shared_ptr<UIControl> segmentControl_itemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                                        std::uint64_t index) override;

  // RUVKLazyloadPageViewControllerDataSource and delegate:
  // A new on-demand list on the category at the index.
  std::shared_ptr<UIViewController> pageController_viewControllerAtIndex(
      const std::shared_ptr<RUVKLazyloadPageViewController>& controller, std::uint64_t index) override;

 private:
  std::optional<std::string> titleAtIndex(std::uint64_t index) const;

  std::vector<std::shared_ptr<RUVKModel>> categorys_;
  std::shared_ptr<XBScrollSegmentControl> segment_;
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController_;
};
