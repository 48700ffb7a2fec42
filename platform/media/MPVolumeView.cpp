/*
 * Gives every volume view a route button that opens a route picker. The route list, the current
 * route and the record live in one process-wide RouteState shared by all views. A RoutePicker
 * shows an action sheet of the routes: on a tablet it sits over a popover layer on the application
 * window, and on a phone it sits in a dimmed alert-level window that takes key. openPickers holds
 * each picker from open until the sheet's dismissal, which restores the earlier key window and
 * releases the picker.
 */
#include "media/MPVolumeView.h"

#include <algorithm>
#include <set>

#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

// The first entry is also the starting current route, and resetForTesting restores both.
const std::vector<std::string> kDefaultMediaRoutes{"iPhone", "Apple TV"};

struct RouteState {
  std::vector<std::string> routes = kDefaultMediaRoutes;
  std::string current = kDefaultMediaRoutes.front();
  CallRecord record;
};

RouteState& routeState() {
  static RouteState state;
  return state;
}

// The route button's picture: a screen with a triangle under it.
std::shared_ptr<UIImage> routeButtonImage() {
  // The picture is drawn once, on the first call, in a 22 × 18 point context at scale 2; later
  // calls return the same image.
  static std::shared_ptr<UIImage> image = [] {
    UIGraphicsBeginImageContextWithOptions({22, 18}, false, 2.0);
    auto context = UIGraphicsGetCurrentContext();
    context->setStrokeColorWithColor(UIColor::whiteColor());
    context->setFillColorWithColor(UIColor::whiteColor());
    context->setLineWidth(1.5);
    context->beginPath();
    // The outline starts at (6,13), runs round the screen and ends at (16,13), leaving a 10-point
    // gap at the bottom middle.
    context->moveToPoint(6, 13);
    context->addLineToPoint(2, 13);
    context->addLineToPoint(2, 2);
    context->addLineToPoint(20, 2);
    context->addLineToPoint(20, 13);
    context->addLineToPoint(16, 13);
    context->strokePath();
    context->beginPath();
    // The filled triangle's apex at (11,10) sits inside that gap, and its base lies at y 17, below
    // the outline.
    context->moveToPoint(11, 10);
    context->addLineToPoint(16, 17);
    context->addLineToPoint(6, 17);
    context->closePath();
    context->fillPath();
    auto made = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return made;
  }();
  return image;
}

// One open route picker; kept in openPickers() until its sheet goes.
class RoutePicker : public NSObject, public UIActionSheetDelegate {
 public:
  void open(const CGRect& buttonInWindow);
  void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet, long index) override;
  void actionSheet_didDismissWithButtonIndex(const std::shared_ptr<UIActionSheet>& sheet, long index) override;

 private:
  std::shared_ptr<UIActionSheet> sheet_;
  std::shared_ptr<UIWindow> window_;  // the phone's picker window
  // A weak link, so a key window closed meanwhile is not kept alive; it is only restored if it
  // still exists.
  std::weak_ptr<UIWindow> previousKey_;
  std::shared_ptr<CALayer> popover_;  // the tablet's popover
};

// The sheet holds its delegate weakly, so without this set a picker would be destroyed as soon as
// showRoutePicker returns.
std::set<std::shared_ptr<RoutePicker>>& openPickers() {
  static std::set<std::shared_ptr<RoutePicker>> pickers;
  return pickers;
}

void RoutePicker::open(const CGRect& buttonInWindow) {
  // This needs a picker owned by a shared_ptr, as showRoutePicker makes it.
  auto self = std::static_pointer_cast<RoutePicker>(shared_from_this());
  auto& state = routeState();
  sheet_ = std::make_shared<UIActionSheet>(std::nullopt, std::weak_ptr<UIActionSheetDelegate>(self), "取消",
                                           std::nullopt, state.routes);
  openPickers().insert(self);
  if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad) {
    state.record.add("picker tablet");
    auto window = UIApplication::sharedApplication()->delegateWindowOrFirst();
    if (window) {
      popover_ = CALayer::layer();
      popover_->setName(MPVolumeView::kPopoverLayerName);
      // The popover is 220 × 120, placed 100 points left of and 130 above the button's origin; a
      // button at (300,500) gives a popover at (200,370).
      popover_->setFrame({buttonInWindow.origin.x - 100, buttonInWindow.origin.y - 130, 220, 120});
      popover_->setBackgroundColor(UIColor::colorWithWhite_alpha(1.0, 0.95));
      popover_->setCornerRadius(8);
      window->layer()->addSublayer(popover_);
    }
    sheet_->showInView(window);
    return;
  }
  state.record.add("picker phone");
  // This is taken before the picker's window becomes key, so it names the window to hand key back
  // to.
  previousKey_ = UIApplication::sharedApplication()->keyWindow();
  window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  window_->setWindowLevel(UIWindowLevelAlert);
  window_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.4));
  // The sheet is in the picker's window by the time that window becomes key.
  sheet_->showInView(window_);
  window_->makeKeyAndVisible();
}

