#include "broadcast/NQPageVideoViewController.h"

#include <cmath>

#include "broadcast/NQBroadcastViewController.h"
#include "broadcast/NQLivePlayViewController.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "news/NQLMGridViewController.h"
#include "news/VQNewsListViewController.h"
#include "portal/RUVKModel.h"
#include "portal/UIColor+QELA.h"
#include "portal/UIImage+XB.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

namespace {

constexpr double kVideoTabBarHeight = 32;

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
  if (!pageViewController_) pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
  return pageViewController_;
}

void NQPageVideoViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  auto root = view();
  const CGSize size = root->bounds().size;

  segment_ = std::make_shared<XBScrollSegmentControl>(CGRectMake(0, 0, size.width, kVideoTabBarHeight));
  segment_->setBackgroundColor(UIColor_QELA::bgSegmentGrayColor());
  segment_->setDelegate(std::weak_ptr<XBScrollSegmentControlDelegate>(self<NQPageVideoViewController>()));
  segment_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
  root->addSubview(segment_);

  auto pages = pageViewController();
  addChildViewController(pages);
  pages->view()->setFrame(
      CGRectMake(0, kVideoTabBarHeight, size.width, size.height - kVideoTabBarHeight - 64 - 49));
  pages->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
  root->addSubview(pages->view());
  pages->didMoveToParentViewController(self<NQPageVideoViewController>());
  pages->setDelegate(std::weak_ptr<RUVKLazyloadPageViewControllerDelegate>(self<NQPageVideoViewController>()));
  pages->setDataSource(std::weak_ptr<RUVKLazyloadPageViewControllerDataSource>(self<NQPageVideoViewController>()));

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
  if (auto tv = std::dynamic_pointer_cast<NQLivePlayViewController>(pageViewController_->visibleController()))
    tv->play();
}

void NQPageVideoViewController::stopPlay() {
  if (!pageViewController_) return;
  if (auto tv = std::dynamic_pointer_cast<NQLivePlayViewController>(pageViewController_->visibleController()))
    tv->stopPlay();
}

double NQPageVideoViewController::segmentItemWidth() {
  return std::floor(view()->bounds().size.width / 5);
}

// --- Segment bar ---

std::uint64_t NQPageVideoViewController::numberOfSectionsInSegmentControl(
    const std::shared_ptr<XBScrollSegmentControl>&) {
  return categorys_.size();
}

CGSize NQPageVideoViewController::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                    std::uint64_t) {
  return CGSizeMake(segmentItemWidth(), kVideoTabBarHeight);
}

std::shared_ptr<UIControl> NQPageVideoViewController::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  if (index >= categorys_.size()) return nullptr;
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, segmentItemWidth(), kVideoTabBarHeight));
  button->setTitle_forState(categorys_[index], UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  button->setTitleColor_forState(UIColor::darkGrayColor(), UIControlStateNormal);
  button->setTitleColor_forState(UIColor_QELA::mainColor(), UIControlStateSelected);
  CGRect frame = button->frame();
  frame.size.height = kVideoTabBarHeight;
  button->setFrame(frame);
  button->setBackgroundImage_forState(
      UIImage_XB::imageWithColor_size(UIColor_QELA::bgSegmentGrayColor(), frame.size), UIControlStateNormal);
  button->setBackgroundImage_forState(UIImage_XB::imageWithColor_size(UIColorRGB255(239, 239, 239), frame.size),
                                      UIControlStateSelected);
  return button;
}

void NQPageVideoViewController::segmentControl_didSelectedAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                  std::uint64_t index) {
  pageViewController()->setCurrentPage(index);
}

// --- Pages ---

std::uint64_t NQPageVideoViewController::numberOfPagesInController(
    const std::shared_ptr<RUVKLazyloadPageViewController>&) {
  return categorys_.size();
}

std::shared_ptr<UIViewController> NQPageVideoViewController::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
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

void NQPageVideoViewController::pageController_scrollToPageAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  if (segment_) segment_->selectItemAtIndex_notify_animation(index, false, true);
}
