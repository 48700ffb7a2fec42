#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"
#include "framework/RUVKLazyloadPageViewController.h"
#include "graphics/CGGeometry.h"
#include "shell/ChangeIndexDelegate.h"
#include "uikit/UITabBar.h"

class UIImage;

// The root tab container: the first screen, at the bottom of the root
// navigation stack for the life of the process. A tab bar of its own at the
// bottom and, above it, a lazy pager (swiping off) whose five pages are the
// tab screens, made when first shown: 0 home, 1 news, 2 video, 3 community,
// 4 personal centre. While on top it owns the navigation bar's content.
class NQMainPagedViewController : public KDBaseViewController,
                                  public UITabBarDelegate,
                                  public RUVKLazyloadPageViewControllerDataSource,
                                  public ChangeIndexDelegate {
 public:
  static constexpr std::uint64_t kTabCount = 5;

  NQMainPagedViewController() = default;

  // The tab bar (made when the view loads).
  const std::shared_ptr<UITabBar>& tabBar() const { return tabBar_; }
  // The pager, made on first use with scrolling off.
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // RUVKLazyloadPageViewControllerDataSource:
  std::uint64_t numberOfPagesInController(const std::shared_ptr<RUVKLazyloadPageViewController>& pager) override;
  std::shared_ptr<UIViewController> pageController_viewControllerAtIndex(
      const std::shared_ptr<RUVKLazyloadPageViewController>& pager, std::uint64_t index) override;

  // UITabBarDelegate:
  void tabBar_didSelectItem(const std::shared_ptr<UITabBar>& tabBar,
                            const std::shared_ptr<UITabBarItem>& item) override;

  // ChangeIndexDelegate: selects the tab and shows its page; indexes outside
  // 0-4 are ignored.
  void ChangeIndex(long index) override;

  // Bar buttons: the QR scanner; the log-in screen or the personal centre.
  void leftButtonAction(const std::shared_ptr<NSObject>& sender);
  void rightButtonAction(const std::shared_ptr<NSObject>& sender);
  // The after-login callback's target: does nothing.
  void updateLoginInfo();

  // Pushes the article page of a pushed notification over whatever the
  // navigation stack holds.
  void startShow_title(const std::optional<std::string>& articleId, const std::optional<std::string>& title);

  bool shouldAutorotate() const override { return true; }
  unsigned supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskPortrait; }
  bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const override {
    return orientation == UIInterfaceOrientationPortrait;
  }

  // The image redrawn at the size, drawn with its own colours.
  std::shared_ptr<UIImage> scaleToSize_size(const std::shared_ptr<UIImage>& image, CGSize size);

 private:
  std::shared_ptr<UITabBar> tabBar_;
  std::shared_ptr<RUVKLazyloadPageViewController> pageViewController_;
};
