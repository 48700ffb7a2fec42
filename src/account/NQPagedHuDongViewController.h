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

class FCUser;
class RUVKModel;
class UIImageView;

// The community tab: the community's categories as a segment bar over
// lazily made pages, one per category: the vote topics for "73", the forum
// web page for "60", the post list of the category for any other. The
// categories are asked for once at load; a failure shows the load-failure
// image, whose tap asks again.
class NQPagedHuDongViewController : public KDBaseViewController,
                                    public SegmentPager::PagerDelegate<NQPagedHuDongViewController> {
 public:
  NQPagedHuDongViewController() = default;

  // The categories of the last successful reply, in its order.
  const std::vector<std::shared_ptr<RUVKModel>>& categorys() const { return categorys_; }
  const std::shared_ptr<XBScrollSegmentControl>& segment() const { return segment_; }
  // The paging container (made on first use).
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController();
  // The load-failure image (made on first use, hidden).
  std::shared_ptr<UIImageView> refreshBtn();

  // Asks for the categories under a progress overlay.
  void requestWeb();
  // The load-failure image was tapped: asks again.
  void refreshAction(const std::shared_ptr<NSObject>& sender);

  // The forum bridge's address for a category: the category id and, with a
  // user, the user's name and password, each as an encoded query value.
  // Never log it: it can carry the password.
  static std::string forumURLString(const std::optional<std::string>& categoryId, const std::shared_ptr<FCUser>& user);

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
  // The width of an equal slot while fewer than 5 categories share the bar.
  double equalSlotWidth();

  std::vector<std::shared_ptr<RUVKModel>> categorys_;
  std::shared_ptr<XBScrollSegmentControl> segment_;
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController_;
  std::shared_ptr<UIImageView> refreshBtn_;
};
