/*
 * Builds the video tab: a segment bar of five fixed titles over a lazily loaded page container,
 * with this controller handed to the pager helpers as owner and delegate. viewDidLoad adds the
 * bar, then the pages, then fills categorys_ and reloads both, so items and pages are only asked
 * for once the titles exist. Pages are made by index in pageController_viewControllerAtIndex,
 * index 0 being the live TV page. Appearing and disappearing are forwarded as play and stop to
 * that TV page only while it is the visible page.
 */
#include "broadcast/NQPageVideoViewController.h"

#include <cmath>

#include "broadcast/NQBroadcastViewController.h"
#include "broadcast/NQLivePlayViewController.h"
#include "framework/SegmentPager.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "news/NQLMGridViewController.h"
#include "news/VQNewsListViewController.h"
#include "portal/RUVKModel.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

namespace {

constexpr double kVideoTabBarHeight = 32;

// Index 3 and 4 pages are the same list type and differ only in the mid and title passed here.
std::shared_ptr<UIViewController> videoTabColumnList(const char* mid, const char* title) {
  auto list = std::make_shared<VQNewsListViewController>();
  auto model = std::make_shared<RUVKModel>();
  model->mid = mid;
  list->setModel(model);
  list->setColTitle(title);
  return list;
}

}  // namespace

std::shared_ptr<RUVKLazyloadPageViewController> NQPageVideoViewController::pageViewController() {
  // Made on first call; play and stopPlay read the member directly and do nothing until
  // viewDidLoad has created it.
  if (!pageViewController_) pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
  return pageViewController_;
}

void NQPageVideoViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  auto me = self<NQPageVideoViewController>();
  segment_ = SegmentPager::addSegmentBar(*this, me, kVideoTabBarHeight);
  // 64 points of status and navigation bar and 49 of tab bar lie over the view.
  auto pages = pageViewController();
  // A 568-point-high view gives 568 − 32 − 64 − 49 = 423 points of page.
  SegmentPager::addPages(me, pages, view()->bounds().size.height - kVideoTabBarHeight - 64 - 49, me, me,
                         kVideoTabBarHeight);

  // The titles must be set before the reloads, since the bar sizes and builds its items by index
  // into categorys_.
  categorys_ = {"电视", "电台", "点播", "微视", "原创"};
  segment_->reloadData();
  pages->reloadControllers();
}

void NQPageVideoViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  play();
}

void NQPageVideoViewController::viewWillDisappear(bool animated) {
  KDBaseViewController::viewWillDisappear(animated);
  stopPlay();
}

void NQPageVideoViewController::play() {
  if (!pageViewController_) return;
  // The visible page is matched by type, so whichever TV page instance the container shows is
  // found; any other page fails the cast and nothing happens.
  if (auto tv = std::dynamic_pointer_cast<NQLivePlayViewController>(pageViewController_->visibleController()))
    tv->play();
}

void NQPageVideoViewController::stopPlay() {
  if (!pageViewController_) return;
  if (auto tv = std::dynamic_pointer_cast<NQLivePlayViewController>(pageViewController_->visibleController()))
    tv->stopPlay();
}

// Five equal items span the width, rounded down: 375 / 5 = 75, 414 / 5 = 82.8 → 82 points.
double NQPageVideoViewController::segmentItemWidth() { return std::floor(view()->bounds().size.width / 5); }

// --- Segment bar ---

CGSize NQPageVideoViewController::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                    std::uint64_t) {
  return CGSizeMake(segmentItemWidth(), kVideoTabBarHeight);
}

std::shared_ptr<UIControl> NQPageVideoViewController::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  // Indexes past the titles give no item.
  if (index >= categorys_.size()) return nullptr;
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, segmentItemWidth(), kVideoTabBarHeight));
  button->setTitle_forState(categorys_[index], UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  button->setTitleColor_forState(UIColor::darkGrayColor(), UIControlStateNormal);
  button->setTitleColor_forState(UIColor_QELA::mainColor(), UIControlStateSelected);
  // The backgrounds are sized from the button's final frame, whose height is set to the bar's 32
  // points.
  CGRect frame = button->frame();
  frame.size.height = kVideoTabBarHeight;
  button->setFrame(frame);
  SegmentPager::setItemBackgrounds(*button, frame.size);
  return button;
}

// --- Pages ---

std::shared_ptr<UIViewController> NQPageVideoViewController::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  // Each call makes a new controller; nothing is cached here. The order matches categorys_.
  switch (index) {
    case 0:
      return std::make_shared<NQLivePlayViewController>();
    case 1:
      return std::make_shared<NQBroadcastViewController>();
    case 2:
      return std::make_shared<NQLMGridViewController>();
    case 3:
      return videoTabColumnList("70", "微视");
    case 4:
      return videoTabColumnList("71", "原创");
    default:
      return nullptr;
  }
}
