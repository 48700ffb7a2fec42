#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "framework/RUVKLazyloadPageViewController.h"
#include "framework/SegmentPager.h"
#include "framework/XBScrollSegmentControl.h"

// The video tab: five fixed categories on a segment bar over lazily made
// pages: live TV, radio, the on-demand columns and two column news lists.
// It passes the root container's play and stop on to the TV page when that
// page is the one shown.
class NQPageVideoViewController : public KDBaseViewController,
                                  public SegmentPager::PagerDelegate<NQPageVideoViewController> {
 public:
  NQPageVideoViewController() = default;

  const std::vector<std::string>& categorys() const { return categorys_; }
  const std::shared_ptr<XBScrollSegmentControl>& segment() const { return segment_; }
  // The page container (made on first use).
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController();

  // Plays the TV page when it is the page shown; otherwise nothing.
  void play();
  // Stops the TV page when it is the page shown; otherwise nothing.
  void stopPlay();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // XBScrollSegmentControlDelegate:
  CGSize segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                           std::uint64_t index) override;
  std::shared_ptr<UIControl> segmentControl_itemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                                        std::uint64_t index) override;

  // RUVKLazyloadPageViewControllerDataSource and delegate:
  // A new page for the index each time (none beyond the five).
  std::shared_ptr<UIViewController> pageController_viewControllerAtIndex(
      const std::shared_ptr<RUVKLazyloadPageViewController>& controller, std::uint64_t index) override;

 private:
  double segmentItemWidth();

  std::vector<std::string> categorys_;
  std::shared_ptr<XBScrollSegmentControl> segment_;
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController_;
};
