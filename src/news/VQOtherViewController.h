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

// The news sub-columns of one column ("xwlm.php") as a segment bar over
// lazily made column news lists, under a title view with a second title.
// The sub-columns are asked for once at load; a failure leaves an empty bar.
// The lists of the columns "46", "72", "87" and "99" are of kinds 1 to 4,
// which fixes the favourite type of every article opened from them.
class VQOtherViewController : public KDBaseViewController, public SegmentPager::PagerDelegate<VQOtherViewController> {
 public:
  VQOtherViewController() = default;

  // The column whose sub-columns become the pages (set before load); without
  // one nothing is asked for.
  const std::optional<std::string>& lmid() const { return lmid_; }
  void setLmid(std::optional<std::string> lmid) { lmid_ = std::move(lmid); }
  // The second title of the navigation title view.
  const std::optional<std::string>& cusTitle() const { return cusTitle_; }
  void setCusTitle(std::optional<std::string> title) { cusTitle_ = std::move(title); }

  // The sub-columns of the last successful reply.
  const std::vector<std::shared_ptr<RUVKModel>>& categorys() const { return categorys_; }
  const std::shared_ptr<XBScrollSegmentControl>& segment() const { return segment_; }
  // The paging container (made on first use).
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController();

  // The column kind of the pages of a column: 1 to 4 for "46", "72", "87",
  // "99", else 0.
  static long newsTypeForLmid(const std::optional<std::string>& lmid);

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
  void requestSegments();
  std::shared_ptr<RUVKModel> categoryAtIndex(std::uint64_t index) const;

  std::optional<std::string> lmid_;
  std::optional<std::string> cusTitle_;
  std::vector<std::shared_ptr<RUVKModel>> categorys_;
  std::shared_ptr<XBScrollSegmentControl> segment_;
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController_;
};
