/*
 * A full-cover overlay view that shows a rounded dark panel holding an optional top view (the
 * spinning wheel in indeterminate mode, a caller's view in custom mode), a one-line message and a
 * wrapping detail text, all centred. Static helpers make an overlay the size of a host view,
 * attach and show it, find overlays among the host's direct subviews, and hide them. Showing and
 * hiding fade the alpha, and each bumps a generation counter, so a fade that ends after a newer
 * show or hide never detaches the overlay. Setters only store values and ask for layout;
 * layoutSubviews sizes and places the panel from the measured content.
 */
#include "kits/ProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/CALayer.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIApplication.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

namespace {

// Seconds a fade in or out takes.
constexpr double kFadeDuration = 0.3;
// Space between the wheel or custom view, the message and the detail text.
constexpr double kPadding = 4;
constexpr double kPanelCornerRadius = 10;

// Builds white, centred, word-wrapping text on a clear background; setUp passes 1 line for the
// message and 0 (no limit) for the detail.
std::shared_ptr<UILabel> makeLabel(const std::shared_ptr<UIFont>& font, long lines) {
  auto label = std::make_shared<UILabel>();
  label->setFont(font);
  label->setTextColor(UIColor::whiteColor());
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setBackgroundColor(UIColor::clearColor());
  label->setNumberOfLines(lines);
  label->setLineBreakMode(NSLineBreakByWordWrapping);
  return label;
}

// Delayed callbacks hold this weak pointer so they never keep the overlay alive; an overlay not
// owned by a shared_ptr yields an empty one, and those callbacks then do nothing.
std::weak_ptr<ProgressHUD> weakOf(ProgressHUD* hud) {
  return std::static_pointer_cast<ProgressHUD>(hud->weak_from_this().lock());
}

// The overlays that show in the subtree, back to front.
void collectVisible(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<ProgressHUD>>& out) {
  // A hidden or nearly transparent (alpha under 0.01) view is skipped with its whole subtree, so
  // an overlay that has faded to 0 is not listed.
  if (view->isHidden() || view->alpha() < 0.01) return;
  if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(view); hud && hud->isShowing()) out.push_back(hud);
  // A copy: the list may not change while we walk it, but stay safe.
  const auto subviews = view->subviews();
  for (const auto& sub : subviews) collectVisible(sub, out);
}

// Inner quote characters are left as they are, not escaped.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Starts with a zero frame; once added to a host, didMoveToSuperview sizes it to cover the host.
ProgressHUD::ProgressHUD() : ProgressHUD(CGRectZero) {}

ProgressHUD::ProgressHUD(const CGRect& frame) : UIView(frame) { setUp(); }

// Drops any pending delayed hide aimed at this overlay, so none fires after it is destroyed.
ProgressHUD::~ProgressHUD() { RunLoop::main().cancelPerformRequests(this); }

// Alpha starts at 0 so nothing shows until show(); the autoresizing mask keeps the overlay
// covering its host when the host resizes.
void ProgressHUD::setUp() {
  setBackgroundColor(UIColor::clearColor());
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  setAlpha(0);

  labelFont_ = UIFont::boldSystemFontOfSize(16);
  detailsLabelFont_ = UIFont::boldSystemFontOfSize(12);

  panel_ = std::make_shared<UIView>();
  panel_->layer()->setCornerRadius(kPanelCornerRadius);
  // A faint light edge, so the dark panel stands out over dark content too
  // (a black video under a toast).
  panel_->layer()->setBorderWidth(1);
  panel_->layer()->setBorderColor(UIColor::colorWithWhite_alpha(1, 0.35));
  addSubview(panel_);

  label_ = makeLabel(labelFont_, 1);
  detailsLabel_ = makeLabel(detailsLabelFont_, 0);
  panel_->addSubview(label_);
  panel_->addSubview(detailsLabel_);

  indicator_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
  // Both calls dereference panel_ and indicator_, so they must come after those are made.
  updatePanelColor();
  updateIndicator();
}

