/*
 * Builds the community tab. On load it adds a segment bar and a lazily paged container sized to
 * the space between the bars, then asks the portal for the categories under a progress overlay.
 * SegmentPager's completion writes the reply into categorys_, which the bar and page callbacks
 * read by index. An index past the end yields a null category, which gives an empty title and a
 * plain post-list page.
 */
#include "account/NQPagedHuDongViewController.h"

#include <cmath>

#include "Common/Base/KDLoadFailImage.h"
#include "account/VQHuDongListViewController.h"
#include "account/VQSubjectVoteListViewController.h"
#include "broadcast/LiveWebViewPlayerViewController.h"
#include "foundation/NSURL.h"
#include "framework/ProgressOverlay.h"
#include "framework/SegmentPager.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/FCHTTPClient+HuDong.h"
#include "portal/FCUser.h"
#include "portal/Settings.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace {

// Taking SegmentPager's bar height keeps the pages' height calculation and each item's frame in
// step with the bar.
constexpr double kHuDongBarHeight = SegmentPager::kBarHeight;
// From this many categories on, each item is as wide as its title.
constexpr std::size_t kHuDongTitleSizedFrom = 5;
// These ids are compared with each category's mid to choose the page kind; any other id gets a
// post list.
constexpr const char* kHuDongVoteCategory = "73";
constexpr const char* kHuDongForumCategory = "60";

// Measures the name in 14-point system font; a null category or a missing name measures as empty
// text.
CGSize huDongTitleSize(const std::shared_ptr<RUVKModel>& category) {
  return TextMeasure::sizeOfText(category && category->name ? *category->name : std::string(),
                                 UIFont::systemFontOfSize(14));
}

}  // namespace

// Made on first call, so viewDidLoad and any earlier caller share one container.
std::shared_ptr<RUVKLazyloadPageViewController> NQPagedHuDongViewController::pageViewController() {
  if (!pageViewController_) pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
  return pageViewController_;
}

std::shared_ptr<UIImageView> NQPagedHuDongViewController::refreshBtn() {
  if (!refreshBtn_) {
    // Built against the view with a tap that calls refreshAction; viewDidLoad adds it to the view.
    refreshBtn_ = KDLoadFailImage::make(
        view(), UITargetAction::make(self<NQPagedHuDongViewController>(), &NQPagedHuDongViewController::refreshAction));
  }
  return refreshBtn_;
}

void NQPagedHuDongViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  auto root = view();
  auto me = self<NQPagedHuDongViewController>();
  segment_ = SegmentPager::addSegmentBar(*this, me);
  // 64 points of status and navigation bar and 49 of tab bar lie over the view.
  SegmentPager::addPages(me, pageViewController(), root->bounds().size.height - kHuDongBarHeight - 64 - 49, me, me);

  root->addSubview(refreshBtn());
  // The first request is sent once per load; later ones come only from a tap on the refresh image.
  requestWeb();
}

void NQPagedHuDongViewController::refreshAction(const std::shared_ptr<NSObject>&) { requestWeb(); }

void NQPagedHuDongViewController::requestWeb() {
  ProgressOverlay::show();
  // The completion holds the controller weakly and stores the reply through the member pointer to
  // categorys_.
  FCHTTPClient_HuDong::segmentsOfHDWithcompletion(
      *FCHTTPClient::sharedClient(), SegmentPager::categoriesCompletion(weakSelf<NQPagedHuDongViewController>(),
                                                                        &NQPagedHuDongViewController::categorys_));
}

std::string NQPagedHuDongViewController::forumURLString(const std::optional<std::string>& categoryId,
                                                        const std::shared_ptr<FCUser>& user) {
  // Each value is percent-encoded, so an & or = in the id, name or password cannot start a new
  // query parameter; a missing id, name or password sends an empty value.
  std::string address = Settings::serverRoot() + "bbs/discuz_login_api.php?action=login&gid=" +
                        NSURL::percentEncodeQueryComponent(categoryId.value_or(""));
  // Without a signed-in user, only the gid parameter is sent.
  if (user) {
    address += "&username=" + NSURL::percentEncodeQueryComponent(user->name.value_or("")) +
               "&password=" + NSURL::percentEncodeQueryComponent(user->pwd.value_or(""));
  }
  return address;
}

std::shared_ptr<RUVKModel> NQPagedHuDongViewController::categoryAtIndex(std::uint64_t index) const {
  // The bounds check turns any index past the stored list into null, and every caller here copes
  // with null.
  return index < categorys_.size() ? categorys_[index] : nullptr;
}

double NQPagedHuDongViewController::equalSlotWidth() {
  if (categorys_.empty()) return 0;
  // Flooring keeps the slots inside the width: 375 points over 4 categories gives 93 each, 372 in
  // all.
  return std::floor(view()->bounds().size.width / static_cast<double>(categorys_.size()));
}

// --- Segment bar ---

CGSize NQPagedHuDongViewController::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                      std::uint64_t index) {
  const CGSize title = huDongTitleSize(categoryAtIndex(index));
  // Under five categories the width is shared equally (3 categories on 375 points give 125 each);
  // from five on, an item is its title's width plus 20 points.
  if (categorys_.size() < kHuDongTitleSizedFrom) return CGSizeMake(equalSlotWidth(), title.height);
  return CGSizeMake(title.width + 20, title.height);
}

std::shared_ptr<UIControl> NQPagedHuDongViewController::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  auto category = categoryAtIndex(index);
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  // The height is fixed at the bar's height from the start; the width is set below by the same
  // rule as segmentControl_sizeForItemAtIndex.
  button->setFrame(CGRectMake(0, 0, 0, kHuDongBarHeight));
  button->setTitle_forState(category ? category->name : std::nullopt, UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  button->setTitleColor_forState(UIColor::darkGrayColor(), UIControlStateNormal);
  button->setTitleColor_forState(UIColor_QELA::mainColor(), UIControlStateSelected);
  if (categorys_.size() < kHuDongTitleSizedFrom) {
    CGRect frame = button->frame();
    frame.size.width = equalSlotWidth();
    button->setFrame(frame);
  } else {
    // As wide as its title; the bar's height stays.
    button->sizeToFit();
    CGRect frame = button->frame();
    frame.size.height = kHuDongBarHeight;
    button->setFrame(frame);
  }
  // The backgrounds are made in the item's final size.
  const CGSize size = button->frame().size;
  SegmentPager::setItemBackgrounds(*button, size);
  return button;
}

// --- Pages ---

std::shared_ptr<UIViewController> NQPagedHuDongViewController::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  auto category = categoryAtIndex(index);
  // A null category or one without mid gives an empty id, which matches neither constant and falls
  // through to the post list.
  const std::string mid = category && category->mid ? *category->mid : std::string();
  if (mid == kHuDongVoteCategory) return std::make_shared<VQSubjectVoteListViewController>();
  if (mid == kHuDongForumCategory) {
    // Built now: a log-in or log-out shows in a forum page made afterwards.
    auto forum = std::make_shared<LiveWebViewPlayerViewController>();
    // The category's mid goes to the forum as its gid.
    forum->setURL(NSURL::URLWithString(forumURLString(mid, FCUser::currentUser())));
    return forum;
  }
  auto list = std::make_shared<VQHuDongListViewController>();
  // The list receives the category itself, null included.
  list->setModel(category);
  return list;
}
