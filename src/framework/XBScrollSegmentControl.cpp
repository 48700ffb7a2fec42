/*
 * A horizontally scrolling bar of segment items supplied by a delegate, with a colored line under
 * the selected item. Every layout pass rebuilds the items through reloadData, which places them
 * side by side in delegate-sized slots and then reapplies the current selection. Taps come back
 * through itemTapped into selectItemAtIndex_notify_animation, which may ask the delegate first,
 * marks the items, scrolls to keep neighbours visible and moves the line. segItems_ holds only the
 * items actually placed.
 */
#include "framework/XBScrollSegmentControl.h"

#include <algorithm>

#include "graphics/UIImage.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScrollView.h"

namespace {
// Thickness of the selection line; items are raised by this much so that the line does not cover
// them.
constexpr double kIndicatorHeight = 2;
constexpr double kSelectionAnimationDuration = 0.12;
}  // namespace

XBScrollSegmentControl::XBScrollSegmentControl() : UIView() { setUp(); }

XBScrollSegmentControl::XBScrollSegmentControl(const CGRect& frame) : UIView(frame) { setUp(); }

XBScrollSegmentControl::~XBScrollSegmentControl() = default;

void XBScrollSegmentControl::setUp() {
  // A solid block of the main color; the image view showing it is stretched to each selected
  // item's width.
  indicatorImage_ = UIImage::imageWithSolidColor(UIColor_QELA::mainColor(), CGSizeMake(100, kIndicatorHeight));
  contentView_ = std::make_shared<UIScrollView>(bounds());
  contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  contentView_->setShowsHorizontalScrollIndicator(false);
  contentView_->setShowsVerticalScrollIndicator(false);
  contentView_->setPagingEnabled(false);
  addSubview(contentView_);
}

std::shared_ptr<XBScrollSegmentControl> XBScrollSegmentControl::selfPtr() {
  // shared_from_this throws unless a shared_ptr already owns the bar, so the bar must be
  // shared-owned before it lays out or is tapped.
  return std::static_pointer_cast<XBScrollSegmentControl>(shared_from_this());
}

void XBScrollSegmentControl::layoutSubviews() {
  UIView::layoutSubviews();
  reloadData();
}

void XBScrollSegmentControl::reloadData() {
  const auto subviews = contentView_->subviews();
  // Copying the list first keeps the loop off a list that removeFromSuperview changes; the old
  // selection line goes too.
  for (const auto& subview : subviews) subview->removeFromSuperview();

  auto source = delegate();
  if (!source) return;
  auto self = selfPtr();
  segItems_.clear();
  const std::uint64_t count = source->numberOfSectionsInSegmentControl(self);
  if (count == 0) return;

  const CGSize barSize = bounds().size;
  double x = 0;
  // No item is wider than the bar, whatever its title: a very long one
  // would cover the others or push them out of reach.
  const auto withinBar = [&barSize](double width) {
    // A zero-width bar leaves widths unchanged; otherwise a 500-point request on a 320-point bar
    // becomes 320.
    return barSize.width > 0 ? std::min(width, barSize.width) : width;
  };
  for (std::uint64_t index = 0; index < count; ++index) {
    const double slot = withinBar(source->segmentControl_sizeForItemAtIndex(self, index).width);
    auto item = source->segmentControl_itemAtIndex(self, index);
    // A slot that is zero, negative or NaN, or a missing item, is skipped without advancing x, so
    // later items close the gap.
    if (!(slot > 0) || !item) continue;

    CGRect frame = item->frame();
    frame.size.width = withinBar(frame.size.width);
    // Centres the item in its slot: slot 80, item 60, x 160 gives origin x 170.
    frame.origin.x = x + (slot - frame.size.width) / 2;
    // With bar height 44 and item height 30, y is 7, minus 2 for the line: 5.
    frame.origin.y = (barSize.height - frame.size.height) / 2 - (indicatorImage_ ? kIndicatorHeight : 0);
    item->setFrame(frame);
    contentView_->addSubview(item);

    if (index == selectedIndex_ && indicatorImage_) {
      // The line view is recreated on each layout and added after the loop, so it draws above the
      // items.
      indicator_ = std::make_shared<UIImageView>(indicatorImage_);
      indicator_->setFrame(
          CGRectMake(frame.origin.x, barSize.height - kIndicatorHeight, frame.size.width, kIndicatorHeight));
    }
    segItems_.push_back(item);
    x += slot;
    item->addTarget_action_forControlEvents(self, &XBScrollSegmentControl::itemTapped, UIControlEventTouchUpInside);
  }

  // Content is never narrower than the bar.
  contentView_->setContentSize(CGSizeMake(std::max(x, barSize.width), barSize.height));
  // The line of an earlier layout comes back when this one made none.
  if (indicator_) contentView_->addSubview(indicator_);

  // Because the index equals selectedIndex_, this only marks the item and moves the line; the
  // offset is left as it is.
  selectItemAtIndex_notify_animation(selectedIndex_, false, false);
}