// ---------------------------------------------------------------- class operations

std::shared_ptr<ProgressHUD> ProgressHUD::HUDWithView(const std::shared_ptr<UIView>& view) {
  // With a null host this gives an unattached zero-size overlay.
  auto hud = std::make_shared<ProgressHUD>(view ? view->bounds() : CGRectZero);
  // The frame is put at the origin, since the host's bounds origin may be nonzero (a scrolled
  // host).
  if (view) hud->setFrame({CGPointZero, view->bounds().size});
  return hud;
}

// A null host gives nullptr; remove-on-hide is set so a later hide also detaches the overlay.
std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo_animated(const std::shared_ptr<UIView>& view, bool animated) {
  if (!view) return nullptr;
  auto hud = HUDWithView(view);
  hud->setRemoveFromSuperViewOnHide(true);
  view->addSubview(hud);
  hud->show(animated);
  return hud;
}

// Looks only at direct subviews, in subview order; overlays nested deeper are not found.
std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const std::shared_ptr<UIView>& view) {
  std::vector<std::shared_ptr<ProgressHUD>> list;
  if (!view) return list;
  for (const auto& sub : view->subviews()) {
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) list.push_back(hud);
  }
  return list;
}

// The last direct subview is the frontmost, usually the latest added.
std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<UIView>& view) {
  auto list = allHUDsForView(view);
  return list.empty() ? nullptr : list.back();
}

// Hides only the frontmost overlay; returns false when the host has none or is null.
bool ProgressHUD::hideHUDForView_animated(const std::shared_ptr<UIView>& view, bool animated) {
  auto hud = HUDForView(view);
  if (!hud) return false;
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(animated);
  return true;
}

long ProgressHUD::hideAllHUDsForView_animated(const std::shared_ptr<UIView>& view, bool animated) {
  const auto list = allHUDsForView(view);
  for (const auto& hud : list) {
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
  }
  // The number hidden; 0 for a null host.
  return static_cast<long>(list.size());
}

// ---------------------------------------------------------------- showing

void ProgressHUD::show(bool animated) {
  showing_ = true;
  // The bump makes a fade-out still in flight stale, so a show during it keeps the overlay
  // attached.
  ++generation_;
  setNeedsLayout();
  if (animated && UIView::areAnimationsEnabled()) {
    setAlpha(0);
    UIView::animateWithDuration_animations(kFadeDuration, [this] { setAlpha(1); });
  } else {
    setAlpha(1);
  }
}

void ProgressHUD::hide(bool animated) {
  // Cancels pending delayed hides, so several hide_afterDelay calls end in one hide, whichever
  // fires first.
  RunLoop::main().cancelPerformRequests(this);
  showing_ = false;
  // Example: this hide takes generation 5; a show during the fade makes it 6, and the completion's
  // finishHiding(5) then does nothing.
  const unsigned long generation = ++generation_;
  if (animated && UIView::areAnimationsEnabled()) {
    auto weak = weakOf(this);
    UIView::animateWithDuration_animations_completion(
        kFadeDuration, [this] { setAlpha(0); },
        [weak, generation](bool) {
          // If the overlay was destroyed before the fade ends, the completion does nothing.
          if (auto hud = weak.lock()) hud->finishHiding(generation);
        });
  } else {
    setAlpha(0);
    finishHiding(generation);
  }
}

// Registered with this overlay as target, so hide() or the destructor cancels it.
void ProgressHUD::hide_afterDelay(bool animated, double delay) {
  auto weak = weakOf(this);
  RunLoop::main().performAfter(
      delay,
      [weak, animated] {
        if (auto hud = weak.lock()) hud->hide(animated);
      },
      this, RunLoopMode::Common);
}

void ProgressHUD::finishHiding(unsigned long generation) {
  // A later show (or hide) owns the overlay now.
  if (generation != generation_) return;
  // Without remove-on-hide, or when unattached, the overlay just stays in place at alpha 0.
  if (removeOnHide_ && superviewPtr()) {
    // Holds a strong reference across the removal, so the overlay is not destroyed in the middle
    // of its own call.
    auto keep = weak_from_this().lock();  // the host may hold the last reference
    removeFromSuperview();
  }
}

