#pragma once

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

// The look that the paged screens share: a 32-point segment bar
// in the segment background colour along the top of the screen's view, and
// the paging container's view under it.
namespace SegmentPager {

inline constexpr double kBarHeight = 32;

// Adds the bar (0, 0, W, 32), flexible width and bottom margin, to the
// screen's view, with the screen as its delegate; answers it.
std::shared_ptr<XBScrollSegmentControl> addSegmentBar(UIViewController& screen,
                                                      std::weak_ptr<XBScrollSegmentControlDelegate> delegate);
// Adds the pages as a child of the screen, their view at (0, 32, W,
// pagesHeight) with the same autoresizing, and makes the screen their
// delegate and data source.
void addPages(const std::shared_ptr<UIViewController>& screen,
              const std::shared_ptr<RUVKLazyloadPageViewController>& pages, double pagesHeight,
              std::weak_ptr<RUVKLazyloadPageViewControllerDelegate> delegate,
              std::weak_ptr<RUVKLazyloadPageViewControllerDataSource> dataSource);

// The completion of a pager's request for its categories: takes the
// progress overlays off; on failure shows the screen's refresh button, else
// hides it, keeps the records in `categories` and reloads the segment bar and
// the pages. A screen gone hears nothing.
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
    (*strong).*categories = records ? std::move(*records) : RUVKModelList<RUVKModel>();
    strong->segment()->reloadData();
    strong->pageViewController()->reloadControllers();
  };
}

// The size of a title in the system font of that size.
CGSize titleSize(const std::optional<std::string>& title, double fontSize);
// A segment item: a button of frame (0, 0, 4, 32) with the title in the
// system font of that size, dark grey (85,85,85), or the main colour when
// selected.
std::shared_ptr<UIButton> segmentButton(const std::optional<std::string>& title, double fontSize);

}  // namespace SegmentPager
