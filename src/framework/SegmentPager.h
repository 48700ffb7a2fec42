#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/CGGeometry.h"

class RUVKLazyloadPageViewController;
class RUVKLazyloadPageViewControllerDataSource;
class RUVKLazyloadPageViewControllerDelegate;
class UIButton;
class UIColor;
class UIViewController;
class XBScrollSegmentControl;
class XBScrollSegmentControlDelegate;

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

// The size of a title in the system font of that size.
CGSize titleSize(const std::optional<std::string>& title, double fontSize);
// A segment item: a button of frame (0, 0, 4, 32) with the title in the
// system font of that size, dark grey (85,85,85), or the main colour when
// selected.
std::shared_ptr<UIButton> segmentButton(const std::optional<std::string>& title, double fontSize);

}  // namespace SegmentPager
