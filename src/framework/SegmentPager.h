#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/ProgressOverlay.h"
#include "framework/RUVKLazyloadPageViewController.h"
#include "framework/XBScrollSegmentControl.h"
#include "graphics/CGGeometry.h"
#include "portal/RUVKModel.h"
#include "uikit/UIImageView.h"

class NSError;
class UIButton;
class UIColor;
class UIViewController;

// The look that the paged screens share: a segment bar (32 points unless
// the screen says otherwise) in the segment background colour along the top
// of the screen's view, and the paging container's view under it.
namespace SegmentPager {

inline constexpr double kBarHeight = 32;

// Adds the bar (0, 0, W, barHeight), flexible width and bottom margin, to the
// screen's view, with the screen as its delegate; answers it.
std::shared_ptr<XBScrollSegmentControl> addSegmentBar(UIViewController& screen,
                                                      std::weak_ptr<XBScrollSegmentControlDelegate> delegate,
                                                      double barHeight = kBarHeight);
// Adds the pages as a child of the screen, their view at (0, barHeight, W,
// pagesHeight) with the same autoresizing, and makes the screen their
// delegate and data source.
void addPages(const std::shared_ptr<UIViewController>& screen,
              const std::shared_ptr<RUVKLazyloadPageViewController>& pages, double pagesHeight,
              std::weak_ptr<RUVKLazyloadPageViewControllerDelegate> delegate,
              std::weak_ptr<RUVKLazyloadPageViewControllerDataSource> dataSource, double barHeight = kBarHeight);

// Keeps the records of a pager's categories in `categories` and reloads the
// segment bar and the pages.
template <class Screen, class Categories>
void takeCategories(Screen& screen, Categories Screen::*categories, std::optional<RUVKModelList<RUVKModel>> records) {
  screen.*categories = records ? std::move(*records) : RUVKModelList<RUVKModel>();
  screen.segment()->reloadData();
  screen.pageViewController()->reloadControllers();
}

// The completion of a pager's request for its categories: takes the
// progress overlays off; on failure shows the screen's refresh button, else
// hides it and takes the categories. A screen gone hears nothing.
template <class Screen, class Categories>
auto categoriesCompletion(std::weak_ptr<Screen> screen, Categories Screen::*categories) {
  return [screen = std::move(screen), categories](std::optional<RUVKModelList<RUVKModel>> records,
                                                  std::shared_ptr<NSError> error) {
    ProgressOverlay::hideAll();
    auto strong = screen.lock();
    if (!strong) return;
    if (error) {
      strong->refreshBtn()->setHidden(false);
      return;
    }
    strong->refreshBtn()->setHidden(true);
    takeCategories(*strong, categories, std::move(records));
  };
}

// The same for a pager without overlay or refresh button: a failure leaves
// it as it is, silently.
template <class Screen, class Categories>
auto quietCategoriesCompletion(std::weak_ptr<Screen> screen, Categories Screen::*categories) {
  return [screen = std::move(screen), categories](std::optional<RUVKModelList<RUVKModel>> records,
                                                  std::shared_ptr<NSError> error) {
    auto strong = screen.lock();
    if (!strong || error) return;
    takeCategories(*strong, categories, std::move(records));
  };
}

// The bar follows the pages: its selection moves to the page shown, animated,
// without telling its delegate (which would set the page again). No bar, nothing.
void followPage(const std::shared_ptr<XBScrollSegmentControl>& segment, std::uint64_t index);

// The delegate and data-source answers every pager screen gives alike: as
// many bar items and pages as the screen has categories (its categorys(),
// a list or an optional list), a selected item shows its page, and the page
// swiped to selects its item (followPage). The screen derives from
// PagerDelegate<Screen> and answers the rest itself: each item, its size
// and each page's controller.
template <class Screen>
class PagerDelegate : public XBScrollSegmentControlDelegate,
                      public RUVKLazyloadPageViewControllerDataSource,
                      public RUVKLazyloadPageViewControllerDelegate {
 public:
  // XBScrollSegmentControlDelegate:
  std::uint64_t numberOfSectionsInSegmentControl(const std::shared_ptr<XBScrollSegmentControl>&) override {
    return categoryCount();
  }
  void segmentControl_didSelectedAtIndex(const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) override {
    screen().pageViewController()->setCurrentPage(index);
  }

  // RUVKLazyloadPageViewControllerDataSource and delegate:
  std::uint64_t numberOfPagesInController(const std::shared_ptr<RUVKLazyloadPageViewController>&) override {
    return categoryCount();
  }
  void pageController_scrollToPageAtIndex(const std::shared_ptr<RUVKLazyloadPageViewController>&,
                                          std::uint64_t index) override {
    followPage(screen().segment(), index);
  }

 private:
  Screen& screen() { return static_cast<Screen&>(*this); }
  std::uint64_t categoryCount() {
    const auto& categories = screen().categorys();
    if constexpr (requires { categories.has_value(); }) {
      return categories ? categories->size() : 0;
    } else {
      return categories.size();
    }
  }
};

// The size of a title in the system font of that size.
CGSize titleSize(const std::optional<std::string>& title, double fontSize);
// A segment item: a button of frame (0, 0, 4, 32) with the title in the
// system font of that size, dark grey (85,85,85), or the main colour when
// selected.
std::shared_ptr<UIButton> segmentButton(const std::optional<std::string>& title, double fontSize);
// The item's backgrounds in its size: the bar's colour, and a light grey
// (239,239,239) when selected.
void setItemBackgrounds(UIButton& button, CGSize size);

}  // namespace SegmentPager
