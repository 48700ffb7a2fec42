/*
 * Implements layers whose geometry and appearance go to a bound view when there is one and to the
 * layer's own fields otherwise, a sublayer list with change observers, and animations stored by
 * key. Adding an animation schedules an end timer on the main run loop and posts a task that
 * records its start in the layer's local time. presentationValueForKeyPath later picks the newest
 * started animation for a key path and mixes its values at the current local time. Local time
 * passes down the chain of superlayers, or the layers of superviews, each applying its speed,
 * beginTime and timeOffset. Timers and posted tasks hold the layer weakly and compare the
 * animation's address, so stale ones do nothing.
 */
#include "uikit/CALayer.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "uikit/CAAnimation.h"
#include "uikit/CAShapeLayer.h"
#include "uikit/UIView.h"

CALayer::CALayer() = default;

// Sublayers outlive this layer only if others hold them, so their back pointers are cleared here;
// pending end timers are stopped so they cannot fire for keys of a dead layer.
CALayer::~CALayer() {
  for (auto& sub : sublayers_) {
    if (sub->superlayer_ == this) sub->superlayer_ = nullptr;
  }
  for (auto& [key, running] : animations_) {
    if (running.timer) running.timer->invalidate();
  }
}

std::shared_ptr<CALayer> CALayer::layer() { return std::make_shared<CALayer>(); }

// ---------------------------------------------------------------- geometry

CGRect CALayer::frame() const { return view_ ? view_->frame() : frame_; }

void CALayer::setFrame(const CGRect& frame) {
  if (view_) {
    view_->setFrame(frame);
  } else {
    frame_ = frame;
  }
}

// A standalone layer's bounds always start at (0, 0) and take the frame's size.
CGRect CALayer::bounds() const {
  if (view_) return view_->bounds();
  return CGRectMake(0, 0, frame_.size.width, frame_.size.height);
}

CGPoint CALayer::position() const {
  if (view_) return view_->center();
  return {CGRectGetMidX(frame_), CGRectGetMidY(frame_)};
}

void CALayer::setPosition(const CGPoint& position) {
  if (view_) {
    view_->setCenter(position);
    return;
  }
  // The size is kept and the origin moved so the centre lands on the position; for example, a
  // 100×40 frame with position (60, 50) gets origin (10, 30).
  frame_.origin = {position.x - frame_.size.width / 2, position.y - frame_.size.height / 2};
}

CATransform3D CALayer::transform() const {
  if (view_) return CATransform3DMakeAffineTransform(view_->transform());
  return transform_;
}

// ---------------------------------------------------------------- appearance

double CALayer::opacity() const { return view_ ? view_->alpha() : opacity_; }
void CALayer::setOpacity(double opacity) {
  if (view_) {
    view_->setAlpha(opacity);
  } else {
    // Only the standalone value is clamped, so 1.4 is stored as 1; the view-backed path passes the
    // value to setAlpha as given.
    opacity_ = std::clamp(opacity, 0.0, 1.0);
  }
}

bool CALayer::isHidden() const { return view_ ? view_->isHidden() : hidden_; }

std::shared_ptr<UIColor> CALayer::backgroundColor() const {
  return view_ ? view_->backgroundColor() : backgroundColor_;
}
void CALayer::setBackgroundColor(std::shared_ptr<UIColor> color) {
  if (view_) {
    view_->setBackgroundColor(std::move(color));
  } else {
    backgroundColor_ = std::move(color);
  }
}

bool CALayer::masksToBounds() const { return view_ ? view_->clipsToBounds() : masksToBounds_; }
void CALayer::setMasksToBounds(bool masks) {
  if (view_) {
    view_->setClipsToBounds(masks);
  } else {
    masksToBounds_ = masks;
  }
}

// ---------------------------------------------------------------- sublayers

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayer_atIndex(layer, sublayers_.size()); }

void CALayer::insertSublayer_atIndex(const std::shared_ptr<CALayer>& layer, std::size_t index) {
  // A null layer, or a layer added to itself, is ignored.
  if (!layer || layer.get() == this) return;
  // The old parent may hold the last reference, so this copy keeps the layer alive between leaving
  // it and joining this list.
  auto keep = layer;
  if (layer->superlayer_) layer->removeFromSuperlayer();
  // An index past the end appends, as addSublayer does with size().
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<long>(index), layer);
  layer->superlayer_ = this;
  sublayersDidChange();
}

void CALayer::removeFromSuperlayer() {
  CALayer* parent = superlayer_;
  if (!parent) return;
  // The back pointer is cleared first, so an observer run by sublayersDidChange already sees the
  // layer as detached.
  superlayer_ = nullptr;
  auto& list = parent->sublayers_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; });
  if (it != list.end()) {
    auto keep = *it;  // the parent may hold the last reference
    list.erase(it);
    parent->sublayersDidChange();
  }
}