// ---------------------------------------------------------------- content and look

void ProgressHUD::setMode(ProgressHUDMode mode) {
  mode_ = mode;
  updateIndicator();
}

void ProgressHUD::setLabelText(std::string text) {
  labelText_ = std::move(text);
  label_->setText(labelText_);
  setNeedsLayout();
}

void ProgressHUD::setLabelFont(std::shared_ptr<UIFont> font) {
  labelFont_ = std::move(font);
  label_->setFont(labelFont_);
  setNeedsLayout();
}

void ProgressHUD::setDetailsLabelText(std::string text) {
  detailsLabelText_ = std::move(text);
  detailsLabel_->setText(detailsLabelText_);
  setNeedsLayout();
}

void ProgressHUD::setDetailsLabelFont(std::shared_ptr<UIFont> font) {
  detailsLabelFont_ = std::move(font);
  detailsLabel_->setFont(detailsLabelFont_);
  setNeedsLayout();
}

void ProgressHUD::setCustomView(std::shared_ptr<UIView> view) {
  customView_ = std::move(view);
  updateIndicator();
}

// No visible change while color_ is set, since updatePanelColor prefers it.
void ProgressHUD::setOpacity(double opacity) {
  opacity_ = opacity;
  updatePanelColor();
}

void ProgressHUD::setMinSize(CGSize size) {
  minSize_ = size;
  setNeedsLayout();
}

void ProgressHUD::setSquare(bool square) {
  square_ = square;
  setNeedsLayout();
}

void ProgressHUD::setYOffset(double y) {
  yOffset_ = y;
  setNeedsLayout();
}

void ProgressHUD::updatePanelColor() {
  // A set color_ wins; otherwise the panel is black at opacity_ alpha.
  panel_->setBackgroundColor(color_ ? color_ : UIColor::colorWithWhite_alpha(0, opacity_));
}

// Only indeterminate and custom modes get a top view; any other mode shows text alone.
void ProgressHUD::updateIndicator() {
  std::shared_ptr<UIView> wanted;
  if (mode_ == ProgressHUDModeIndeterminate) {
    wanted = indicator_;
  } else if (mode_ == ProgressHUDModeCustomView) {
    wanted = customView_;
  }
  // The view is swapped only when it changes, so setting the same custom view again does not
  // remove and re-add it.
  if (wanted != topView_) {
    if (topView_) topView_->removeFromSuperview();
    topView_ = wanted;
    if (topView_) panel_->addSubview(topView_);
  }
  if (mode_ == ProgressHUDModeIndeterminate) {
    indicator_->startAnimating();
  } else {
    indicator_->stopAnimating();
  }
  setNeedsLayout();
}

// ---------------------------------------------------------------- layout

void ProgressHUD::didMoveToSuperview() {
  UIView::didMoveToSuperview();
  // Cover the whole host.
  if (UIView* host = superviewPtr()) setFrame({CGPointZero, host->bounds().size});
}

