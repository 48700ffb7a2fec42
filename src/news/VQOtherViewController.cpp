/*
 * Asks once, at load, for the sub-columns of lmid_ and shows them as a segment bar above a lazy
 * pager with one VQNewsListViewController per sub-column. The quiet completion stores the reply in
 * categorys_. Tab sizes, tab buttons and pages all read it through categoryAtIndex, so an index
 * out of range gives a nameless tab or a list without a model. newsTypeForLmid turns the parent
 * column into the kind that every page is given.
 */
#include "news/VQOtherViewController.h"

#include <cmath>

#include "framework/SegmentPager.h"
#include "framework/VQTitleBaseView.h"
#include "news/VQNewsListViewController.h"
#include "portal/FCHTTPClient+Other.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationItem.h"

namespace {

// Up to this many sub-columns share the bar's width equally.
constexpr std::size_t kOtherEqualSlotsBelow = 5;

}  // namespace

std::shared_ptr<RUVKLazyloadPageViewController> VQOtherViewController::pageViewController() {
  // The pager is made on first use, so viewDidLoad and any caller share the same one.
  if (!pageViewController_) pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
  return pageViewController_;
}

long VQOtherViewController::newsTypeForLmid(const std::optional<std::string>& lmid) {
  // No column means kind 0, the same as any column not listed below.
  if (!lmid) return 0;
  if (*lmid == "46") return 1;
  if (*lmid == "72") return 2;
  if (*lmid == "87") return 3;
  if (*lmid == "99") return 4;
  return 0;
}

void VQOtherViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  // The screen is passed through weak pointers as the bar's delegate and as the pager's delegate
  // and data source.
  auto pager = self<VQOtherViewController>();
  segment_ = SegmentPager::addSegmentBar(*this, std::weak_ptr<XBScrollSegmentControlDelegate>(pager));
  // No tab bar below: the pages reach down to the bottom of the visible area.
  const double height = view()->bounds().size.height;
  // The pages take the view's height minus 64 and minus the bar's height.
  SegmentPager::addPages(pager, pageViewController(), height - 64 - SegmentPager::kBarHeight,
                         std::weak_ptr<RUVKLazyloadPageViewControllerDelegate>(pager),
                         std::weak_ptr<RUVKLazyloadPageViewControllerDataSource>(pager));
  // The request is made last, after the bar and the pages are in place.
  requestSegments();
}

void VQOtherViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  // The title view is rebuilt on every appearance; with no cusTitle it shows an empty second
  // title.
  auto title = std::make_shared<VQTitleBaseView>(CGRectMake(0, 0, 125, 44));
  title->setSecTitle(cusTitle_.value_or(""));
  navigationItem()->setTitleView(title);
}

void VQOtherViewController::requestSegments() {
  // A pager made without a column has nothing to ask for: its bar stays empty.
  if (!lmid_) return;
  FCHTTPClient_Other::segmentsWithId_completion(
      *FCHTTPClient::sharedClient(), lmid_,
      SegmentPager::quietCategoriesCompletion(weakSelf<VQOtherViewController>(), &VQOtherViewController::categorys_));
}

std::shared_ptr<RUVKModel> VQOtherViewController::categoryAtIndex(std::uint64_t index) const {
  // Returns nullptr for an index at or past the end, including while no reply has arrived.
  return index < categorys_.size() ? categorys_[index] : nullptr;
}

// --- Segment bar ---

CGSize VQOtherViewController::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                std::uint64_t index) {
  auto category = categoryAtIndex(index);
  const CGSize title = SegmentPager::titleSize(category ? category->name : std::nullopt, 14);
  const std::size_t count = categorys_.size();
  // With 1 to 4 sub-columns the width is shared equally: 3 on a view 375 wide gives 125 each. With
  // 0, or 5 and more, each tab is its title width plus 20.
  if (count > 0 && count < kOtherEqualSlotsBelow)
    return CGSizeMake(std::floor(view()->bounds().size.width / static_cast<double>(count)), title.height);
  return CGSizeMake(title.width + 20, title.height);
}

std::shared_ptr<UIControl> VQOtherViewController::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  auto category = categoryAtIndex(index);
  // The title of a missing category is nullopt, so its button has no text.
  auto button = SegmentPager::segmentButton(category ? category->name : std::nullopt, 16);
  const std::size_t count = categorys_.size();
  CGRect frame = button->frame();
  if (count > 0 && count < kOtherEqualSlotsBelow) {
    frame.size.width = std::floor(view()->bounds().size.width / static_cast<double>(count));
  } else {
    // In the scrolling case the button keeps its fitted width.
    frame.size = button->sizeThatFits(frame.size);
  }
  // The height is forced to the bar's height in both cases.
  frame.size.height = SegmentPager::kBarHeight;
  button->setFrame(frame);
  return button;
}

// --- Pages ---

std::shared_ptr<UIViewController> VQOtherViewController::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  auto list = std::make_shared<VQNewsListViewController>();
  // An index out of range gives a nullptr model, so that list loads nothing.
  list->setModel(categoryAtIndex(index));
  // Every page of this pager gets the same kind, taken from the parent column.
  list->setNType(newsTypeForLmid(lmid_));
  return list;
}
