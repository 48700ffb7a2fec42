#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"

class RUVKLazyloadPageViewController;

// Supplies the lazy container's pages.
class RUVKLazyloadPageViewControllerDataSource {
 public:
  virtual ~RUVKLazyloadPageViewControllerDataSource() = default;
  virtual std::uint64_t numberOfPagesInController(
      const std::shared_ptr<RUVKLazyloadPageViewController>& controller) = 0;
  // The child of a page, or nullptr (the page stays empty).
  virtual std::shared_ptr<UIViewController> pageController_viewControllerAtIndex(
      const std::shared_ptr<RUVKLazyloadPageViewController>& controller, std::uint64_t index) = 0;
};

// Hears of the pages the user swipes to.
class RUVKLazyloadPageViewControllerDelegate {
 public:
  virtual ~RUVKLazyloadPageViewControllerDelegate() = default;
  // A swipe ended on a page (also when the page did not change).
  virtual void pageController_scrollToPageAtIndex(const std::shared_ptr<RUVKLazyloadPageViewController>& controller,
                                                  std::uint64_t index) = 0;
};

// A horizontally paging container that asks its data source for a page's
// child only when the page is first shown and keeps at most three children
// loaded (the one farthest from the current page goes). Children get appear
// and disappear calls only when the current page changes; the container's
// own appearance is not passed on.
class RUVKLazyloadPageViewController : public UIViewController, public UIScrollViewDelegate {
 public:
  RUVKLazyloadPageViewController() = default;
  ~RUVKLazyloadPageViewController() override;

  std::shared_ptr<RUVKLazyloadPageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<RUVKLazyloadPageViewControllerDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
  }
  std::shared_ptr<RUVKLazyloadPageViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RUVKLazyloadPageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  std::uint64_t currentPage() const { return currentPage_; }
  // Shows a page without animation and without telling the delegate; ignored
  // when it is not below totalPages or already current.
  void setCurrentPage(std::uint64_t page);
  // The page count read at the last reload.
  std::uint64_t totalPages() const { return totalPages_; }
  bool scrollEnabled() const { return scrollEnabled_; }
  // Takes effect only before the view loads.
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  // The paging scroll view (made on first use).
  std::shared_ptr<UIScrollView> scrollView();
  // The cache of loaded children by page.
  const std::map<std::uint64_t, std::shared_ptr<UIViewController>>& indexForControllers() const {
    return indexForControllers_;
  }

  // Reads the data source again and shows the current page: a cached child
  // that the data source hands out again for the current page stays, every
  // other child goes and the container starts again at page 0.
  void reloadControllers();
  // The cached child of the current page, or nullptr.
  std::shared_ptr<UIViewController> visibleController() const;

  void viewDidLoad() override;
  bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

  // UIScrollViewDelegate:
  void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) override;

 private:
  std::shared_ptr<RUVKLazyloadPageViewController> selfPtr();
  void loadPage(std::uint64_t page);
  // Takes a cached child out of the container and the cache.
  void removeChild(std::uint64_t page);

  std::weak_ptr<RUVKLazyloadPageViewControllerDataSource> dataSource_;
  std::weak_ptr<RUVKLazyloadPageViewControllerDelegate> delegate_;
  std::uint64_t currentPage_ = 0;
  std::uint64_t totalPages_ = 0;
  bool scrollEnabled_ = true;
  std::shared_ptr<UIScrollView> scrollView_;
  std::map<std::uint64_t, std::shared_ptr<UIViewController>> indexForControllers_;
};
