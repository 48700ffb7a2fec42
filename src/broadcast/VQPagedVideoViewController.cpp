/*
 * Builds the on-demand pager: a segment bar over lazily made pages, filled from a category request
 * sent in viewDidLoad. The request's completion is made from weakSelf and a pointer to categorys_,
 * the member that bar titles, item sizes and pages all read by index. An out-of-range or null
 * entry yields no title, and an out-of-range index yields no page.
 */
#include "broadcast/VQPagedVideoViewController.h"

#include "broadcast/VQVideoListViewController.h"
#include "framework/SegmentPager.h"
#include "framework/VQTitleBaseView.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCHTTPClient.h"
#include "portal/RUVKModel.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationItem.h"

namespace {

constexpr double kPagedVideoBarHeight = SegmentPager::kBarHeight;

}  // namespace

std::shared_ptr<RUVKLazyloadPageViewController> VQPagedVideoViewController::pageViewController() {
  // Created on the first call and kept, so every caller shares one container.
  if (!pageViewController_) pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
  return pageViewController_;
}

void VQPagedVideoViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  auto me = self<VQPagedVideoViewController>();
  segment_ = SegmentPager::addSegmentBar(*this, me);
  // 64 points of status and navigation bar lie over the view.
  SegmentPager::addPages(me, pageViewController(), view()->bounds().size.height - 64 - kPagedVideoBarHeight, me, me);

  // Until a reply fills categorys_, the bar and pages have no entries to read.
  FCHTTPClient_News::videoSegmentsWithcompletion(
      *FCHTTPClient::sharedClient(), SegmentPager::quietCategoriesCompletion(weakSelf<VQPagedVideoViewController>(),
                                                                             &VQPagedVideoViewController::categorys_));
}

void VQPagedVideoViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  // Rebuilt on every appearance: a 125 by 44 title view with the fixed second title.
  auto title = std::make_shared<VQTitleBaseView>(CGRectMake(0, 0, 125, 44));
  title->setSecTitle("点播");
  navigationItem()->setTitleView(title);
}

std::optional<std::string> VQPagedVideoViewController::titleAtIndex(std::uint64_t index) const {
  // Covers indexes past the list and null entries alike, so callers need no bounds check.
  if (index >= categorys_.size() || !categorys_[index]) return std::nullopt;
  return categorys_[index]->name;
}

// --- Segment bar ---

CGSize VQPagedVideoViewController::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                     std::uint64_t index) {
  // A missing title measures as the empty string, so the tab still gets its 20 points of padding.
  CGSize size = TextMeasure::sizeOfText(titleAtIndex(index).value_or(""), UIFont::systemFontOfSize(14));
  size.width += 20;
  return size;
}

std::shared_ptr<UIControl> VQPagedVideoViewController::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  // sizeToFit widens the 4-point start to the title, then the height is reset to the bar's.
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 4, kPagedVideoBarHeight));
  button->setTitle_forState(titleAtIndex(index), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  button->setTitleColor_forState(UIColor::darkGrayColor(), UIControlStateNormal);
  button->setTitleColor_forState(UIColor_QELA::mainColor(), UIControlStateSelected);
  button->sizeToFit();
  CGRect frame = button->frame();
  frame.size.height = kPagedVideoBarHeight;
  button->setFrame(frame);
  return button;
}

// --- Pages ---

std::shared_ptr<UIViewController> VQPagedVideoViewController::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  // Out-of-range indexes get no page, but a null category entry is still passed to setModel.
  if (index >= categorys_.size()) return nullptr;
  auto list = std::make_shared<VQVideoListViewController>();
  list->setModel(categorys_[index]);
  return list;
}