void ProgressHUD::layoutSubviews() {
  UIView::layoutSubviews();
  const CGSize bounds = this->bounds().size;
  // Text may be as wide as the overlay less four margins: with a 320-point overlay and a margin_
  // of 20, 240 points.
  const double maxWidth = std::max(0.0, bounds.width - 4 * margin_);

  // The content: wheel or custom view, message, detail; each centred.
  const CGSize top = topView_ ? topView_->bounds().size : CGSizeZero;
  CGSize content = top;

  CGSize labelSize = label_->sizeThatFits({maxWidth, 0});
  labelSize.width = std::min(labelSize.width, maxWidth);
  content.width = std::max(content.width, labelSize.width);
  content.height += labelSize.height;
  // Padding goes only between two parts that both have height.
  if (labelSize.height > 0 && top.height > 0) content.height += kPadding;

  // The detail is capped to the height left after the parts above, one padding and four margins,
  // so a long detail is clipped instead of pushing the panel past the overlay.
  const double remainingHeight = std::max(0.0, bounds.height - content.height - kPadding - 4 * margin_);
  // Measures with at least 1 point of width even when no room is left.
  CGSize detailsSize = detailsLabel_->sizeThatFits({maxWidth > 0 ? maxWidth : 1, 0});
  detailsSize.width = std::min(detailsSize.width, maxWidth);
  detailsSize.height = std::min(detailsSize.height, remainingHeight);
  content.width = std::max(content.width, detailsSize.width);
  content.height += detailsSize.height;
  if (detailsSize.height > 0 && (top.height > 0 || labelSize.height > 0)) content.height += kPadding;

  CGSize panel{content.width + 2 * margin_, content.height + 2 * margin_};
  // Example: a 120x80 panel in a 320x480 overlay with margin_ 20 becomes 120x120; each side grows
  // only while it fits the overlay less two margins, so the panel may stay oblong.
  if (square_) {
    const double side = std::max(panel.width, panel.height);
    if (side <= bounds.width - 2 * margin_) panel.width = side;
    if (side <= bounds.height - 2 * margin_) panel.height = side;
  }
  // The minimum size applies after squaring and can make a square panel oblong again.
  panel.width = std::max(panel.width, minSize_.width);
  panel.height = std::max(panel.height, minSize_.height);

  // Centred in the overlay, rounded to whole points, then moved by the offsets.
  panel_->setFrame({{std::round((bounds.width - panel.width) / 2) + xOffset_,
                     std::round((bounds.height - panel.height) / 2) + yOffset_},
                    panel});

  // Stack the content in the panel, centred both ways.
  double y = std::round((panel.height - content.height) / 2);
  if (topView_) {
    topView_->setFrame({{std::round((panel.width - top.width) / 2), y}, top});
    y += top.height;
    // The same padding rules as the measuring above, so the stack fills exactly the measured
    // content height.
    if (labelSize.height > 0) y += kPadding;
  }
  label_->setFrame({{std::round((panel.width - labelSize.width) / 2), y}, labelSize});
  y += labelSize.height;
  if (detailsSize.height > 0 && (top.height > 0 || labelSize.height > 0)) y += kPadding;
  detailsLabel_->setFrame({{std::round((panel.width - detailsSize.width) / 2), y}, detailsSize});
}

// ---------------------------------------------------------------- what shows

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::visibleHUDs() {
  std::vector<std::shared_ptr<ProgressHUD>> list;
  // Visits every window of the application, in the order windows() returns them.
  for (const auto& window : UIApplication::sharedApplication()->windows()) {
    collectVisible(window, list);
  }
  return list;
}

// One line per showing overlay, such as ProgressHUD [wheel] "Loading" "2 of 5"; the message is
// always quoted, even when empty, the detail only when present.
std::string ProgressHUD::describeVisibleHUDs() {
  std::ostringstream out;
  for (const auto& hud : visibleHUDs()) {
    out << "ProgressHUD";
    if (hud->mode_ == ProgressHUDModeIndeterminate) out << " [wheel]";
    if (hud->mode_ == ProgressHUDModeCustomView) out << " [custom]";
    out << " " << quoted(hud->labelText_);
    if (!hud->detailsLabelText_.empty()) out << " " << quoted(hud->detailsLabelText_);
    out << "\n";
  }
  return out.str();
}

std::string ProgressHUD::description() const {
  static const char* const kModes[] = {"wheel", "text", "custom"};
  std::string d = UIView::description();
  d += " mode = ";
  // A mode outside the table is clamped: a negative value reads as wheel, anything past 2 as
  // custom.
  d += kModes[std::clamp(static_cast<int>(mode_), 0, 2)];
  d += " label = " + quoted(labelText_);
  if (!detailsLabelText_.empty()) d += " detail = " + quoted(detailsLabelText_);
  return d;
}
