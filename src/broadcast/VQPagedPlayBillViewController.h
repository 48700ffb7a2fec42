#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "foundation/NSDate.h"
#include "framework/RUVKLazyloadPageViewController.h"
#include "framework/SegmentPager.h"
#include "framework/XBScrollSegmentControl.h"

class VQDateObj;
class VQLiveObj;
class VQLivePlayerViewController;

// The schedule pager of the live player screen: seven day tabs ("今天",
// "昨天", "前天", then MM-dd) over one schedule list per day, today first.
// The pages are live schedules, or per-programme ones for channel type 1.
class VQPagedPlayBillViewController : public KDBaseViewController,
                                      public SegmentPager::PagerDelegate<VQPagedPlayBillViewController> {
 public:
  VQPagedPlayBillViewController() = default;

  static constexpr std::size_t kDays = 7;

  const std::shared_ptr<VQLiveObj>& liveObj() const { return liveObj_; }
  void setLiveObj(std::shared_ptr<VQLiveObj> liveObj) { liveObj_ = std::move(liveObj); }
  std::shared_ptr<VQLivePlayerViewController> player() const { return player_.lock(); }
  void setPlayer(std::weak_ptr<VQLivePlayerViewController> player) { player_ = std::move(player); }
  std::int32_t channeltype() const { return channeltype_; }
  void setChanneltype(std::int32_t type) { channeltype_ = type; }

  const std::vector<std::shared_ptr<VQDateObj>>& categorys() const { return categorys_; }
  const std::shared_ptr<XBScrollSegmentControl>& segment() const { return segment_; }
  // The day pages (made on first use).
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController();

  // The seven day tabs, from today back by calendar days in the device's
  // time zone.
  void initPlayDate();
  // The tabs for a moment taken as now.
  static std::vector<std::shared_ptr<VQDateObj>> playDatesFrom(const NSDate& now);

  void viewDidLoad() override;

  // XBScrollSegmentControlDelegate:
  // A seventh of the pager's width.
  CGSize segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                           std::uint64_t index) override;
  std::shared_ptr<UIControl> segmentControl_itemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                                        std::uint64_t index) override;

  // RUVKLazyloadPageViewControllerDataSource and delegate:
  // A new schedule list of the channel for the day at the index.
  std::shared_ptr<UIViewController> pageController_viewControllerAtIndex(
      const std::shared_ptr<RUVKLazyloadPageViewController>& controller, std::uint64_t index) override;

 private:
  std::shared_ptr<VQLiveObj> liveObj_;
  std::weak_ptr<VQLivePlayerViewController> player_;
  std::int32_t channeltype_ = 0;
  std::vector<std::shared_ptr<VQDateObj>> categorys_;
  std::shared_ptr<XBScrollSegmentControl> segment_;
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController_;
};
