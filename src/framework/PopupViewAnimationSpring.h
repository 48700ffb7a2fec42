#pragma once

#include <functional>
#include <utility>
#include <vector>
#include <memory>

#include "foundation/NSObject.h"
#include "framework/PopupAnimation.h"
#include "uikit/CAAnimation.h"

// The spring animation of popups: the popup pops in from nothing, overshoots
// and settles (0.4 s); on dismissal it swells a little and shrinks away while
// the overlay fades out (0.4 s).
class PopupViewAnimationSpring : public NSObject, public PopupAnimation, public CAAnimationDelegate {
 public:
  // PopupAnimation:
  void showView_overlayView(const std::shared_ptr<UIView>& popupView,
                            const std::shared_ptr<UIView>& overlayView) override;
  void dismissView_overlayView_completion(const std::shared_ptr<UIView>& popupView,
                                          const std::shared_ptr<UIView>& overlayView,
                                          std::function<void()> completion) override;

  // CAAnimationDelegate: the dismissal animation ended, finished or not.
  void animationDidStop_finished(const std::shared_ptr<CAAnimation>& animation, bool finished) override;

  // The completion of the dismissal in progress (the latest one).
  const std::function<void()>& completion() const { return completion_; }
  void setCompletion(std::function<void()> completion) { completion_ = std::move(completion); }

 private:
  std::function<void()> completion_;
  // Each dismissal's own completion, by its animation, so that a second
  // dismissal begun meanwhile does not take over the first one's end.
  std::vector<std::pair<std::weak_ptr<CAAnimation>, std::function<void()>>> pending_;
};
