#pragma once

#include <memory>
#include <vector>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"

class UIScrollView;
class UIView;

// Lays views out in rows: wrapping rows within a width, a single row, pages
// of rows in a paging scroll view, or a grid of layout constraints. Margins
// and spacings are in points; all start at 0.
class TVLayout : public NSObject {
 public:
  double horizontalMargin() const { return horizontalMargin_; }
  void setHorizontalMargin(double value) { horizontalMargin_ = value; }
  double verticalMargin() const { return verticalMargin_; }
  void setVerticalMargin(double value) { verticalMargin_ = value; }
  double horizontalSpacing() const { return horizontalSpacing_; }
  void setHorizontalSpacing(double value) { horizontalSpacing_ = value; }
  double verticalSpacing() const { return verticalSpacing_; }
  void setVerticalSpacing(double value) { verticalSpacing_ = value; }
  // Kept and read back only.
  unsigned long layoutDirection() const { return layoutDirection_; }
  void setLayoutDirection(unsigned long value) { layoutDirection_ = value; }

  // Places the views (already subviews of one container) in rows from the
  // left margin, wrapping a view that would pass `maxLayoutWidth`; a view
  // wider than that is narrowed to it. Answers the height needed: the bottom
  // of the last view plus the vertical margin.
  double horizontalLayoutViews_maxLayoutWidth(const std::vector<std::shared_ptr<UIView>>& views, double maxLayoutWidth);
  // Places the views in one row; sizes do not change.
  void horizontalLayoutViews(const std::vector<std::shared_ptr<UIView>>& views);
  // Adds the items to the scroll view in pages of rows, each item of the
  // given size, and makes the content as many pages wide. Zero items per
  // page or per row does nothing.
  void horizontalPagedLayoutInScrollView_withItems_numOfItemsPerPage_numOfItemsPerRow_itemSize(
      const std::shared_ptr<UIScrollView>& scrollView, const std::vector<std::shared_ptr<UIView>>& items,
      std::size_t numOfItemsPerPage, std::size_t numOfItemsPerRow, CGSize itemSize);
  // A grid expressed as layout constraints on views that are already
  // subviews of one container. Zero items per row does nothing.
  void autoLayoutGridWithViews_numOfItemsPerRow_itemSize(const std::vector<std::shared_ptr<UIView>>& views,
                                                         std::size_t numOfItemsPerRow, CGSize itemSize);

 private:
  double horizontalMargin_ = 0;
  double verticalMargin_ = 0;
  double horizontalSpacing_ = 0;
  double verticalSpacing_ = 0;
  unsigned long layoutDirection_ = 0;
};
