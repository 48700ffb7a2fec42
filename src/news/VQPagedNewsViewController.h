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

class NSObject;
class RUVKModel;
class UIImageView;

// The news tab: the sub-columns of a parent column as a segment bar over
// lazily made column news lists, one page per sub-column. The sub-columns
// are asked for once at load; a failure shows the load-failure image, whose
// tap asks again.
class VQPagedNewsViewController : public KDBaseViewController,
                                  public SegmentPager::PagerDelegate<VQPagedNewsViewController> {
 public:
  VQPagedNewsViewController() = default;

  // The parent column whose sub-columns become the pages (set before load).
  const std::optional<std::string>& typeLmid() const { return typeLmid_; }
  void setTypeLmid(std::optional<std::string> lmid) { typeLmid_ = std::move(lmid); }

  // The sub-columns of the last successful reply; nothing before it.
  const std::optional<std::vector<std::shared_ptr<RUVKModel>>>& categorys() const { return categorys_; }
  const std::shared_ptr<XBScrollSegmentControl>& segment() const { return segment_; }
  // The paging container (made on first use).
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController();
  // The load-failure image (made on first use, hidden).
  std::shared_ptr<UIImageView> refreshBtn();
  // The one width of every segment item, fixed by its first computation.
  double segmentwidth() const { return segmentwidth_; }

  // Asks for the sub-columns under a progress overlay.
  void requestWeb();
  // The load-failure image was tapped.
  void refreshAction(const std::shared_ptr<NSObject>& sender);
  // The widths of the sub-columns' names at 14 points, summed.
  double getTotalWidth();

  void viewDidLoad() override;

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
  std::optional<std::string> titleAtIndex(std::uint64_t index) const;

  std::optional<std::string> typeLmid_;
  std::optional<std::vector<std::shared_ptr<RUVKModel>>> categorys_;
  std::shared_ptr<XBScrollSegmentControl> segment_;
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController_;
  std::shared_ptr<UIImageView> refreshBtn_;
  double segmentwidth_ = 0;
};
