#pragma once

#include <functional>
#include <memory>

class PopupAnimation;
class UIView;
class UIViewController;

// Popups presented by any screen: a view shown as a card in front of the
// whole screen (the view of the controller's root-most parent), over a
// radial shade whose tap closes it, brought in and taken away by an
// exchangeable animation object. The popup, its overlay, its animation and
// its dismissed callback are kept on the presenting controller as attached
// values. Each dismissal acts only on the popup and callback of its own
// presentation, and the callback runs once, after the popup has gone.
namespace UIViewController_PopupViewController {

// Tags of the popup view and of the overlay.
inline constexpr long kPopupViewTag = 8002;
inline constexpr long kOverlayViewTag = 8003;

// Presents a view (a view already shown is not presented again). The
// animation may be null (shown at once); the callback may be empty.
void my_presentPopupView_animation_dismissed(const std::shared_ptr<UIViewController>& controller,
                                             const std::shared_ptr<UIView>& popupView,
                                             const std::shared_ptr<PopupAnimation>& animation,
                                             std::function<void()> dismissed);
void my_presentPopupView_animation(const std::shared_ptr<UIViewController>& controller,
                                   const std::shared_ptr<UIView>& popupView,
                                   const std::shared_ptr<PopupAnimation>& animation);
// Dismisses with the animation the popup was presented with (also the
// action of a tap on the shade).
void my_dismissPopupView(const std::shared_ptr<UIViewController>& controller);
// Dismisses with the given animation (null: at once).
void my_dismissPopupViewWithanimation(const std::shared_ptr<UIViewController>& controller,
                                      const std::shared_ptr<PopupAnimation>& animation);

// The work behind the four above.
void presentPopupView_animation_dismissed(const std::shared_ptr<UIViewController>& controller,
                                          const std::shared_ptr<UIView>& popupView,
                                          const std::shared_ptr<PopupAnimation>& animation,
                                          std::function<void()> dismissed);
void dismissPopupViewWithAnimation(const std::shared_ptr<UIViewController>& controller,
                                   const std::shared_ptr<PopupAnimation>& animation);
// The view popups cover: the view of the last controller up the parent chain.
std::shared_ptr<UIView> topView(const std::shared_ptr<UIViewController>& controller);

// The attached state.
std::shared_ptr<UIView> myPopupView(UIViewController& controller);
void setMyPopupView(UIViewController& controller, std::shared_ptr<UIView> popupView);
std::shared_ptr<UIView> myOverlayView(UIViewController& controller);
void setMyOverlayView(UIViewController& controller, std::shared_ptr<UIView> overlayView);
std::function<void()> DismissCallback(UIViewController& controller);
void setDismissCallback(UIViewController& controller, std::function<void()> callback);
std::shared_ptr<PopupAnimation> myPopupAnimation(UIViewController& controller);
void setMyPopupAnimation(UIViewController& controller, std::shared_ptr<PopupAnimation> animation);

}  // namespace UIViewController_PopupViewController