void RoutePicker::actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet, long index) {
  auto& state = routeState();
  // Cancel leaves the current route unchanged; any other index makes its button title the route,
  // recorded as "route " plus that title.
  if (index == sheet->cancelButtonIndex()) {
    state.record.add("cancel");
  } else {
    state.current = sheet->buttonTitleAtIndex(index);
    state.record.add("route " + state.current);
  }
  // The picker's window gives the key back while the sheet still shows in it.
  if (window_ && window_->isKeyWindow()) {
    if (auto previous = previousKey_.lock()) previous->makeKeyWindow();
  }
  if (popover_) popover_->removeFromSuperlayer();
}

void RoutePicker::actionSheet_didDismissWithButtonIndex(const std::shared_ptr<UIActionSheet>&, long) {
  // Erasing from openPickers may drop the last strong reference, so keep holds the picker alive
  // until this method returns.
  auto keep = std::static_pointer_cast<RoutePicker>(shared_from_this());
  if (popover_) popover_->removeFromSuperlayer();
  if (window_) {
    if (window_->isKeyWindow()) {
      if (auto previous = previousKey_.lock()) previous->makeKeyWindow();
    }
    window_->setHidden(true);
  }
  // After this the picker's window and sheet go when the picker does.
  openPickers().erase(keep);
}

}  // namespace

MPVolumeView::MPVolumeView() { setUp(); }

MPVolumeView::MPVolumeView(const CGRect& frame) : UIView(frame) { setUp(); }

void MPVolumeView::setUp() {
  setBackgroundColor(UIColor::clearColor());
  routeButton_ = std::make_shared<UIButton>();
  routeButton_->setAccessibilityIdentifier("AirPlay");
  routeButton_->setImage_forState(routeButtonImage(), UIControlStateNormal);
  // The button finds its volume view when tapped, so it holds no link to it.
  routeButton_->addTargetAction_forControlEvents(UITargetAction::makeBlock([](const UITargetAction::Sender& sender) {
                                                   auto button = std::dynamic_pointer_cast<UIView>(sender);
                                                   for (UIView* v = button ? button->superviewPtr() : nullptr; v;
                                                        v = v->superviewPtr()) {
                                                     if (auto* volume = dynamic_cast<MPVolumeView*>(v)) {
                                                       auto keep = volume->shared_from_this();
                                                       volume->showRoutePicker();
                                                       return;
                                                     }
                                                   }
                                                 }),
                                                 UIControlEventTouchUpInside);
  addSubview(routeButton_);
}

void MPVolumeView::setShowsRouteButton(bool shows) {
  routeButton_->setHidden(!shows);
}

void MPVolumeView::layoutSubviews() {
  UIView::layoutSubviews();
  // The button fills the whole view, so a tap anywhere in it opens the picker.
  routeButton_->setFrame(bounds());
}

void MPVolumeView::showRoutePicker() {
  auto picker = std::make_shared<RoutePicker>();
  // A null target converts the bounds to window coordinates; the local picker may go out of scope
  // because openPickers holds it.
  picker->open(convertRect_toView(bounds(), nullptr));
}

std::string MPVolumeView::currentRoute() { return routeState().current; }

CallRecord& MPVolumeView::routeRecord() { return routeState().record; }

void MPVolumeView::resetForTesting() {
  routeState().routes = kDefaultMediaRoutes;
  routeState().current = kDefaultMediaRoutes.front();
  routeState().record.clear();
  // Pickers still showing lose the set's reference here, so their sheets' weak delegate links can
  // expire.
  openPickers().clear();
}