// The map is shared, and the token holds it only weakly, so cancelling after the layer is gone
// does nothing; ids count up from 1 and are never reused.
Subscription CALayer::addSublayersObserver(std::function<void()> observer) {
  const auto id = nextSublayersObserver_++;
  sublayersObservers_->emplace(id, std::move(observer));
  std::weak_ptr<std::map<unsigned long, std::function<void()>>> weak = sublayersObservers_;
  return Subscription([weak, id] {
    if (auto list = weak.lock()) list->erase(id);
  });
}

void CALayer::sublayersDidChange() {
  if (sublayersObservers_->empty()) return;
  // The map is kept alive, and its ids are copied first, because an observer may add or cancel
  // registrations while the loop runs.
  auto keep = sublayersObservers_;
  std::vector<unsigned long> ids;
  for (const auto& entry : *keep) ids.push_back(entry.first);
  for (auto id : ids) {
    auto it = keep->find(id);
    if (it == keep->end()) continue;  // removed by an earlier observer
    // The function is copied before the call, so an observer that cancels itself does not destroy
    // the code it is running.
    auto observer = it->second;
    observer();
  }
}

// ---------------------------------------------------------------- animations

void CALayer::addAnimation_forKey(const std::shared_ptr<CAAnimation>& animation, const std::string& key) {
  if (!animation) return;
  // An empty key gets a generated one such as "animation-1", then "animation-2".
  std::string k = key.empty() ? "animation-" + std::to_string(nextAnimationId_++) : key;
  // The old animation under the key goes through removeAnimationForKey, which reports it to its
  // delegate as unfinished.
  if (animations_.count(k)) removeAnimationForKey(k);
  Running running{animation, nullptr, std::nullopt};
  const double total = animation->totalDuration();
  std::weak_ptr<CALayer> weak = std::static_pointer_cast<CALayer>(shared_from_this());
  // The address is only compared, never followed, so a timer from a replaced animation cannot end
  // the one that now holds the key.
  const CAAnimation* identity = animation.get();
  // Infinite animations get no end timer and run until they are removed.
  if (std::isfinite(total)) {
    running.timer = RunLoop::main().dispatchAfter(total, [weak, k, identity] {
      if (auto self = weak.lock()) self->animationEnded(k, identity);
    });
  }
  animations_[k] = std::move(running);
  animationOrder_.push_back(k);
  // The start is fixed only when this posted task runs at the end of the current turn; until then
  // presentationValueForKeyPath skips the animation.
  RunLoop::main().post([weak, k, identity] {
    auto self = weak.lock();
    if (!self) return;
    auto it = self->animations_.find(k);
    // The task stops if the key was removed or given to another animation, or if the start is
    // already set.
    if (it == self->animations_.end() || it->second.animation.get() != identity || it->second.start) return;
    it->second.start = self->localTimeAtMediaTime(CACurrentMediaTime());
  });
  if (auto delegate = animation->delegate()) {
    // The start is posted, so the delegate hears it after this call returns and after the start
    // time is recorded.
    RunLoop::main().post([delegate, animation] { delegate->animationDidStart(animation); });
  }
}

void CALayer::animationEnded(const std::string& key, const CAAnimation* animation) {
  auto it = animations_.find(key);
  // A timer left from an animation that no longer holds the key is ignored.
  if (it == animations_.end() || it->second.animation.get() != animation) return;
  auto finished = it->second.animation;
  if (finished->isRemovedOnCompletion()) {
    animations_.erase(it);
    animationOrder_.erase(std::remove(animationOrder_.begin(), animationOrder_.end(), key), animationOrder_.end());
  } else {
    // A kept animation stays listed, and clearing its timer marks it finished, so a later
    // removeAnimationForKey sends no second stop.
    it->second.timer = nullptr;
  }
  // Unlike removal, a natural end tells the delegate at once, within the timer's call, with
  // finished true.
  if (auto delegate = finished->delegate()) delegate->animationDidStop_finished(finished, true);
}

void CALayer::removeAnimationForKey(const std::string& key) {
  auto it = animations_.find(key);
  if (it == animations_.end()) return;
  // The entry is taken out and erased before the timer is stopped and the delegate is told, so the
  // lists are already consistent.
  auto running = std::move(it->second);
  animations_.erase(it);
  animationOrder_.erase(std::remove(animationOrder_.begin(), animationOrder_.end(), key), animationOrder_.end());
  // Still running means an end timer is pending, or the animation is infinite and never had one.
  const bool wasRunning = running.timer != nullptr || !std::isfinite(running.animation->totalDuration());
  if (running.timer) running.timer->invalidate();
  if (wasRunning) {
    if (auto delegate = running.animation->delegate()) {
      auto animation = running.animation;
      RunLoop::main().post([delegate, animation] { delegate->animationDidStop_finished(animation, false); });
    }
  }
}