void XBScrollSegmentControl::selectItemAtIndex_notify_animation(std::uint64_t index, bool notify, bool animation) {
  // An out-of-range index, which is any index on an empty bar, does nothing and notifies nobody.
  if (index >= segItems_.size()) return;
  auto self = selfPtr();
  auto source = delegate();
  if (notify && source && !source->segmentControl_willShouldSelectAtIndex(self, index)) return;

  for (std::size_t i = 0; i < segItems_.size(); ++i) segItems_[i]->setSelected(i == index);

  const double barWidth = bounds().size.width;
  const CGSize contentSize = contentView_->contentSize();
  const CGPoint offset = contentView_->contentOffset();
  CGPoint target = offset;
  const CGRect item = segItems_[index]->frame();
  // Scrolls only when the content overflows the view and the selection actually changes.
  if (contentSize.width > contentView_->bounds().size.width && index != selectedIndex_) {
    if (index > selectedIndex_) {
      // Keep the item two places to the right in view, if there is one.
      const std::uint64_t next = index + 2;
      if (next >= segItems_.size()) {
        target = CGPointMake(contentSize.width - barWidth, 0);
      } else {
        const double nextRight = CGRectGetMaxX(segItems_[next]->frame());
        if (!(nextRight < offset.x + barWidth)) {
          // Bar 320, next item's right edge 500, selected item at x 300: offset becomes min(185,
          // 300) = 185.
          target = CGPointMake(std::min(nextRight - barWidth + 5, item.origin.x), 0);
        }
      }
    } else {
      // Keep the item two places to the left in view, if there is one.
      if (index < 2) {
        // Selecting one of the first two items scrolls back to the start.
        target = CGPointMake(0, 0);
      } else {
        const double previousLeft = segItems_[index - 2]->frame().origin.x;
        if (!(previousLeft > offset.x)) {
          double left = previousLeft - 5;
          // Left two items away at 200 gives 195; if the selected item ends at 600, 600 exceeds
          // 515, so the offset becomes 280.
          if (CGRectGetMaxX(item) > left + barWidth) left = CGRectGetMaxX(item) - barWidth;
          target = CGPointMake(left, 0);
        }
      }
    }
  }

  std::weak_ptr<XBScrollSegmentControl> weak = self;
  // Held weakly, so an animation block that outlives the bar does nothing.
  auto apply = [weak, target, item] {
    auto bar = weak.lock();
    if (!bar) return;
    bar->contentView_->setContentOffset(target);
    if (bar->indicator_) {
      CGRect line = bar->indicator_->frame();
      line.origin.x = item.origin.x;
      line.size.width = item.size.width;
      bar->indicator_->setFrame(line);
    }
  };
  if (animation) {
    UIView::animateWithDuration_animations(kSelectionAnimationDuration, apply);
  } else {
    apply();
  }

  // Updated only after the scroll decision, which compares against the previous selection.
  selectedIndex_ = index;
  if (notify && source) source->segmentControl_didSelectedAtIndex(self, index);
}

void XBScrollSegmentControl::itemTapped(const std::shared_ptr<NSObject>& sender) {
  auto item = std::dynamic_pointer_cast<UIControl>(sender);
  // Matches the sender by identity; a control that is not among the current items is ignored.
  auto found = std::find(segItems_.begin(), segItems_.end(), item);
  if (found == segItems_.end()) return;
  // Keeps the bar alive if a delegate callback releases its last owner during selection.
  auto keep = selfPtr();
  selectItemAtIndex_notify_animation(static_cast<std::uint64_t>(found - segItems_.begin()), true, true);
}
