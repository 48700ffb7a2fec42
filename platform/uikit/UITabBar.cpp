/*
 * Shows one button per tab bar item, side by side across the bar's width, over a background view,
 * and tracks which item is selected. setItems only stores the items and marks the buttons stale;
 * the next layout pass rebuilds them. refresh repaints every button from its item, the selection
 * and the tint. Items report their changes through a change observer that calls refresh. A tap on
 * a button goes through userSelectItem, which selects the item and tells the delegate. Item
 * observers and tap handlers reach the bar through a raw pointer checked against a weak reference,
 * so they do nothing once the bar is gone. The selection is held weakly and is cleared when the
 * selected item leaves the list.
 */
#include "uikit/UITabBar.h"

#include <algorithm>

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UILabel.h"
#include "uikit/UITabBarItem.h"

namespace {
// The button that shows one item: its picture over its title.
class UITabBarButton : public UIControl {
 public:
  explicit UITabBarButton(const std::shared_ptr<UITabBarItem>& item) : item_(item) {
    imageView_ = std::make_shared<UIImageView>();
    label_ = std::make_shared<UILabel>();
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setFont(UIFont::systemFontOfSize(10));
    addSubview(imageView_);
    addSubview(label_);
  }

  void show(bool selected, const std::shared_ptr<UIColor>& tint) {
    auto item = item_.lock();
    if (!item) return;
    setSelected(selected);
    // The selected image is used only while the item is selected and has one.
    auto image = selected && item->selectedImage() ? item->selectedImage() : item->image();
    imageView_->setImage(image);
    label_->setText(item->title().value_or(""));
    auto attributes =
        item->effectiveTitleTextAttributesForState(selected ? UIControlStateSelected : UIControlStateNormal);
    // Unselected titles are grey and selected ones use the tint, unless the item's title
    // attributes give their own colour or font.
    std::shared_ptr<UIColor> color = selected ? tint : UIColorRGB255(146, 146, 146);
    std::shared_ptr<UIFont> font = UIFont::systemFontOfSize(10);
    if (attributes) {
      if (attributes->foregroundColor) color = attributes->foregroundColor;
      if (attributes->font) font = attributes->font;
    }
    label_->setTextColor(color);
    label_->setFont(font);
    setNeedsLayout();
  }

  void layoutSubviews() override {
    UIControl::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height;
    CGSize image = imageView_->image() ? imageView_->image()->size() : CGSizeZero;
    image.width = std::min(image.width, w);
    // The image height leaves at least 16 points for the title.
    image.height = std::min(image.height, std::max(0.0, h - 16));
    const bool hasTitle = !label_->text().empty();
    // With a title, the image is centred in the space above a 14-point band. With height 49 and a
    // 30-point image, its top is at 2.5.
    const double imageTop = hasTitle ? std::max(0.0, (h - 14 - image.height) / 2) : (h - image.height) / 2;
    imageView_->setFrame(CGRectMake((w - image.width) / 2, imageTop, image.width, image.height));
    // A zero size asks the label for its natural height.
    const CGSize text = label_->sizeThatFits(CGSizeZero);
    label_->setFrame(CGRectMake(0, h - text.height - 2, w, text.height));
  }

  std::shared_ptr<UITabBarItem> item() const { return item_.lock(); }

 private:
  std::weak_ptr<UITabBarItem> item_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UILabel> label_;
};
}  // namespace

UITabBar::UITabBar() : UITabBar(CGRectZero) {}

UITabBar::UITabBar(const CGRect& frame) : UIView(frame) {
  background_ = std::make_shared<UIImageView>();
  background_->setBackgroundColor(UIColor::colorWithWhite_alpha(0.97, 1));
  addSubview(background_);
}