void CALayer::removeAllAnimations() {
  // The keys are copied because each removal edits animationOrder_.
  auto keys = animationOrder_;
  for (const auto& k : keys) removeAnimationForKey(k);
}

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
  auto it = animations_.find(key);
  return it == animations_.end() ? nullptr : it->second.animation;
}

std::vector<std::string> CALayer::animationKeys() const { return animationOrder_; }

// ---------------------------------------------------------------- shape layer

CAShapeLayer::CAShapeLayer() : fillColor_(UIColor::blackColor()) {}

std::shared_ptr<CAShapeLayer> CAShapeLayer::layer() { return std::make_shared<CAShapeLayer>(); }

// ---------------------------------------------------------------- timing

double CACurrentMediaTime() { return RunLoop::main().now(); }

// The parent is the superlayer, else the layer of the nearest superview with a non-null
// existingLayer(), else the media time itself.
double CALayer::parentTimeAtMediaTime(double mediaTime) const {
  if (superlayer_) return superlayer_->localTimeAtMediaTime(mediaTime);
  if (view_) {
    for (auto view = view_->superview(); view; view = view->superview()) {
      if (const auto& layer = view->existingLayer()) return layer->localTimeAtMediaTime(mediaTime);
    }
  }
  return mediaTime;
}

// A speed of 0 on this layer or on any parent in the same chain stops the time.
bool CALayer::isTimeRunning() const {
  if (speed_ == 0) return false;
  if (superlayer_) return superlayer_->isTimeRunning();
  if (view_) {
    for (auto view = view_->superview(); view; view = view->superview()) {
      if (const auto& layer = view->existingLayer()) return layer->isTimeRunning();
    }
  }
  return true;
}

double CALayer::localTimeAtMediaTime(double mediaTime) const {
  // For example, parent time 10, beginTime 4, speed 2 and timeOffset 1 give (10 - 4) × 2 + 1 = 13.
  return (parentTimeAtMediaTime(mediaTime) - beginTime_) * speed_ + timeOffset_;
}

// The other layer's chain is collected from that layer up to its top, then each step is undone in
// that order, taking local time to parent time until media time is reached; a paused layer cannot
// be undone, so the current local time of this layer is returned instead.
double CALayer::convertTime_fromLayer(double time, const CALayer* layer) const {
  double mediaTime = time;
  if (layer) {
    // Back from the other layer's time to media time, where its chain runs.
    std::vector<const CALayer*> chain;
    for (const CALayer* at = layer; at;) {
      chain.push_back(at);
      const CALayer* parent = at->superlayer_;
      if (!parent && at->view_) {
        for (auto view = at->view_->superview(); view && !parent; view = view->superview())
          parent = view->existingLayer().get();
      }
      at = parent;
    }
    for (const CALayer* at : chain) {
      if (at->speed_ == 0) return localTimeAtMediaTime(CACurrentMediaTime());
      // For example, 13 with timeOffset 1, speed 2 and beginTime 4 goes back to (13 - 1) / 2 + 4 =
      // 10.
      mediaTime = (mediaTime - at->timeOffset_) / at->speed_ + at->beginTime_;
    }
  }
  return localTimeAtMediaTime(mediaTime);
}

namespace {

std::optional<double> caLayerScalarOf(const std::any& value) {
  if (auto* d = std::any_cast<double>(&value)) return *d;
  if (auto* f = std::any_cast<float>(&value)) return static_cast<double>(*f);
  if (auto* i = std::any_cast<int>(&value)) return static_cast<double>(*i);
  return std::nullopt;
}

// The value a share of the way from one value to another: scalars (double,
// float or int, as double) and transforms (entry by entry); nothing for values
// of other kinds or of two kinds.
std::optional<std::any> caLayerMix(const std::any& from, const std::any& to, double share) {
  const auto a = caLayerScalarOf(from), b = caLayerScalarOf(to);
  // Scalars mix linearly; for example, from 0 to 10 at share 0.3 gives 3.0.
  if (a && b) return std::any(*a + (*b - *a) * share);
  const auto* ta = std::any_cast<CATransform3D>(&from);
  const auto* tb = std::any_cast<CATransform3D>(&to);
  if (!ta || !tb) return std::nullopt;
  CATransform3D mixed;
  // The sixteen entries are read in order, starting at m11.
  const double* x = &ta->m11;
  const double* y = &tb->m11;
  double* out = &mixed.m11;
  for (int i = 0; i < 16; ++i) out[i] = x[i] + (y[i] - x[i]) * share;
  return std::any(mixed);
}

// A key-frame animation's value at a share of one cycle: the first value
// until the first key time, the last from the last key time, between two key
// times a mix of their values along that segment's timing function. Without
// one key time per value, the values are spread evenly.
std::optional<std::any> caLayerKeyframeValue(const CAKeyframeAnimation& animation, double share) {
  const auto& values = animation.values();
  if (values.empty()) return std::nullopt;
  const std::size_t n = values.size();
  std::vector<double> times = animation.keyTimes();
  // For example, 3 values without matching key times get the times 0, 0.5 and 1, and a single
  // value gets 0.
  if (times.size() != n) {
    times.clear();
    for (std::size_t i = 0; i < n; ++i) times.push_back(n == 1 ? 0 : static_cast<double>(i) / static_cast<double>(n - 1));
  }
  if (share <= times.front()) return values.front();
  if (share >= times.back()) return values.back();
  std::size_t i = 0;
  while (i + 2 < n && share >= times[i + 1]) ++i;
  // Discrete mode holds the value at the start of the segment.
  if (animation.calculationMode() == kCAAnimationDiscrete) return values[i];
  const double span = times[i + 1] - times[i];
  // A zero-length segment counts as already at its end.
  double within = span > 0 ? (share - times[i]) / span : 1;
  const auto& functions = animation.timingFunctions();
  // Segment i uses timing function i when there is one; a missing or null function leaves the
  // segment linear.
  if (i < functions.size() && functions[i]) within = functions[i]->progressAtTime(within);
  if (auto mixed = caLayerMix(values[i], values[i + 1], within)) return mixed;
  // Values that cannot be mixed jump to the next value only at the segment's end.
  return within < 1 ? values[i] : values[i + 1];
}

}  // namespace

