/*
 * Builds and places a navigation bar's subviews from a stack of navigation items. Changes to the
 * stack, the items, the bar button items or the bar's look only set dirty_ and request layout.
 * layoutSubviews then calls rebuild, which tears down the old title, back button and bar button
 * views and makes new ones for the top item. After that, layoutSubviews positions them: the back
 * button and left views from the left edge, the right views from the right edge, and the title
 * centred in the room between. Change observers on items hold a weak pointer to the bar plus a raw
 * pointer, so they call contentChanged only while the bar is alive.
 */
#include "uikit/UINavigationBar.h"

#include <algorithm>

#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationItem.h"

namespace {

// Space between the back arrow and the back title.
constexpr double kBackTitleGap = 6;

// The back arrow: a chevron pointing left, 12 × 20 points, drawn at the
// screen's scale as a template so that it takes the bar's tint colour.
std::shared_ptr<UIImage> backIndicatorImage() {
  // The chevron is cached across calls and drawn again only when the screen scale differs from the
  // scale it was made at.
  static std::shared_ptr<UIImage> image;
  static double madeAtScale = 0;
  const double scale = UIGraphicsScreenScale();
  if (image && madeAtScale == scale) return image;
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(12, 20), false, scale);
  auto c = UIGraphicsGetCurrentContext();
  c->setFillColorWithColor(UIColor::blackColor());
  c->beginPath();
  c->moveToPoint(9.8, 0);
  c->addLineToPoint(12, 2.2);
  c->addLineToPoint(4.2, 10);
  c->addLineToPoint(12, 17.8);
  c->addLineToPoint(9.8, 20);
  c->addLineToPoint(0, 10);
  c->closePath();
  c->fillPath();
  // Template rendering mode makes the button draw the chevron in its tint colour instead of black.
  image = UIGraphicsGetImageFromCurrentImageContext()->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
  UIGraphicsEndImageContext();
  madeAtScale = scale;
  return image;
}

// The back button's size for its title: the arrow, the gap and the title
// (none when the title is empty), at least 30 points wide.
CGRect backButtonFrame(const std::shared_ptr<UIButton>& button) {
  const bool titled = !button->titleForState(UIControlStateNormal).value_or("").empty();
  // The inset opens a gap between the arrow and the title only when there is a title; the same gap
  // is added to the measured width.
  button->setTitleEdgeInsets(UIEdgeInsets{0, titled ? kBackTitleGap : 0, 0, 0});
  CGSize s = button->sizeThatFits(CGSizeZero);
  if (titled) s.width += kBackTitleGap;
  // A 60-point measured width with a title becomes 66 wide and 44 high; an untitled arrow narrower
  // than 30 points is widened to 30.
  return CGRectMake(0, 0, std::max(s.width, 30.0), 44);
}

}  // namespace

UINavigationBar::UINavigationBar() : UINavigationBar(CGRectZero) {}

UINavigationBar::UINavigationBar(const CGRect& frame) : UIView(frame) {
  background_ = std::make_shared<UIImageView>();
  background_->setBackgroundColor(UIColor::colorWithWhite_alpha(0.97, 1));
  addSubview(background_);
}

UINavigationBar::~UINavigationBar() {
  // Items may outlive the bar, so their observers are cleared here.
  for (auto& item : items_) item->setChangeObserver(nullptr);
}

std::shared_ptr<UINavigationItem> UINavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void UINavigationBar::observe(const std::shared_ptr<UINavigationItem>& item) {
  if (!item) return;
  // While the bar is still being constructed it has no owner, so the weak pointer stays empty and
  // the observer does nothing instead of calling shared_from_this.
  std::weak_ptr<UIView> weak =
      weak_from_this().lock() ? std::static_pointer_cast<UIView>(shared_from_this()) : std::shared_ptr<UIView>();
  UINavigationBar* raw = this;
  item->setChangeObserver([weak, raw] {
    if (auto self = weak.lock()) raw->contentChanged();
  });
}

void UINavigationBar::contentChanged() {
  dirty_ = true;
  setNeedsLayout();
}

