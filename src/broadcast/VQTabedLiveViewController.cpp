/*
 * Sets up the live tab screen: a two-item segment bar above a page controller that holds both
 * lists from the start. viewDidLoad adds the page controller as a child and fills its pages, and
 * only then sets categorys_ and reloads the bar. Selecting a bar item is the only way to turn the
 * page, since scrolling is disabled.
 */
#include "broadcast/VQTabedLiveViewController.h"

#include <cmath>

#include "broadcast/VQBroadcastViewController.h"
#include "broadcast/VQLiveListViewController.h"
#include "framework/SegmentPager.h"
#include "framework/VQTitleBaseView.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"

namespace {

constexpr double kTabedLiveBarHeight = 32;

// Half the application frame's width in whole points: 375 gives 187, so two items may leave a
// point unused.
double tabedLiveItemWidth() { return std::floor(UIScreen::mainScreen()->applicationFrame().size.width / 2); }

}  // namespace

void VQTabedLiveViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  auto root = view();
  const CGSize size = root->bounds().size;

  segment_ = SegmentPager::addSegmentBar(*this, self<VQTabedLiveViewController>(), kTabedLiveBarHeight);

  pageContorller_ = std::make_shared<RUVKPageViewController>();
  // Child containment order: addChildViewController, add the view, then
  // didMoveToParentViewController.
  addChildViewController(pageContorller_);
  pageContorller_->setDelegate(std::weak_ptr<RUVKPageViewControllerDelegate>(self<VQTabedLiveViewController>()));
  pageContorller_->setScrollEnabled(false);
  auto pages = pageContorller_->view();
  // Pages start right under the 32-point bar and fill the rest of the view's height.
  pages->setFrame(CGRectMake(0, kTabedLiveBarHeight, size.width, size.height - kTabedLiveBarHeight));
  pages->setBackgroundColor(UIColor::redColor());
  pages->setAutoresizingMask(UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin);
  root->addSubview(pages);
  pageContorller_->didMoveToParentViewController(self<VQTabedLiveViewController>());

  // Page 0 is the TV list and page 1 the radio list, matching the order of the items in
  // categorys_.
  pageContorller_->setViewControllers(
      {std::make_shared<VQLiveListViewController>(), std::make_shared<VQBroadcastViewController>()});
  pageContorller_->setCurrentPage(0);

  categorys_ = {"电视", "电台"};
  // The bar's item count comes from categorys_, so it must be filled before this reload.
  segment_->reloadData();
}

void VQTabedLiveViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  auto title = std::make_shared<VQTitleBaseView>(CGRectMake(0, 0, 125, 44));
  title->setSecTitle("直播");
  navigationItem()->setTitleView(title);
}

// --- Segment bar ---

std::uint64_t VQTabedLiveViewController::numberOfSectionsInSegmentControl(
    const std::shared_ptr<XBScrollSegmentControl>&) {
  return categorys_.size();
}

CGSize VQTabedLiveViewController::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                    std::uint64_t) {
  // Both items get a fixed size; the index is not used.
  return CGSizeMake(tabedLiveItemWidth(), 40);
}

std::shared_ptr<UIControl> VQTabedLiveViewController::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  if (index >= categorys_.size()) return nullptr;
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 4, kTabedLiveBarHeight));
  button->setTitle_forState(categorys_[index], UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  button->setTitleColor_forState(UIColor::darkGrayColor(), UIControlStateNormal);
  button->setTitleColor_forState(UIColor_QELA::mainColor(), UIControlStateSelected);
  // There is no sizeToFit here: each button fills its half-width item whatever its title's length.
  button->setFrame(CGRectMake(0, 0, tabedLiveItemWidth(), kTabedLiveBarHeight));
  return button;
}

void VQTabedLiveViewController::segmentControl_didSelectedAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                  std::uint64_t index) {
  // The bar index is passed straight to the pager, so bar order and page order must match.
  pageContorller_->setCurrentPage(index);
}
