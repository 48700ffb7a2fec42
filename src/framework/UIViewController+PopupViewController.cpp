/*
 * Presents a view as a popup over the view of the presenter's root-most parent and dismisses it
 * again. The popup, overlay, animation, callback and a Presentation record all live on the
 * presenting controller as attached values. Presenting tags the popup and gives it a shadow,
 * reuses or builds an overlay with a tap-to-dismiss shade, centres the popup 30 points below the
 * overlay's middle, and hands it to the animation. Dismissing captures the current Presentation
 * and runs a finish step, either at once or as the animation's completion. That step removes only
 * its own popup, and clears the overlay and the attached state only while its presentation is
 * still the current one.
 */
#include "framework/UIViewController+PopupViewController.h"

#include <any>

#include "framework/PopupAnimation.h"
#include "framework/PopupBackgroundView.h"
#include "graphics/UIColor.h"
#include "uikit/CALayer.h"
#include "uikit/UIBezierPath.h"
#include "uikit/UIScreen.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

namespace UIViewController_PopupViewController {

namespace {

// Keys of the attached values; the controller holds one value per key, so setting a key again
// replaces what was there.
constexpr const char* kMYPopupView = "kMYPopupView";
constexpr const char* kMYOverlayView = "kMYOverlayView";
constexpr const char* kMYPopupViewDismissedBlock = "kMYPopupViewDismissedBlock";
constexpr const char* kMYPopupAnimation = "KMYPopupAnimation";
constexpr const char* kMYPopupPresentation = "kMYPopupPresentation";

// Points the popup sits below the centre of the screen it covers.
constexpr double kPopupDrop = 30;

// One presentation: its popup and callback, and whether its dismissal has
// finished (a dismissal finishes once, however often it was asked for).
struct Presentation {
  // Kept so that a later dismissal can tell whether this popup is still inside the overlay.
  std::shared_ptr<UIView> popup;
  // The callback of this presentation, run by a dismissal that finds a newer presentation already
  // current.
  std::function<void()> dismissed;
  bool finished = false;
};

template <class T>
T attached(UIViewController& controller, const char* key) {
  // A default T, meaning a null pointer or an empty function, is returned when associatedValueAs
  // finds nothing under the key.
  if (auto* value = controller.associatedValueAs<T>(key)) return *value;
  return T();
}

template <class T>
void attach(UIViewController& controller, const char* key, T value) {
  // An empty value clears the key by storing an empty std::any rather than keeping a held null.
  if (value)
    controller.setAssociatedValue(key, std::any(std::move(value)));
  else
    controller.setAssociatedValue(key, std::any());
}

std::shared_ptr<Presentation> currentPresentation(UIViewController& controller) {
  return attached<std::shared_ptr<Presentation>>(controller, kMYPopupPresentation);
}

void preparePopup(const std::shared_ptr<UIView>& popup) {
  // Flexible margins on every side keep the popup's own size while the overlay around it resizes.
  popup->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                             UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
  popup->setTag(kPopupViewTag);
  auto layer = popup->layer();
  // The shadow path is taken from the bounds as they are at presentation time.
  layer->setShadowPath(UIBezierPath::bezierPathWithRect(popup->bounds()));
  layer->setMasksToBounds(false);
  layer->setShadowOffset(CGSizeMake(5, 5));
  layer->setShadowRadius(5);
  layer->setShadowOpacity(0.5);
  layer->setShouldRasterize(true);
  // The rasterized layer is cached at the main screen's scale, so it matches that screen's pixel
  // density.
  layer->setRasterizationScale(UIScreen::mainScreen()->scale());
}

std::shared_ptr<UIView> makeOverlay(const std::shared_ptr<UIViewController>& controller, const CGRect& hostBounds) {
  auto overlay = std::make_shared<UIView>(hostBounds);
  overlay->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  overlay->setTag(kOverlayViewTag);
  overlay->setBackgroundColor(UIColor::clearColor());

  // The shade is added first; the popup is added to the overlay later, above it, so only taps
  // outside the popup reach the shade.
  auto shade = std::make_shared<PopupBackgroundView>(hostBounds);
  shade->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  shade->setBackgroundColor(UIColor::clearColor());
  overlay->addSubview(shade);
  // The overlay lives on the controller, so the shade's tap holds it weakly.
  std::weak_ptr<UIViewController> weak = controller;
  shade->addGestureRecognizer(
      std::make_shared<UITapGestureRecognizer>(UITargetAction::makeBlock([weak](const UITargetAction::Sender&) {
        // A tap dismisses with the animation the popup was presented with; once the controller is
        // gone, the tap does nothing.
        if (auto presenter = weak.lock()) my_dismissPopupView(presenter);
      })));
  return overlay;
}

}  // namespace

// ---------------------------------------------------------------- presenting

void my_presentPopupView_animation_dismissed(const std::shared_ptr<UIViewController>& controller,
                                             const std::shared_ptr<UIView>& popupView,
                                             const std::shared_ptr<PopupAnimation>& animation,
                                             std::function<void()> dismissed) {
  presentPopupView_animation_dismissed(controller, popupView, animation, std::move(dismissed));
}

void my_presentPopupView_animation(const std::shared_ptr<UIViewController>& controller,
                                   const std::shared_ptr<UIView>& popupView,
                                   const std::shared_ptr<PopupAnimation>& animation) {
  presentPopupView_animation_dismissed(controller, popupView, animation, nullptr);
}

std::shared_ptr<UIView> topView(const std::shared_ptr<UIViewController>& controller) {
  if (!controller) return nullptr;
  auto root = controller;
  while (auto parent = root->parentViewController()) root = parent;
  return root->view();
}

void presentPopupView_animation_dismissed(const std::shared_ptr<UIViewController>& controller,
                                          const std::shared_ptr<UIView>& popupView,
                                          const std::shared_ptr<PopupAnimation>& animation,
                                          std::function<void()> dismissed) {
  if (!controller || !popupView) return;
  auto overlay = myOverlayView(*controller);
  // The view on screen is not presented a second time.
  if (overlay && popupView->superviewPtr() == overlay.get()) return;

  setMyPopupView(*controller, popupView);
  setMyPopupAnimation(*controller, animation);
  auto host = topView(controller);
  if (!host) return;

  preparePopup(popupView);
  // The overlay is built once per controller and then kept as an attached value, sized to the host
  // at the time it was built.
  if (!overlay) {
    overlay = makeOverlay(controller, host->bounds());
    setMyOverlayView(*controller, overlay);
  }
  overlay->addSubview(popupView);
  host->addSubview(overlay);
  // Alpha is set back to 1 on each presentation, whatever an earlier animation left it at.
  overlay->setAlpha(1);

  const CGRect area = overlay->bounds();
  // With an overlay of 320 by 568, the popup's centre is (160, 314).
  popupView->setCenter(CGPointMake(CGRectGetMidX(area), CGRectGetMidY(area) + kPopupDrop));

  // A new record replaces the current one, so any dismissal still running for an older popup will
  // find that its own presentation is no longer current.
  auto presentation = std::make_shared<Presentation>();
  presentation->popup = popupView;
  presentation->dismissed = dismissed;
  attach(*controller, kMYPopupPresentation, presentation);

  if (animation) animation->showView_overlayView(popupView, overlay);
  // The callback is also attached on its own; a dismissal that finds its presentation still
  // current runs this attached copy, not the one stored in the record.
  setDismissCallback(*controller, std::move(dismissed));
}

// ---------------------------------------------------------------- dismissing

void my_dismissPopupView(const std::shared_ptr<UIViewController>& controller) {
  if (!controller) return;
  // With no animation attached this dismisses at once.
  dismissPopupViewWithAnimation(controller, myPopupAnimation(*controller));
}

void my_dismissPopupViewWithanimation(const std::shared_ptr<UIViewController>& controller,
                                      const std::shared_ptr<PopupAnimation>& animation) {
  dismissPopupViewWithAnimation(controller, animation);
}

void dismissPopupViewWithAnimation(const std::shared_ptr<UIViewController>& controller,
                                   const std::shared_ptr<PopupAnimation>& animation) {
  if (!controller) return;
  auto overlay = myOverlayView(*controller);
  auto popup = myPopupView(*controller);
  // Captured now, so a presentation made while the animation runs does not change what this
  // dismissal finishes.
  auto presentation = currentPresentation(*controller);
  std::weak_ptr<UIViewController> weak = controller;

  // The finishing steps of this dismissal: they act on its own presentation
  // only, so a popup presented meanwhile stays with its callback.
  auto finish = [weak, overlay, presentation] {
    if (presentation) {
      // A second finish for the same presentation returns at once; two quick taps on the shade
      // start two dismissals, but only the first completion acts.
      if (presentation->finished) return;
      presentation->finished = true;
      // The popup is removed only if it still sits in this overlay.
      if (presentation->popup && overlay && presentation->popup->superviewPtr() == overlay.get())
        presentation->popup->removeFromSuperview();
    }
    auto presenter = weak.lock();
    // With no record captured, current stays true whenever the presenter is alive and none is
    // attached, so the full teardown below runs.
    const bool current = presenter && currentPresentation(*presenter) == presentation;
    if (presentation && !current) {
      // A newer popup is on screen (or the presenter is gone): leave the
      // overlay as it is.
      if (!presenter && overlay) overlay->removeFromSuperview();
      if (auto callback = presentation->dismissed) callback();
      return;
    }
    if (overlay) overlay->removeFromSuperview();
    if (!presenter) return;
    // Clearing goes through attach, so each key ends up holding an empty std::any.
    setMyPopupView(*presenter, nullptr);
    setMyPopupAnimation(*presenter, nullptr);
    attach(*presenter, kMYPopupPresentation, std::shared_ptr<Presentation>());
    // Cleared before it runs, so that a popup presented from the callback keeps its own.
    auto callback = DismissCallback(*presenter);
    setDismissCallback(*presenter, nullptr);
    if (callback) callback();
  };

  // The animation calls finish when it is done; the popup it receives may be null if none was
  // attached.
  if (animation)
    animation->dismissView_overlayView_completion(popup, overlay, finish);
  else
    finish();
}

// ---------------------------------------------------------------- attached state

std::shared_ptr<UIView> myPopupView(UIViewController& controller) {
  return attached<std::shared_ptr<UIView>>(controller, kMYPopupView);
}
void setMyPopupView(UIViewController& controller, std::shared_ptr<UIView> popupView) {
  attach(controller, kMYPopupView, std::move(popupView));
}
std::shared_ptr<UIView> myOverlayView(UIViewController& controller) {
  return attached<std::shared_ptr<UIView>>(controller, kMYOverlayView);
}
void setMyOverlayView(UIViewController& controller, std::shared_ptr<UIView> overlayView) {
  attach(controller, kMYOverlayView, std::move(overlayView));
}
// An empty function when no callback is attached or it has been cleared.
std::function<void()> DismissCallback(UIViewController& controller) {
  return attached<std::function<void()>>(controller, kMYPopupViewDismissedBlock);
}
void setDismissCallback(UIViewController& controller, std::function<void()> callback) {
  attach(controller, kMYPopupViewDismissedBlock, std::move(callback));
}
std::shared_ptr<PopupAnimation> myPopupAnimation(UIViewController& controller) {
  return attached<std::shared_ptr<PopupAnimation>>(controller, kMYPopupAnimation);
}
void setMyPopupAnimation(UIViewController& controller, std::shared_ptr<PopupAnimation> animation) {
  attach(controller, kMYPopupAnimation, std::move(animation));
}

}  // namespace UIViewController_PopupViewController