void UINavigationBar::pushNavigationItem_animated(const std::shared_ptr<UINavigationItem>& item, bool) {
  if (!item) return;
  items_.push_back(item);
  observe(item);
  contentChanged();
}

std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool) {
  if (items_.empty()) return nullptr;
  auto item = items_.back();
  items_.pop_back();
  // A popped item no longer reports changes to this bar.
  item->setChangeObserver(nullptr);
  contentChanged();
  return item;
}

void UINavigationBar::setItems_animated(std::vector<std::shared_ptr<UINavigationItem>> items, bool) {
  for (auto& item : items_) item->setChangeObserver(nullptr);
  items_.clear();
  for (auto& item : items) {
    // Null entries are skipped, so items_ holds no nulls.
    if (!item) continue;
    items_.push_back(item);
    observe(item);
  }
  contentChanged();
}

void UINavigationBar::setBackgroundImage_forBarMetrics(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
  backgrounds_[metrics] = std::move(image);
  contentChanged();
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
  auto it = backgrounds_.find(metrics);
  return it == backgrounds_.end() ? nullptr : it->second;
}

void UINavigationBar::setTintColor(std::shared_ptr<UIColor> color) {
  // Records whether the bar was given its own tint, so that setBarStyle will not overwrite it.
  tintSet_ = color != nullptr;
  UIView::setTintColor(std::move(color));
  contentChanged();
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
  barStyle_ = style;
  // Buttons on a black bar are white unless the bar was given a tint.
  if (!tintSet_) UIView::setTintColor(style == UIBarStyleBlack ? UIColor::whiteColor() : nullptr);
  contentChanged();
}

void UINavigationBar::setTitleTextAttributes(std::optional<NSAttributes> attributes) {
  titleAttributes_ = std::move(attributes);
  contentChanged();
}

std::shared_ptr<UILabel> UINavigationBar::titleLabel() {
  // Each accessor lays out first, so it returns the views for the current items rather than stale
  // ones.
  layoutIfNeeded();
  return titleLabel_;
}
std::shared_ptr<UIView> UINavigationBar::titleViewShown() {
  layoutIfNeeded();
  return titleView_;
}
std::shared_ptr<UIButton> UINavigationBar::backButton() {
  layoutIfNeeded();
  return backButton_;
}
std::vector<std::shared_ptr<UIView>> UINavigationBar::leftItemViews() {
  layoutIfNeeded();
  return left_;
}
std::vector<std::shared_ptr<UIView>> UINavigationBar::rightItemViews() {
  layoutIfNeeded();
  return right_;
}

std::shared_ptr<UIView> UINavigationBar::viewForItem(const std::shared_ptr<UIBarButtonItem>& item) {
  if (!item) return nullptr;
  // shared_from_this requires the bar to be owned by a shared_ptr, which holds once it is laid out
  // in a view tree; the item's observer then rebuilds the bar when the item changes.
  std::weak_ptr<UIView> weak = std::static_pointer_cast<UIView>(shared_from_this());
  UINavigationBar* raw = this;
  item->setChangeObserver([weak, raw] {
    if (auto self = weak.lock()) raw->contentChanged();
  });
  if (item->customView()) return item->customView();
  auto sys = item->systemItem();
  if (sys && (*sys == UIBarButtonSystemItemFlexibleSpace || *sys == UIBarButtonSystemItemFixedSpace)) {
    // Spacers are blank views of the item's width and the bar's 44-point height; they have no
    // action.
    return std::make_shared<UIView>(CGRectMake(0, 0, item->width(), 44));
  }
  auto button = UIButton::buttonWithType(UIButtonTypeSystem);
  if (item->tintColor()) button->setTintColor(item->tintColor());
  if (auto image = item->image()) {
    // A bar button's picture is drawn as a shape in the tint colour unless
    // it is marked to keep its own colours.
    if (image->renderingMode() == UIImageRenderingModeAutomatic) {
      image = image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
    }
    button->setImage_forState(image, UIControlStateNormal);
  } else {
    button->setTitle_forState(item->title(), UIControlStateNormal);
    if (item->style() == UIBarButtonItemStyleDone)
      button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    else
      button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  }
  button->setEnabled(item->isEnabled());
  // The button holds the item weakly, so the item's lifetime is not tied to the button.
  std::weak_ptr<UIBarButtonItem> weakItem = item;
  button->addTargetAction_forControlEvents(UITargetAction::makeBlock([weakItem](const UITargetAction::Sender&) {
                                             if (auto i = weakItem.lock()) i->performAction();
                                           }),
                                           UIControlEventTouchUpInside);
  CGSize size = button->sizeThatFits(CGSizeZero);
  // The button is at least the item's set width, or 30 points when none is set.
  size.width = std::max(size.width, item->width() > 0 ? item->width() : 30.0);
  button->setFrame(CGRectMake(0, 0, size.width, 44));
  return button;
}

