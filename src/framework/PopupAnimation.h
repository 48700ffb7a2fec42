#pragma once

#include <functional>
#include <memory>

class UIView;

// How a popup comes in and goes away.
class PopupAnimation {
 public:
  virtual ~PopupAnimation() = default;
  // Animates the popup in; called once the popup and its overlay are in place.
  virtual void showView_overlayView(const std::shared_ptr<UIView>& popupView,
                                    const std::shared_ptr<UIView>& overlayView) = 0;
  // Animates the popup out and then calls the completion (the presenter
  // removes the views in it).
  virtual void dismissView_overlayView_completion(const std::shared_ptr<UIView>& popupView,
                                                  const std::shared_ptr<UIView>& overlayView,
                                                  std::function<void()> completion) = 0;
};
