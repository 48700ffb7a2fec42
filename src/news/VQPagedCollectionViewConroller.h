#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "framework/RUVKLazyloadPageViewController.h"
#include "framework/SegmentPager.h"
#include "framework/XBScrollSegmentControl.h"

class NSObject;
class UITableView;
class VQCollectTypeObj;

// The favourites screen "我的收藏": the tabs "新闻" (type 0) and "视频"
// (type 1) over a favourites list each, and an Edit/Done bar button that
// puts the visible list into editing and out of it.
class VQPagedCollectionViewConroller : public KDBaseViewController,
                                       public SegmentPager::PagerDelegate<VQPagedCollectionViewConroller> {
 public:
  VQPagedCollectionViewConroller() = default;

  static constexpr double kSegmentHeight = 32;

  // The tabs, in order (made when the view loads).
  const std::vector<std::shared_ptr<VQCollectTypeObj>>& categorys() const { return categorys_; }
  const std::shared_ptr<XBScrollSegmentControl>& segment() const { return segment_; }
  // The pager of the lists (made on first use).
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController();
  // The page the last swipe ended on.
  std::uint64_t currentIndex() const { return currentIndex_; }

  // The Edit button: the visible list edits; the button becomes Done.
  void deleteBarButtonAction(const std::shared_ptr<NSObject>& sender);
  // The Done button: the visible list stops editing; the button becomes Edit.
  void completeBarButtonAction(const std::shared_ptr<NSObject>& sender);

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
  void pageController_scrollToPageAtIndex(const std::shared_ptr<RUVKLazyloadPageViewController>& controller,
                                          std::uint64_t index) override;

 private:
  void showEditButton();
  // The visible list's table, or nullptr.
  std::shared_ptr<UITableView> visibleTable() const;

  std::vector<std::shared_ptr<VQCollectTypeObj>> categorys_;
  std::shared_ptr<XBScrollSegmentControl> segment_;
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController_;
  std::uint64_t currentIndex_ = 0;
};