void UINavigationBar::rebuild() {
  dirty_ = false;
  // A view is detached only if it is still this bar's subview, since a title view or custom view
  // may have been moved into another view since.
  auto removeView = [this](std::shared_ptr<UIView>& v) {
    if (v && v->superviewPtr() == this) v->removeFromSuperview();
    v = nullptr;
  };
  // Typed members are copied into UIView pointers because removeView takes a UIView pointer by
  // reference; the typed members are then cleared separately.
  std::shared_ptr<UIView> label = titleLabel_;
  removeView(label);
  titleLabel_ = nullptr;
  removeView(titleView_);
  std::shared_ptr<UIView> back = backButton_;
  removeView(back);
  backButton_ = nullptr;
  for (auto& v : left_) removeView(v);
  for (auto& v : right_) removeView(v);
  left_.clear();
  right_.clear();

  auto bg = backgroundImageForBarMetrics(UIBarMetricsDefault);
  background_->setImage(bg);
  const bool black = barStyle_ == UIBarStyleBlack;
  // A background image hides the colour; otherwise the bar tint wins, then the black style's dark
  // grey, then the default light grey.
  background_->setBackgroundColor(bg              ? nullptr
                                  : barTintColor_ ? barTintColor_
                                  : black         ? UIColor::colorWithWhite_alpha(0.1, 1)
                                                  : UIColor::colorWithWhite_alpha(0.97, 1));

  auto top = topItem();
  if (!top) return;
  if (top->titleView()) {
    titleView_ = top->titleView();
    titleViewWidth_ = titleView_->frame().size.width;
    addSubview(titleView_);
  } else if (top->title()) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setText(*top->title());
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    if (black) titleLabel_->setTextColor(UIColor::whiteColor());
    if (titleAttributes_) {
      if (titleAttributes_->font) titleLabel_->setFont(titleAttributes_->font);
      if (titleAttributes_->foregroundColor) titleLabel_->setTextColor(titleAttributes_->foregroundColor);
    }
    addSubview(titleLabel_);
  }
  for (auto& item : top->leftBarButtonItems()) {
    if (auto v = viewForItem(item)) {
      left_.push_back(v);
      addSubview(v);
    }
  }
  // A back button is shown only when there are no left items, back buttons are not hidden, and an
  // item lies below the top one.
  if (left_.empty() && !top->hidesBackButton()) {
    if (auto below = backItem()) {
      std::string title = "返回";
      if (below->backBarButtonItem() && below->backBarButtonItem()->title()) {
        title = *below->backBarButtonItem()->title();
      } else if (below->title() && !below->title()->empty()) {
        title = *below->title();
      }
      backButton_ = UIButton::buttonWithType(UIButtonTypeSystem);
      backButton_->setImage_forState(backIndicatorImage(), UIControlStateNormal);
      backButton_->setTitle_forState(title, UIControlStateNormal);
      backButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
      backButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
      backButton_->setAccessibilityIdentifier("back");
      std::weak_ptr<UIView> weak = std::static_pointer_cast<UIView>(shared_from_this());
      UINavigationBar* raw = this;
      backButton_->addTargetAction_forControlEvents(UITargetAction::makeBlock([weak, raw](const auto&) {
                                                      // Locking the weak pointer keeps the bar alive
                                                      // during the call; the action is copied first so it
                                                      // survives if the action replaces backAction_.
                                                      auto self = weak.lock();
                                                      if (self && raw->backAction_) {
                                                        auto action = raw->backAction_;
                                                        action();
                                                      }
                                                    }),
                                                    UIControlEventTouchUpInside);
      backButton_->setFrame(backButtonFrame(backButton_));
      addSubview(backButton_);
    }
  }
  for (auto& item : top->rightBarButtonItems()) {
    if (auto v = viewForItem(item)) {
      right_.push_back(v);
      addSubview(v);
    }
  }
}

