/*
 * Builds the news tab from one request: viewDidLoad places the segment bar, the lazy page
 * container and the load-failure image, then requestWeb asks for the sub-columns of typeLmid_
 * under a progress overlay. The completion gets a weak reference to this screen and the address of
 * categorys_. Titles, item sizes and pages are all read from categorys_ by index through
 * categoryAtIndex.
 */
#include "news/VQPagedNewsViewController.h"

#include "Common/Base/KDLoadFailImage.h"
#include "framework/ProgressOverlay.h"
#include "framework/SegmentPager.h"
#include "news/VQNewsListViewController.h"
#include "portal/FCHTTPClient+News.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"

namespace {

// Title widths are measured at this size, so changing it moves the point where items switch from
// equal shares to title-based widths.
constexpr double kPagedNewsTitleFont = 14;

CGSize pagedNewsTitleSize(const std::optional<std::string>& title) {
  return SegmentPager::titleSize(title, kPagedNewsTitleFont);
}

}  // namespace

std::shared_ptr<RUVKLazyloadPageViewController> VQPagedNewsViewController::pageViewController() {
  if (!pageViewController_) pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
  return pageViewController_;
}

std::shared_ptr<UIImageView> VQPagedNewsViewController::refreshBtn() {
  if (!refreshBtn_) {
    // The tap target holds this screen, and a tap runs refreshAction, which repeats requestWeb.
    refreshBtn_ = KDLoadFailImage::make(
        view(), UITargetAction::make(self<VQPagedNewsViewController>(), &VQPagedNewsViewController::refreshAction));
  }
  return refreshBtn_;
}

void VQPagedNewsViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  auto root = view();
  auto me = self<VQPagedNewsViewController>();
  segment_ = SegmentPager::addSegmentBar(*this, me);
  // 64 points of status and navigation bar and 49 of tab bar lie over the view.
  SegmentPager::addPages(me, pageViewController(), root->bounds().size.height - 64 - SegmentPager::kBarHeight - 49, me,
                         me);

  root->addSubview(refreshBtn());
  // Zero means not yet computed, so the first size request after load works the width out afresh.
  segmentwidth_ = 0;
  requestWeb();
}

void VQPagedNewsViewController::refreshAction(const std::shared_ptr<NSObject>&) { requestWeb(); }

void VQPagedNewsViewController::requestWeb() {
  ProgressOverlay::show();
  FCHTTPClient_News::getSubLMsWithId_completion(
      *FCHTTPClient::sharedClient(), typeLmid_,
      SegmentPager::categoriesCompletion(weakSelf<VQPagedNewsViewController>(),
                                         &VQPagedNewsViewController::categorys_));
}

std::shared_ptr<RUVKModel> VQPagedNewsViewController::categoryAtIndex(std::uint64_t index) const {
  // Null both before any reply and for an index past the list, so callers need no bounds check of
  // their own.
  if (!categorys_ || index >= categorys_->size()) return nullptr;
  return (*categorys_)[index];
}

std::optional<std::string> VQPagedNewsViewController::titleAtIndex(std::uint64_t index) const {
  auto category = categoryAtIndex(index);
  return category ? category->name : std::nullopt;
}

double VQPagedNewsViewController::getTotalWidth() {
  double total = 0;
  if (categorys_) {
    for (const auto& category : *categorys_) total += pagedNewsTitleSize(category->name).width;
  }
  return total;
}

// --- Segment bar ---

CGSize VQPagedNewsViewController::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                    std::uint64_t index) {
  const CGSize title = pagedNewsTitleSize(titleAtIndex(index));
  // Once set, the width is reused for every index, so all items share one width.
  if (segmentwidth_ > 0) return CGSizeMake(segmentwidth_, title.height);
  const double width = view()->bounds().size.width;
  const std::size_t count = categorys_ ? categorys_->size() : 0;
  // Example: width 320 and four names measuring 200 in all leave 120 spare, more than 20, so each
  // item gets 320 / 4 = 80; names measuring 310 leave 10, so the width is this item's title plus
  // 20 and stays that for the others.
  if (width - getTotalWidth() > 20 && count > 0) {
    segmentwidth_ = width / static_cast<double>(count);
  } else {
    segmentwidth_ = title.width + 20;
  }
  return CGSizeMake(segmentwidth_, title.height);
}

std::shared_ptr<UIControl> VQPagedNewsViewController::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  auto button = SegmentPager::segmentButton(titleAtIndex(index), 16);
  CGRect frame = button->frame();
  // The frame takes the width fixed in sizeForItem, so the button and the reported size agree.
  frame.size.width = segmentwidth_;
  frame.size.height = SegmentPager::kBarHeight;
  button->setFrame(frame);
  SegmentPager::setItemBackgrounds(*button, frame.size);
  return button;
}

// --- Pages ---

std::shared_ptr<UIViewController> VQPagedNewsViewController::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  auto list = std::make_shared<VQNewsListViewController>();
  // A fresh list for each page; the index maps to the same category as the bar's title, and an
  // index without one gives the list a null model.
  list->setModel(categoryAtIndex(index));
  return list;
}
