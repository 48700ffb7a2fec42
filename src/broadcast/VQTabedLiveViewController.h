#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "framework/RUVKPageViewController.h"
#include "framework/XBScrollSegmentControl.h"

// "直播": two tabs over a segment bar, the TV channel list ("电视") and the
// second radio list ("电台"), both made at once. Only the bar turns the
// pages; swiping is off.
class VQTabedLiveViewController : public KDBaseViewController,
                                  public XBScrollSegmentControlDelegate,
                                  public RUVKPageViewControllerDelegate {
 public:
  VQTabedLiveViewController() = default;

  const std::vector<std::string>& categorys() const { return categorys_; }
  const std::shared_ptr<XBScrollSegmentControl>& segment() const { return segment_; }
  const std::shared_ptr<RUVKPageViewController>& pageContorller() const { return pageContorller_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // XBScrollSegmentControlDelegate:
  std::uint64_t numberOfSectionsInSegmentControl(const std::shared_ptr<XBScrollSegmentControl>& control) override;
  // Half the screen's width (whole points) for each tab.
  CGSize segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                           std::uint64_t index) override;
  std::shared_ptr<UIControl> segmentControl_itemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                                        std::uint64_t index) override;
  void segmentControl_didSelectedAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                         std::uint64_t index) override;

 private:
  std::vector<std::string> categorys_;
  std::shared_ptr<XBScrollSegmentControl> segment_;
  std::shared_ptr<RUVKPageViewController> pageContorller_;
};
