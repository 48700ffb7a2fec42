/*
 * Runs the popup's spring keyframe animations on the transform of its layer. Only dismissals need
 * an end callback. Each dismissal stores its completion in pending_, keyed by a weak pointer to
 * its animation, and sets this object as that animation's delegate. animationDidStop_finished then
 * finds the matching entry and runs its completion once. completion_ only records the latest
 * completion for the accessor, and the end callback never reads it.
 */
#include "framework/PopupViewAnimationSpring.h"

#include <algorithm>
#include <any>
#include <vector>

#include "uikit/CALayer.h"
#include "uikit/CATransform3D.h"
#include "uikit/UIView.h"

namespace {
constexpr double kDuration = 0.4;

// Builds one ease-in-ease-out function per segment between keyframes. Four values make three
// segments, hence easeInOut(3) below.
std::vector<std::shared_ptr<CAMediaTimingFunction>> easeInOut(std::size_t segments) {
  std::vector<std::shared_ptr<CAMediaTimingFunction>> functions;
  for (std::size_t i = 0; i < segments; ++i)
    functions.push_back(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
  return functions;
}
}  // namespace

void PopupViewAnimationSpring::showView_overlayView(const std::shared_ptr<UIView>& popupView,
                                                    const std::shared_ptr<UIView>&) {
  if (!popupView) return;
  // The alpha jumps to 1 at once; only the scale is animated.
  popupView->setAlpha(1);
  auto animation = CAKeyframeAnimation::animationWithKeyPath("transform");
  animation->setDuration(kDuration);
  animation->setValues({std::any(CATransform3DMakeScale(0.01, 0.01, 1)), std::any(CATransform3DMakeScale(1.1, 1.1, 1)),
                        std::any(CATransform3DMakeScale(0.9, 0.9, 1)), std::any(CATransform3DIdentity)});
  animation->setKeyTimes({0.2, 0.5, 0.75, 1.0});
  animation->setTimingFunctions(easeInOut(3));
  popupView->layer()->addAnimation_forKey(animation);
}

void PopupViewAnimationSpring::dismissView_overlayView_completion(const std::shared_ptr<UIView>& popupView,
                                                                  const std::shared_ptr<UIView>& overlayView,
                                                                  std::function<void()> completion) {
  completion_ = completion;
  // The overlay fade runs on its own and is not waited for. The completion follows the popup's
  // animation alone.
  if (overlayView) UIView::animateWithDuration_animations(kDuration, [overlayView] { overlayView->setAlpha(0); });
  if (!popupView) {
    // Nothing to animate: the dismissal ends at once.
    if (completion) completion();
    return;
  }
  auto animation = CAKeyframeAnimation::animationWithKeyPath("transform");
  animation->setDuration(kDuration);
  animation->setValues({std::any(CATransform3DMakeScale(1.1, 1.1, 1.1)), std::any(CATransform3DMakeScale(1, 1, 1)),
                        std::any(CATransform3DMakeScale(0, 0, 0))});
  animation->setKeyTimes({0.2, 0.5, 0.75});
  animation->setTimingFunctions(easeInOut(3));
  animation->setDelegate(self<PopupViewAnimationSpring>());
  // Entries whose animation is already gone can never be matched by a callback, so they are
  // dropped before a new one is added, which keeps the list from growing.
  std::erase_if(pending_, [](const auto& entry) { return entry.first.expired(); });
  pending_.emplace_back(animation, std::move(completion));
  popupView->layer()->addAnimation_forKey(animation);
}

void PopupViewAnimationSpring::animationDidStop_finished(const std::shared_ptr<CAAnimation>& animation, bool) {
  // Holds this object alive while the completion runs, since the completion may drop the last
  // outside reference to it.
  auto keep = self<PopupViewAnimationSpring>();
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [&](const auto& entry) { return entry.first.lock() == animation; });
  // An animation with no entry is ignored.
  if (it == pending_.end()) return;
  auto completion = std::move(it->second);
  // The entry is erased before the completion runs, so each completion runs at most once. A
  // completion that starts another dismissal can also change pending_ without breaking the
  // iterator in use.
  pending_.erase(it);
  if (completion) completion();
}