// Only "transform" and "opacity" have model values; any other key path starts from 0.0.
std::any CALayer::modelValueForKeyPath(const std::string& keyPath) const {
  if (keyPath == "transform") return transform();
  if (keyPath == "opacity") return opacity();
  return 0.0;
}

std::optional<std::any> CALayer::presentationValueForKeyPath(const std::string& keyPath) const {
  // Asked of every layer at every frame: most run nothing, and their time is not worked out.
  if (animationOrder_.empty()) return std::nullopt;
  const double now = localTimeAtMediaTime(CACurrentMediaTime());
  // Newest first: later additions take precedence, and the first animation that yields a value
  // wins.
  for (auto it = animationOrder_.rbegin(); it != animationOrder_.rend(); ++it) {
    auto found = animations_.find(*it);
    // Keys that are gone, or animations whose start is not yet recorded, are skipped.
    if (found == animations_.end() || !found->second.start) continue;
    auto property = std::dynamic_pointer_cast<CAPropertyAnimation>(found->second.animation);
    if (!property || property->keyPath() != keyPath) continue;
    const double elapsed = now - *found->second.start;
    // A local time before the recorded start, after speed or offset changes, shows nothing from
    // this animation.
    if (elapsed < 0) continue;
    // The 0.25 s fallback matches totalDuration, so the cycles line up with the end timer.
    const double one = property->duration() > 0 ? property->duration() : 0.25;
    const double total = property->totalDuration();
    double progress;
    if (elapsed >= total) {
      // A finished, finite animation that is removed on completion is skipped even if its timer
      // has not fired yet; a kept one holds its final value.
      if (property->isRemovedOnCompletion() && std::isfinite(total)) continue;
      progress = 1;
    } else {
      // For example, duration 2 and elapsed 5 give fmod 1, so progress is 0.5 in the third cycle.
      progress = std::fmod(elapsed, one) / one;
    }
    // The animation's own curve shapes the cycle share before key-frame segments apply their own
    // functions.
    if (const auto& timing = property->timingFunction()) progress = timing->progressAtTime(progress);
    if (auto* keyframes = dynamic_cast<const CAKeyframeAnimation*>(property.get())) {
      if (auto value = caLayerKeyframeValue(*keyframes, progress)) return value;
      continue;
    }
    auto* basic = dynamic_cast<const CABasicAnimation*>(property.get());
    if (!basic) continue;
    const std::any model = modelValueForKeyPath(keyPath);
    // Without a to value, the animation ends at the model value, so it mixes the model with
    // itself.
    const std::any& end = basic->toValue().has_value() ? basic->toValue() : model;
    if (auto value = caLayerMix(model, end, progress)) return value;
  }
  return std::nullopt;
}

std::optional<double> CALayer::presentationScalarForKeyPath(const std::string& keyPath) const {
  // A value that is not a double, float or int gives nothing.
  if (auto value = presentationValueForKeyPath(keyPath)) return caLayerScalarOf(*value);
  return std::nullopt;
}

std::optional<CATransform3D> CALayer::presentationTransform() const {
  if (auto value = presentationValueForKeyPath("transform")) {
    // A non-transform value under "transform" gives nothing.
    if (auto* transform = std::any_cast<CATransform3D>(&*value)) return *transform;
  }
  return std::nullopt;
}
