/*
 * Builds the picture gallery. On load it adds a segment bar and a lazy pager, then asks for the
 * picture channels with a quiet completion that fills categorys_. Tab sizes, tab buttons and pages
 * are all read from categorys_ through categoryAtIndex, with one VQPicListViewController per
 * channel. Unlike the column pager, every tab is as wide as its title plus padding.
 */
#include "news/VQPagePicViewController.h"

#include "framework/SegmentPager.h"
#include "framework/VQTitleBaseView.h"
#include "news/VQPicListViewController.h"
#include "portal/FCHTTPClient+Pic.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationItem.h"

namespace {

constexpr double kPagePicTitleFont = 14;
// The height given to each tab button after it is sized to fit.
constexpr double kPagePicItemHeight = 40;

}  // namespace

std::shared_ptr<RUVKLazyloadPageViewController> VQPagePicViewController::pageViewController() {
  // The pager is made on first use and kept, so all calls share one.
  if (!pageViewController_) pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
  return pageViewController_;
}

void VQPagePicViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  auto gallery = self<VQPagePicViewController>();
  // The gallery acts as the bar's delegate through a weak pointer, so the bar does not keep it
  // alive.
  segment_ = SegmentPager::addSegmentBar(*this, std::weak_ptr<XBScrollSegmentControlDelegate>(gallery));
  const double height = view()->bounds().size.height;
  // The pages take the view's height minus 64 and minus the bar's height.
  SegmentPager::addPages(gallery, pageViewController(), height - 64 - SegmentPager::kBarHeight,
                         std::weak_ptr<RUVKLazyloadPageViewControllerDelegate>(gallery),
                         std::weak_ptr<RUVKLazyloadPageViewControllerDataSource>(gallery));

  // The channel request is sent once, after the bar and the pages exist, and nothing sends it
  // again.
  FCHTTPClient_Pic::picLmListWithcompletion(
      *FCHTTPClient::sharedClient(), SegmentPager::quietCategoriesCompletion(weakSelf<VQPagePicViewController>(),
                                                                             &VQPagePicViewController::categorys_));
}

void VQPagePicViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  auto title = std::make_shared<VQTitleBaseView>(CGRectMake(0, 0, 125, 44));
  // The title view is rebuilt on every appearance with this fixed second title.
  title->setSecTitle("图览");
  navigationItem()->setTitleView(title);
}

std::shared_ptr<RUVKModel> VQPagePicViewController::categoryAtIndex(std::uint64_t index) const {
  return index < categorys_.size() ? categorys_[index] : nullptr;
}

// --- Segment bar ---

CGSize VQPagePicViewController::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                  std::uint64_t index) {
  auto category = categoryAtIndex(index);
  CGSize size = SegmentPager::titleSize(category ? category->name : std::nullopt, kPagePicTitleFont);
  // The 20 points are padding: a title 60 wide gives a slot 80 wide.
  size.width += 20;
  return size;
}

std::shared_ptr<UIControl> VQPagePicViewController::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  auto category = categoryAtIndex(index);
  auto button = SegmentPager::segmentButton(category ? category->name : std::nullopt, kPagePicTitleFont);
  // The width comes from the fitted title; only the height is overridden afterwards.
  button->sizeToFit();
  CGRect frame = button->frame();
  frame.size.height = kPagePicItemHeight;
  button->setFrame(frame);
  return button;
}

// --- Pages ---

std::shared_ptr<UIViewController> VQPagePicViewController::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  auto list = std::make_shared<VQPicListViewController>();
  // An index out of range gives a nullptr model to the picture list.
  list->setModel(categoryAtIndex(index));
  return list;
}
