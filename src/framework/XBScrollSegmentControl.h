#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "uikit/UIView.h"

class UIControl;
class UIImage;
class UIImageView;
class UIScrollView;
class XBScrollSegmentControl;

// Supplies the segment bar's items and hears of its selections.
class XBScrollSegmentControlDelegate {
 public:
  virtual ~XBScrollSegmentControlDelegate() = default;
  virtual std::uint64_t numberOfSectionsInSegmentControl(const std::shared_ptr<XBScrollSegmentControl>& control) = 0;
  // Only the width counts: the width of the item's slot.
  virtual CGSize segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                                   std::uint64_t index) = 0;
  // The item, a control already sized by the delegate (nullptr skips the index).
  virtual std::shared_ptr<UIControl> segmentControl_itemAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                                                std::uint64_t index) = 0;
  // false cancels a selection that would tell the delegate.
  virtual bool segmentControl_willShouldSelectAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                                      std::uint64_t index) {
    return true;
  }
  virtual void segmentControl_didSelectedAtIndex(const std::shared_ptr<XBScrollSegmentControl>& control,
                                                 std::uint64_t index) {}
};

// A horizontal bar of segment items that scrolls sideways when the items are
// wider than the bar, with a 2-point selection line under the selected item.
// Every layout pass rebuilds the items from the delegate and re-applies the
// selection silently.
class XBScrollSegmentControl : public UIView {
 public:
  XBScrollSegmentControl();
  explicit XBScrollSegmentControl(const CGRect& frame);
  ~XBScrollSegmentControl() override;

  std::shared_ptr<XBScrollSegmentControlDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<XBScrollSegmentControlDelegate> delegate) { delegate_ = std::move(delegate); }
  // Index of the selected item in the bar's own item list.
  std::uint64_t selectedIndex() const { return selectedIndex_; }
  // The selection line's image (a 100 x 2 main-colour image at first).
  const std::shared_ptr<UIImage>& indicatorImage() const { return indicatorImage_; }
  void setIndicatorImage(std::shared_ptr<UIImage> image) { indicatorImage_ = std::move(image); }
  // The scroll view holding the items and the selection line.
  const std::shared_ptr<UIScrollView>& contentView() const { return contentView_; }
  // The items laid out, in order.
  const std::vector<std::shared_ptr<UIControl>>& segItems() const { return segItems_; }
  // The selection line (nullptr until a layout made one).
  const std::shared_ptr<UIImageView>& indicator() const { return indicator_; }

  // Lays the items out again from the delegate.
  void reloadData();
  // Selects an item, scrolls it into view and moves the line under it (in a
  // 0.12 s animation when asked); tells the delegate only with notify.
  void selectItemAtIndex_notify_animation(std::uint64_t index, bool notify, bool animation);

  void layoutSubviews() override;

 private:
  void setUp();
  std::shared_ptr<XBScrollSegmentControl> selfPtr();
  void itemTapped(const std::shared_ptr<NSObject>& sender);

  std::weak_ptr<XBScrollSegmentControlDelegate> delegate_;
  std::uint64_t selectedIndex_ = 0;
  std::shared_ptr<UIImage> indicatorImage_;
  std::shared_ptr<UIScrollView> contentView_;
  std::vector<std::shared_ptr<UIControl>> segItems_;
  std::shared_ptr<UIImageView> indicator_;
};