void UINavigationBar::layoutSubviews() {
  UIView::layoutSubviews();
  if (dirty_) rebuild();
  const double w = bounds().size.width, h = bounds().size.height;
  // The background reaches up by the bar's y, so a bar at y 20 and 44 high gets a background from
  // y -20, 64 high.
  const double above = frame().origin.y;  // the status bar the background reaches behind
  background_->setFrame(CGRectMake(0, -above, w, h + above));
  double leftEdge = 8;
  auto place = [h](const std::shared_ptr<UIView>& v, double x) {
    const CGRect f = v->frame();
    v->setFrame(CGRectMake(x, (h - f.size.height) / 2, f.size.width, f.size.height));
  };
  if (backButton_) {
    // A back title that would crowd the screen's title shortens to "返回",
    // then to none (the arrow alone), as the platform does; the arrow stays.
    if (titleLabel_ && !titleView_) {
      const double titleWidth = titleLabel_->sizeThatFits(CGSizeZero).width;
      // With w 320, leftEdge 8 and a 200-wide title, room is 44. A 90-wide back button is retitled
      // "返回" and measured again; if it is still too wide its title is cleared. A title already
      // equal to a candidate is skipped.
      const double room = (w - titleWidth) / 2 - 8 - leftEdge;
      for (const char* shorter : {"返回", ""}) {
        if (backButton_->frame().size.width <= room) break;
        if (backButton_->titleForState(UIControlStateNormal).value_or("") == shorter) continue;
        backButton_->setTitle_forState(std::string(shorter), UIControlStateNormal);
        backButton_->setFrame(backButtonFrame(backButton_));
      }
    }
    place(backButton_, leftEdge);
    leftEdge += backButton_->frame().size.width + 8;
  }
  for (auto& v : left_) {
    place(v, leftEdge);
    leftEdge += v->frame().size.width + 8;
  }
  double rightEdge = w - 8;
  for (auto& v : right_) {
    // Right views are placed from the right edge inward, in order, with 8 points between them.
    rightEdge -= v->frame().size.width;
    place(v, rightEdge);
    rightEdge -= 8;
  }
  if (titleView_) {
    // The title view keeps to the room between the bar's buttons: centred
    // on the bar when it can be, else moved (and, when wider than the room,
    // narrowed) to stay clear of them.
    const CGRect f = titleView_->frame();
    const double room = std::max(0.0, rightEdge - leftEdge);
    const double width = std::min(titleViewWidth_, room);
    // With leftEdge 86 and rightEdge 254 on a 320-wide bar, a 100-wide view is centred at x 110; a
    // 200-wide view is narrowed to 168 at x 86.
    const double x = std::clamp((w - width) / 2, leftEdge, std::max(leftEdge, rightEdge - width));
    titleView_->setFrame(CGRectMake(x, (h - f.size.height) / 2, width, f.size.height));
  } else if (titleLabel_) {
    const CGSize s = titleLabel_->sizeThatFits(CGSizeZero);
    // The label's width is twice the smaller distance from the centre to either side's buttons, so
    // it stays centred. With leftEdge 86 and rightEdge 254, a 200-wide title gets 2 × 74 = 148 at
    // x 86.
    const double room = std::max(0.0, std::min(s.width, 2 * std::min(w / 2 - leftEdge, rightEdge - w / 2)));
    titleLabel_->setFrame(CGRectMake((w - room) / 2, (h - s.height) / 2, room, s.height));
  }
}

// The bar is always 44 points high and takes whatever width is proposed.
CGSize UINavigationBar::sizeThatFits(const CGSize& size) const { return {size.width, 44}; }
