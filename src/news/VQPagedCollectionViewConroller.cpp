/*
 * Builds the favourites screen from two fixed tabs, made in viewDidLoad. Each tab is backed in a
 * lazy pager by a VQCollectionViewController of that tab's type. The bar button alternates between
 * Edit, which calls deleteBarButtonAction, and Done, which calls completeBarButtonAction. Each
 * action puts in the other button and turns editing on or off for the table of the page visible at
 * that moment. currentIndex_ follows page swipes, so moving to another page brings the Edit button
 * back.
 */
#include "news/VQPagedCollectionViewConroller.h"

#include <cmath>

#include "framework/SegmentPager.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "news/VQCollectionViewController.h"
#include "portal/UIColor+QELA.h"
#include "portal/VQCollectTypeObj.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"

std::shared_ptr<RUVKLazyloadPageViewController> VQPagedCollectionViewConroller::pageViewController() {
  if (!pageViewController_) pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
  return pageViewController_;
}

void VQPagedCollectionViewConroller::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  // The tabs are filled before the bar and the pager are built, so the reloads below see both
  // entries.
  categorys_ = {VQCollectTypeObj::InitWithType_name(0, std::string("新闻")),
                VQCollectTypeObj::InitWithType_name(1, std::string("视频"))};
  setAutomaticallyAdjustsScrollViewInsets(false);
  // The full screen: the pages end at the bottom of the area under the bars.
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  auto me = self<VQPagedCollectionViewConroller>();
  segment_ = SegmentPager::addSegmentBar(*this, me, kSegmentHeight);
  auto pages = pageViewController();
  // The screen is passed as both the pager's delegate and its data source.
  SegmentPager::addPages(me, pages, size.height - 64 - kSegmentHeight, me, me, kSegmentHeight);

  // The tabs are fixed, so the bar and the pages are loaded here at once, with no request to wait
  // for.
  segment_->reloadData();
  pages->reloadControllers();
  // The screen starts on the first tab, so a later swipe to page 0 does not count as a change.
  currentIndex_ = 0;
  showEditButton();
}

void VQPagedCollectionViewConroller::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  setTitle(std::string("我的收藏"));
}

void VQPagedCollectionViewConroller::showEditButton() {
  // A new Edit item replaces whatever button was there, Done included.
  navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
      UIBarButtonSystemItemEdit, UITargetAction::make(self<VQPagedCollectionViewConroller>(),
                                                      &VQPagedCollectionViewConroller::deleteBarButtonAction)));
}

std::shared_ptr<UITableView> VQPagedCollectionViewConroller::visibleTable() const {
  // The visible page may not be a VQCollectionViewController, in which case the cast gives nullptr
  // and no table is used.
  auto list = pageViewController_
                  ? std::dynamic_pointer_cast<VQCollectionViewController>(pageViewController_->visibleController())
                  : nullptr;
  return list ? list->tableView() : nullptr;
}

void VQPagedCollectionViewConroller::deleteBarButtonAction(const std::shared_ptr<NSObject>&) {
  // The button switches to Done even when no visible table was found.
  if (auto table = visibleTable()) table->setEditing_animated(true, true);
  navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
      UIBarButtonSystemItemDone, UITargetAction::make(self<VQPagedCollectionViewConroller>(),
                                                      &VQPagedCollectionViewConroller::completeBarButtonAction)));
}

void VQPagedCollectionViewConroller::completeBarButtonAction(const std::shared_ptr<NSObject>&) {
  if (auto table = visibleTable()) table->setEditing_animated(false, true);
  showEditButton();
}

// --- Segment bar ---

CGSize VQPagedCollectionViewConroller::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                         std::uint64_t) {
  // Each tab gets half the width, rounded down (375 gives 187), and is 30 high.
  return CGSizeMake(std::floor(view()->bounds().size.width / 2), 30);
}

std::shared_ptr<UIControl> VQPagedCollectionViewConroller::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  const CGSize size = CGSizeMake(std::floor(view()->bounds().size.width / 2), kSegmentHeight);
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, size.width, size.height));
  // An index past the tabs gives a button without a title.
  button->setTitle_forState(index < categorys_.size() ? categorys_[index]->name : std::nullopt, UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  button->setTitleColor_forState(UIColor::darkGrayColor(), UIControlStateNormal);
  // The selected tab shows its title in the main colour; the others stay dark grey.
  button->setTitleColor_forState(UIColor_QELA::mainColor(), UIControlStateSelected);
  SegmentPager::setItemBackgrounds(*button, size);
  return button;
}

// --- Pages ---

std::shared_ptr<UIViewController> VQPagedCollectionViewConroller::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  // An index past the two tabs gives no page.
  if (index >= categorys_.size()) return nullptr;
  auto list = std::make_shared<VQCollectionViewController>();
  list->setType(categorys_[index]->type);
  return list;
}

void VQPagedCollectionViewConroller::pageController_scrollToPageAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  // Edit is only restored when the page really changes, so settling again on the same page keeps
  // Done.
  if (index != currentIndex_) {
    currentIndex_ = index;
    showEditButton();
  }
  // The bar follows on every call, even when the index is unchanged.
  SegmentPager::followPage(segment_, index);
}
