/*
 * Four layout routines share the margins and spacings set on TVLayout. Two of them set frames on
 * existing subviews. The paged one also adds its items to the scroll view and sets the scroll
 * view's content size. The grid one sets constraints rather than frames. A null view is skipped in
 * every routine, and no state carries over between calls.
 */
#include "framework/TVLayout.h"

#include <algorithm>

#include "uikit/UIScrollView.h"
#include "uikit/UIView+AutoLayout.h"
#include "uikit/UIView.h"

using namespace UIView_AutoLayout;

double TVLayout::horizontalLayoutViews_maxLayoutWidth(const std::vector<std::shared_ptr<UIView>>& views,
                                                      double maxLayoutWidth) {
  double x = horizontalMargin_;
  double y = verticalMargin_;
  // So that a wrap before any view is placed leaves y where it is.
  double rowHeight = -verticalSpacing_;
  double lastBottom = 0;
  auto wrap = [&] {
    x = horizontalMargin_;
    y += rowHeight + verticalSpacing_;
    rowHeight = 0;
  };
  for (const auto& view : views) {
    if (!view) continue;
    CGRect frame = view->frame();
    // Example with maxLayoutWidth 100, both margins 10, horizontal spacing 5 and views 40 wide.
    // The first view goes at x 10, and x moves to 55. The second still fits (55 + 40 = 95 ≤ 100),
    // so it goes at 55 and x becomes 100. That reaches the width, so the next view starts a new
    // row.
    if (frame.size.width > maxLayoutWidth) frame.size.width = maxLayoutWidth;
    if (x + frame.size.width > maxLayoutWidth) wrap();
    frame.origin = CGPointMake(x, y);
    view->setFrame(frame);
    x += frame.size.width + horizontalSpacing_;
    rowHeight = std::max(rowHeight, frame.size.height);
    // When x already reaches the width after placing a view, the row wraps at once, before the
    // next view is measured.
    if (x >= maxLayoutWidth) wrap();
    lastBottom = CGRectGetMaxY(frame);
  }
  return lastBottom + verticalMargin_;
}

void TVLayout::horizontalLayoutViews(const std::vector<std::shared_ptr<UIView>>& views) {
  double x = horizontalMargin_;
  for (const auto& view : views) {
    if (!view) continue;
    CGRect frame = view->frame();
    // Every view gets the same y, the vertical margin, and there is no wrapping, so views may run
    // past the container's width.
    frame.origin = CGPointMake(x, verticalMargin_);
    view->setFrame(frame);
    x += frame.size.width + horizontalSpacing_;
  }
}

void TVLayout::horizontalPagedLayoutInScrollView_withItems_numOfItemsPerPage_numOfItemsPerRow_itemSize(
    const std::shared_ptr<UIScrollView>& scrollView, const std::vector<std::shared_ptr<UIView>>& items,
    std::size_t numOfItemsPerPage, std::size_t numOfItemsPerRow, CGSize itemSize) {
  if (!scrollView || items.empty() || numOfItemsPerPage == 0 || numOfItemsPerRow == 0) return;
  const double pageWidth = scrollView->bounds().size.width;
  // This is a ceiling division: 7 items at 3 per page make 3 pages.
  const std::size_t pages = (items.size() + numOfItemsPerPage - 1) / numOfItemsPerPage;
  for (std::size_t page = 0; page < pages; ++page) {
    // Each page starts one full scroll-view width further along, and the horizontal margin is
    // repeated on every page.
    const double pageLeft = horizontalMargin_ + double(page) * pageWidth;
    double x = pageLeft;
    double y = verticalMargin_;
    std::size_t placed = 0;
    for (std::size_t i = 0; i < numOfItemsPerPage; ++i) {
      const std::size_t number = page * numOfItemsPerPage + i;
      // A null item still uses up its slot on the page, but it does not count toward filling a
      // row.
      if (number >= items.size()) break;
      const auto& item = items[number];
      if (!item) continue;
      scrollView->addSubview(item);
      item->setFrame(CGRectMake(x, y, itemSize.width, itemSize.height));
      ++placed;
      // With 3 per row, x moves right after the first and second placed items. After the third, x
      // returns to pageLeft and y drops one item height plus the vertical spacing.
      if (placed % numOfItemsPerRow != 0) {
        x += itemSize.width + horizontalSpacing_;
      } else {
        x = pageLeft;
        y += verticalSpacing_ + itemSize.height;
      }
    }
  }
  // The content height equals the bounds height, so the content only scrolls sideways.
  scrollView->setContentSize(CGSizeMake(double(pages) * pageWidth, scrollView->bounds().size.height));
}

void TVLayout::autoLayoutGridWithViews_numOfItemsPerRow_itemSize(const std::vector<std::shared_ptr<UIView>>& views,
                                                                 std::size_t numOfItemsPerRow, CGSize itemSize) {
  if (numOfItemsPerRow == 0) return;
  std::shared_ptr<UIView> previous;          // the view before, in its row
  std::shared_ptr<UIView> rowFirst;          // the first view of the current row
  std::shared_ptr<UIView> previousRowFirst;  // the first view of the row above
  std::shared_ptr<UIView> last;
  std::size_t n = 0;
  for (const auto& view : views) {
    if (!view) continue;
    ++n;
    // Rows are counted over non-null views only. With 3 per row, the 1st, 4th, 7th and so on start
    // a row.
    const bool startsRow = (n - 1) % numOfItemsPerRow == 0;
    if (startsRow) {
      previousRowFirst = rowFirst;
      rowFirst = view;
      previous = nullptr;
    }
    autoSetDimensionsToSize(view, itemSize);
    // The first row is pinned to the top margin. Each later row is pinned below the first view of
    // the row above, and since every item has the same size, the rows line up.
    if (!previousRowFirst)
      autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeTop, verticalMargin_);
    else
      autoPinEdge_toEdge_ofView_withOffset(view, ALEdgeTop, ALEdgeBottom, previousRowFirst, verticalSpacing_);
    if (!previous)
      autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeLeft, horizontalMargin_);
    else
      autoPinEdge_toEdge_ofView_withOffset(view, ALEdgeLeft, ALEdgeRight, previous, horizontalSpacing_);
    // The last view of a full row gets a greater-or-equal constraint to the right margin, which
    // keeps the row inside the container's width.
    if (n % numOfItemsPerRow == 0)
      autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeRight, horizontalMargin_, NSLayoutRelationGreaterThanOrEqual);
    previous = view;
    last = view;
  }
  // Pinning the last view's bottom lets the container's height follow the grid.
  if (last) autoPinEdgeToSuperviewEdge_withInset(last, ALEdgeBottom, verticalMargin_);
}