UITabBar::~UITabBar() {
  // Detaches the items so they stop calling back into this bar.
  for (auto& item : items_) item->setChangeObserver(nullptr);
}

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items) {
  // The old items' observers are detached before the list is replaced.
  for (auto& item : items_) item->setChangeObserver(nullptr);
  items_.clear();
  for (auto& item : items) {
    // Null items are dropped.
    if (item) items_.push_back(std::move(item));
  }
  // The selection is cleared when the selected item is not in the new list.
  if (auto selected = selected_.lock(); selected && std::find(items_.begin(), items_.end(), selected) == items_.end()) {
    selected_.reset();
  }
  UITabBar* raw = this;
  std::weak_ptr<NSObject> weak = weak_from_this();
  for (auto& item : items_) {
    item->setChangeObserver([raw, weak] {
      if (weak.lock()) raw->refresh();
    });
  }
  // The buttons are rebuilt on the next layout pass, not here.
  dirty_ = true;
  setNeedsLayout();
}

void UITabBar::setSelectedItem(const std::shared_ptr<UITabBarItem>& item) {
  // An item not in the list is ignored. A null item clears the selection.
  if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
  selected_ = item;
  refresh();
}

void UITabBar::setBarTintColor(std::shared_ptr<UIColor> color) {
  barTintColor_ = std::move(color);
  // A background image suppresses the colour. An unset bar tint falls back to white 0.97.
  background_->setBackgroundColor(
      backgroundImage_ ? nullptr : (barTintColor_ ? barTintColor_ : UIColor::colorWithWhite_alpha(0.97, 1)));
}

void UITabBar::setTintColor(std::shared_ptr<UIColor> color) {
  UIView::setTintColor(std::move(color));
  refresh();
}

void UITabBar::rebuild() {
  dirty_ = false;
  for (auto& b : buttons_) {
    // A button is removed only if it is still a subview of this bar.
    if (b->superviewPtr() == this) b->removeFromSuperview();
  }
  buttons_.clear();
  std::weak_ptr<NSObject> weak = weak_from_this();
  UITabBar* raw = this;
  for (auto& item : items_) {
    auto button = std::make_shared<UITabBarButton>(item);
    std::weak_ptr<UITabBarItem> weakItem = item;
    // The tap handler selects the item only while both the bar and the item are still alive.
    button->addTargetAction_forControlEvents(UITargetAction::makeBlock([raw, weak, weakItem](const auto&) {
                                               auto keep = weak.lock();
                                               auto i = weakItem.lock();
                                               if (keep && i) raw->userSelectItem(i);
                                             }),
                                             UIControlEventTouchUpInside);
    buttons_.push_back(button);
    addSubview(button);
  }
  refresh();
}

void UITabBar::refresh() {
  auto selected = selected_.lock();
  auto tint = tintColor();
  for (auto& b : buttons_) {
    // The cast relies on buttons_ holding only buttons made by rebuild.
    auto* button = static_cast<UITabBarButton*>(b.get());
    // A button whose item is gone never shows as selected.
    button->show(button->item() && button->item() == selected, tint);
  }
}

void UITabBar::userSelectItem(const std::shared_ptr<UITabBarItem>& item) {
  // Disabled items and items not in the list are ignored. Tapping the item that is already
  // selected still tells the delegate.
  if (!item || !item->isEnabled() || std::find(items_.begin(), items_.end(), item) == items_.end()) return;
  auto keep = weak_from_this().lock();
  selected_ = item;
  refresh();
  if (auto d = delegate()) d->tabBar_didSelectItem(uikit_internal::sharedOrAlias(this), item);
}

std::vector<std::shared_ptr<UIView>> UITabBar::itemViews() {
  // Runs any pending rebuild first, so the buttons match the current items.
  layoutIfNeeded();
  return std::vector<std::shared_ptr<UIView>>(buttons_.begin(), buttons_.end());
}

void UITabBar::layoutSubviews() {
  UIView::layoutSubviews();
  if (dirty_) rebuild();
  const double w = bounds().size.width, h = bounds().size.height;
  background_->setFrame(bounds());
  // The buttons share the width equally: a width of 375 with 5 buttons gives 75 each. With no
  // buttons the loop doesn't run.
  const double n = static_cast<double>(buttons_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame(CGRectMake(w * static_cast<double>(i) / n, 0, w / n, h));
  }
}

// The height is always 49.
CGSize UITabBar::sizeThatFits(const CGSize& size) const { return {size.width, 49}; }
