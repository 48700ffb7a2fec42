/*
 * Builds the common parts of the paged screens. addSegmentBar puts the bar across the top of the
 * screen's view, and addPages puts the paging controller's view directly below it, starting at the
 * same bar height. A caller that passes its own barHeight must pass the same value to both calls.
 * followPage keeps the bar in step with swipes. titleSize, segmentButton and setItemBackgrounds
 * build and size the bar's items.
 */
#include "framework/SegmentPager.h"

#include "framework/RUVKLazyloadPageViewController.h"
#include "framework/XBScrollSegmentControl.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/UIColor+QELA.h"
#include "portal/UIImage+XB.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

namespace SegmentPager {

std::shared_ptr<XBScrollSegmentControl> addSegmentBar(UIViewController& screen,
                                                      std::weak_ptr<XBScrollSegmentControlDelegate> delegate,
                                                      double barHeight) {
  auto root = screen.view();
  // The width comes from the root view's bounds at this moment. The flexible-width mask keeps the
  // bar full width when the view is resized later.
  auto bar = std::make_shared<XBScrollSegmentControl>(CGRectMake(0, 0, root->bounds().size.width, barHeight));
  bar->setBackgroundColor(UIColor_QELA::bgSegmentGrayColor());
  bar->setDelegate(std::move(delegate));
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
  root->addSubview(bar);
  return bar;
}

void addPages(const std::shared_ptr<UIViewController>& screen,
              const std::shared_ptr<RUVKLazyloadPageViewController>& pages, double pagesHeight,
              std::weak_ptr<RUVKLazyloadPageViewControllerDelegate> delegate,
              std::weak_ptr<RUVKLazyloadPageViewControllerDataSource> dataSource, double barHeight) {
  auto root = screen->view();
  // This follows the usual containment order: the child is added first, then its view, and
  // didMoveToParentViewController comes last.
  screen->addChildViewController(pages);
  // With barHeight 32 and pagesHeight 500, the frame is (0, 32, W, 500), so the pages begin
  // exactly where the bar ends.
  pages->view()->setFrame(CGRectMake(0, barHeight, root->bounds().size.width, pagesHeight));
  pages->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
  root->addSubview(pages->view());
  pages->didMoveToParentViewController(screen);
  pages->setDelegate(std::move(delegate));
  pages->setDataSource(std::move(dataSource));
}

void followPage(const std::shared_ptr<XBScrollSegmentControl>& segment, std::uint64_t index) {
  if (segment) segment->selectItemAtIndex_notify_animation(index, false, true);
}

CGSize titleSize(const std::optional<std::string>& title, double fontSize) {
  // A missing title is measured as the empty string.
  return TextMeasure::sizeOfText(title.value_or(""), UIFont::systemFontOfSize(fontSize));
}

std::shared_ptr<UIButton> segmentButton(const std::optional<std::string>& title, double fontSize) {
  // Width 4 is only a starting size. The height is always kBarHeight, even for a screen that gave
  // addSegmentBar a different barHeight.
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 4, kBarHeight));
  button->setTitle_forState(title, UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(fontSize));
  button->setTitleColor_forState(UIColorRGB255(85, 85, 85), UIControlStateNormal);
  button->setTitleColor_forState(UIColor_QELA::mainColor(), UIControlStateSelected);
  return button;
}

void setItemBackgrounds(UIButton& button, CGSize size) {
  // Both images are made at the given size. The normal one uses the bar's own colour, so an
  // unselected item blends into the bar.
  button.setBackgroundImage_forState(UIImage_XB::imageWithColor_size(UIColor_QELA::bgSegmentGrayColor(), size),
                                     UIControlStateNormal);
  button.setBackgroundImage_forState(UIImage_XB::imageWithColor_size(UIColorRGB255(239, 239, 239), size),
                                     UIControlStateSelected);
}

}  // namespace SegmentPager
