#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"

class RUVKPageViewController;

// Hears of the pages the user swipes to.
class RUVKPageViewControllerDelegate {
 public:
  virtual ~RUVKPageViewControllerDelegate() = default;
  virtual void pageController_scrollAtPage(const std::shared_ptr<RUVKPageViewController>& controller,
                                           std::uint64_t page) {}
};

// A horizontally paging container given all its children at once, one page
// each. Children get appear and disappear calls only when the current page
// changes through setCurrentPage; the container's own appearance is not
// passed on.
class RUVKPageViewController : public UIViewController, public UIScrollViewDelegate {
 public:
  RUVKPageViewController() = default;
  ~RUVKPageViewController() override;

  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return viewControllers_; }
  // Replaces every page with the view controllers of the list (other
  // objects and nullptr are skipped); page 0 becomes current.
  void setViewControllers(const std::vector<std::shared_ptr<NSObject>>& controllers);

  std::uint64_t currentPage() const { return currentPage_; }
  void setCurrentPage(std::uint64_t page) { setCurrentPage_animated(page, false); }
  // Ignored when the page is current or not below the number of pages.
  void setCurrentPage_animated(std::uint64_t page, bool animated);
  // The child of the current page, or nullptr.
  std::shared_ptr<UIViewController> currentController() const;

  // The scroll view's own switch.
  bool scrollEnabled();
  void setScrollEnabled(bool enabled);

  std::shared_ptr<RUVKPageViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RUVKPageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The paging scroll view (made on first use).
  std::shared_ptr<UIScrollView> scrollView();

  void viewDidLoad() override;
  bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

  // UIScrollViewDelegate:
  void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) override;

 private:
  std::shared_ptr<RUVKPageViewController> selfPtr();

  std::vector<std::shared_ptr<UIViewController>> viewControllers_;
  std::uint64_t currentPage_ = 0;
  std::weak_ptr<RUVKPageViewControllerDelegate> delegate_;
  std::shared_ptr<UIScrollView> scrollView_;
};
