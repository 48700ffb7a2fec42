/*
 * Builds the root screen: a tab bar and a lazy pager whose pages are the tab screens. viewDidLoad
 * makes the five tab items with tags 0 to 4, styles them, embeds the pager as a child with this
 * controller as its data source, and then shows tab 0. A tap on the tab bar and a ChangeIndex call
 * from the home page both end in the pager's setCurrentPage, and the pager asks
 * pageController_viewControllerAtIndex for each page it needs. On appearing it sets the navigation
 * bar's title and buttons and resumes a visible video page, and on disappearing it stops it.
 */
#include "shell/NQMainPagedViewController.h"

#include <iterator>

#include "account/NQPagedHuDongViewController.h"
#include "account/VQLoginViewController.h"
#include "broadcast/NQPageVideoViewController.h"
#include "foundation/NSURL.h"
#include "framework/LaunchPictures.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "news/GWebViewController.h"
#include "news/VQPagedNewsViewController.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/RUVKModel.h"
#include "shell/DRQQRCodeViewController.h"
#include "shell/VQMainViewController.h"
#include "shell/VQSettingViewController.h"
#include "shell/YYChcker.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBarItem.h"

namespace {

// The tabs' titles; their icons are LaunchPictures::kTabIcons, in the same order.
constexpr const char* kTabTitles[NQMainPagedViewController::kTabCount] = {"首页", "资讯", "视频", "互动", "我的"};
// Fails the build if a title is added or removed without the matching icon, which the loop in
// viewDidLoad would otherwise index past.
static_assert(std::size(kTabTitles) == LaunchPictures::kTabIcons.size());

std::shared_ptr<UIColor> rgb(double r, double g, double b) {
  // The components are given on a 0-255 scale; for example 238, 18, 17 becomes about 0.933, 0.071,
  // 0.067.
  return UIColor::colorWithRed_green_blue_alpha(r / 255.0, g / 255.0, b / 255.0, 1.0);
}

}  // namespace

std::shared_ptr<RUVKLazyloadPageViewController> NQMainPagedViewController::pageViewController() {
  if (!pageViewController_) {
    // Made on the first call from wherever it comes, so every caller gets the same pager. With
    // scrolling off, pages change only through the tab bar or ChangeIndex.
    pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
    pageViewController_->setScrollEnabled(false);
  }
  return pageViewController_;
}

void NQMainPagedViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);

  const CGRect screen = UIScreen::mainScreen()->bounds();
  // The bar is 49 high, and its top sits 49 plus 64 points above the screen's bottom; on a
  // 667-point screen that is y = 554.
  tabBar_ = std::make_shared<UITabBar>(CGRectMake(0, screen.size.height - 49 - 64, screen.size.width, 49));
  tabBar_->setDelegate(weakSelf<NQMainPagedViewController>());

  std::vector<std::shared_ptr<UITabBarItem>> items;
  for (std::size_t i = 0; i < kTabCount; ++i) {
    auto image = UIImage::imageNamed(LaunchPictures::kTabIcons[i]);
    // The unselected icon keeps its own colours, while the selected one is a template tinted by
    // the bar's red tint set below.
    auto original = image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysOriginal) : nullptr;
    // The item's tag is its page index; tabBar_didSelectItem passes it straight to the pager.
    auto item = std::make_shared<UITabBarItem>(std::string(kTabTitles[i]), original, static_cast<long>(i));
    item->setSelectedImage(image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate) : nullptr);
    items.push_back(item);
  }
  tabBar_->setItems(items);
  tabBar_->setTintColor(rgb(238, 18, 17));

  // Title styles go through the appearance proxy: 12-point text, near black when unselected and
  // the same red as the tint when selected.
  auto appearance = UITabBarItem::appearance();
  NSAttributes normal;
  normal.font = UIFont::systemFontOfSize(12);
  normal.foregroundColor = rgb(16, 16, 16);
  appearance->setTitleTextAttributes_forState(normal, UIControlStateNormal);
  NSAttributes selected;
  selected.font = UIFont::systemFontOfSize(12);
  selected.foregroundColor = rgb(238, 18, 17);
  appearance->setTitleTextAttributes_forState(selected, UIControlStateSelected);

  view()->addSubview(tabBar_);

  auto pager = pageViewController();
  addChildViewController(pager);
  pager->view()->setBackgroundColor(UIColor::clearColor());
  pager->view()->setAutoresizingMask(UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin);
  view()->addSubview(pager->view());
  // The view is added before didMoveToParentViewController, completing the child containment order
  // begun by addChildViewController.
  pager->didMoveToParentViewController(self<UIViewController>());
  // The data source is set before reloadControllers, which is what asks it for the page count and
  // pages.
  pager->setDataSource(weakSelf<NQMainPagedViewController>());

  YYChcker::sharedChecker()->updatecheck(0);

  // Pages are reloaded first, then tab 0 is selected and page 0 shown together, so the bar and the
  // pager agree from the start.
  pager->reloadControllers();
  tabBar_->setSelectedItem(items.front());
  pager->setCurrentPage(0);
}

void NQMainPagedViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  auto item = navigationItem();
  // The title view and both buttons are rebuilt on every appearance.
  item->setTitleView(std::make_shared<UIImageView>(UIImage::imageNamed(LaunchPictures::kHomeTitle)));
  auto me = self<NQMainPagedViewController>();
  item->setLeftBarButtonItem(
      std::make_shared<UIBarButtonItem>(UIImage::imageNamed(LaunchPictures::kMenuLeft), UIBarButtonItemStylePlain,
                                        UITargetAction::make(me, &NQMainPagedViewController::leftButtonAction)));
  item->setRightBarButtonItem(
      std::make_shared<UIBarButtonItem>(UIImage::imageNamed(LaunchPictures::kMenuRight), UIBarButtonItemStylePlain,
                                        UITargetAction::make(me, &NQMainPagedViewController::rightButtonAction)));

  auto pager = pageViewController();
  // Only a video page that is the visible page is told to play again.
  if (auto video = std::dynamic_pointer_cast<NQPageVideoViewController>(pager->visibleController())) video->play();
  const CGRect screen = UIScreen::mainScreen()->bounds();
  // The pager's height leaves 64 and 54 points; on a 667-point screen it is 549 high, ending 5
  // points above the tab bar's top at 554.
  pager->view()->setFrame(CGRectMake(0, 0, screen.size.width, screen.size.height - 64 - 54));
}

void NQMainPagedViewController::viewWillDisappear(bool animated) {
  KDBaseViewController::viewWillDisappear(animated);
  if (auto video = std::dynamic_pointer_cast<NQPageVideoViewController>(pageViewController()->visibleController())) {
    video->stopPlay();
  }
}

std::uint64_t NQMainPagedViewController::numberOfPagesInController(
    const std::shared_ptr<RUVKLazyloadPageViewController>&) {
  return kTabCount;
}

std::shared_ptr<UIViewController> NQMainPagedViewController::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  // Each call makes a new controller. The home page gets this controller as its
  // ChangeIndexDelegate so its grid can switch tabs; news opens on type "1"; indexes past 4 give
  // null.
  switch (index) {
    case 0: {
      auto home = std::make_shared<VQMainViewController>();
      home->setDelegate(std::weak_ptr<ChangeIndexDelegate>(self<NQMainPagedViewController>()));
      return home;
    }
    case 1: {
      auto news = std::make_shared<VQPagedNewsViewController>();
      news->setTypeLmid(std::string("1"));
      return news;
    }
    case 2:
      return std::make_shared<NQPageVideoViewController>();
    case 3:
      return std::make_shared<NQPagedHuDongViewController>();
    case 4:
      return std::make_shared<VQSettingViewController>();
    default:
      return nullptr;
  }
}

void NQMainPagedViewController::tabBar_didSelectItem(const std::shared_ptr<UITabBar>&,
                                                     const std::shared_ptr<UITabBarItem>& item) {
  // A missing item or a negative tag is ignored, as the tag is cast to an unsigned page index.
  if (!item || item->tag() < 0) return;
  pageViewController()->setCurrentPage(static_cast<std::uint64_t>(item->tag()));
}

void NQMainPagedViewController::ChangeIndex(long index) {
  // Before viewDidLoad there is no tab bar, and then only the pager's page changes.
  if (index < 0 || index >= static_cast<long>(kTabCount)) return;
  if (tabBar_ && static_cast<std::size_t>(index) < tabBar_->items().size()) {
    tabBar_->setSelectedItem(tabBar_->items()[static_cast<std::size_t>(index)]);
  }
  pageViewController()->setCurrentPage(static_cast<std::uint64_t>(index));
}

void NQMainPagedViewController::leftButtonAction(const std::shared_ptr<NSObject>&) {
  if (auto nav = navigationController()) {
    nav->pushViewController_animated(std::make_shared<DRQQRCodeViewController>(), true);
  }
}

void NQMainPagedViewController::rightButtonAction(const std::shared_ptr<NSObject>&) {
  // A logged-in user's button goes to the personal tab, index 4, instead of the login screen.
  if (FCUser::currentUser()) {
    ChangeIndex(4);
    return;
  }
  auto nav = navigationController();
  if (!nav) return;
  auto login = std::make_shared<VQLoginViewController>();
  // The login block holds only a weak reference, so the login screen does not keep this controller
  // alive.
  std::weak_ptr<NQMainPagedViewController> weak = weakSelf<NQMainPagedViewController>();
  login->setLoginBlock([weak] {
    if (auto me = weak.lock()) me->updateLoginInfo();
  });
  nav->pushViewController_animated(login, true);
}

void NQMainPagedViewController::updateLoginInfo() {}

void NQMainPagedViewController::startShow_title(const std::optional<std::string>& articleId,
                                                const std::optional<std::string>& title) {
  // The record carries only the id and title the page needs; collection type 0 is what openArticle
  // on the home page gives non-video items.
  auto page = std::make_shared<GWebViewController>();
  auto record = std::make_shared<RUVKModel>();
  record->mid = articleId;
  record->name = title;
  page->setDataObj(record);
  page->setCollectionType(0);
  page->setURL(NSURL::URLWithString(FCUtil::webUrlStringWithID(articleId)));
  // Without a navigation controller the page is built but never shown.
  if (auto nav = navigationController()) nav->pushViewController_animated(page, true);
}

std::shared_ptr<UIImage> NQMainPagedViewController::scaleToSize_size(const std::shared_ptr<UIImage>& image,
                                                                     CGSize size) {
  auto scaled = FCUtil::scaleToSize_size(image, size);
  // The redrawn image keeps its own colours, so a bar does not recolour it with its tint.
  return scaled ? scaled->imageWithRenderingMode(UIImageRenderingModeAlwaysOriginal) : nullptr;
}
