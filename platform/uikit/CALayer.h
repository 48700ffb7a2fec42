#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "foundation/Subscription.h"
#include "graphics/CGGeometry.h"
#include "uikit/CATransform3D.h"

class CAAnimation;
class NSTimer;
class UIBezierPath;
class UIColor;
class UIImage;
class UIView;

// A layer: the drawing state of a rectangle (corner radius, border, shadow,
// contents image) and the layers laid over it.
//
// Every view has one layer (UIView::layer()); such a view-backed layer shares
// its frame, bounds, transform, opacity, hidden state, background colour and
// masking with its view, so setting either side changes both. Standalone
// layers (badges, shapes, previews) keep their own values. sublayers() lists
// only the standalone layers added to a layer; a view's subviews are drawn
// from the view tree, above the standalone sublayers of its layer.
class CALayer : public NSObject {
 public:
  CALayer();
  ~CALayer() override;
  static std::shared_ptr<CALayer> layer();

  // --- Geometry (in the superlayer's coordinates) ---
  CGRect frame() const;
  void setFrame(const CGRect& frame);
  CGRect bounds() const;
  // The centre of the frame (the anchor point is always the middle).
  CGPoint position() const;
  void setPosition(const CGPoint& position);
  CATransform3D transform() const;

  // --- Appearance ---
  double opacity() const;
  void setOpacity(double opacity);
  bool isHidden() const;
  std::shared_ptr<UIColor> backgroundColor() const;
  void setBackgroundColor(std::shared_ptr<UIColor> color);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  bool masksToBounds() const;
  void setMasksToBounds(bool masks);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { borderWidth_ = width; }
  // Default black.
  const std::shared_ptr<UIColor>& borderColor() const { return borderColor_; }
  void setBorderColor(std::shared_ptr<UIColor> color) { borderColor_ = std::move(color); }
  // An image drawn stretched over the bounds (contentsGravity "resize").
  const std::shared_ptr<UIImage>& contents() const { return contents_; }
  void setContents(std::shared_ptr<UIImage> image) { contents_ = std::move(image); }
  const std::string& contentsGravity() const { return contentsGravity_; }
  void setContentsGravity(std::string gravity) { contentsGravity_ = std::move(gravity); }

  // --- Shadow (default black, opacity 0, offset (0, -3), radius 3) ---
  const std::shared_ptr<UIColor>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::shared_ptr<UIColor> color) { shadowColor_ = std::move(color); }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity) { shadowOpacity_ = opacity; }
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(const CGSize& offset) { shadowOffset_ = offset; }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius) { shadowRadius_ = radius; }
  const std::shared_ptr<UIBezierPath>& shadowPath() const { return shadowPath_; }
  void setShadowPath(std::shared_ptr<UIBezierPath> path) { shadowPath_ = std::move(path); }
  // A rasterised layer is a cached bitmap of the same picture; the tree is
  // drawn afresh here, so these store nothing.
  void setShouldRasterize(bool) {}
  void setRasterizationScale(double) {}

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // --- Standalone sublayers ---
  const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
  // Adds on top; a layer that already has a superlayer leaves it first.
  void addSublayer(const std::shared_ptr<CALayer>& layer);
  void insertSublayer_atIndex(const std::shared_ptr<CALayer>& layer, std::size_t index);
  void removeFromSuperlayer();
  CALayer* superlayer() const { return superlayer_; }
  // Observes changes of sublayers() (a layer added, inserted or removed), as
  // key-value observation of "sublayers" would; the observer runs after the
  // change. The registration lasts as long as the token.
  [[nodiscard]] Subscription addSublayersObserver(std::function<void()> observer);

  // --- Timing ---
  // The layer's local time runs at `speed` times its parent's (the
  // superlayer's, or the layer of the nearest superview that has one; the
  // top's parent time is CACurrentMediaTime()), starting at `beginTime` of
  // the parent and shifted by `timeOffset`:
  // local = (parent - beginTime) × speed + timeOffset.
  double speed() const { return speed_; }
  void setSpeed(double speed) { speed_ = speed; }
  double timeOffset() const { return timeOffset_; }
  void setTimeOffset(double offset) { timeOffset_ = offset; }
  void setBeginTime(double time) { beginTime_ = time; }
  // Whether the local time moves on with the media time: neither this layer
  // nor a parent is paused (speed 0).
  bool isTimeRunning() const;
  // A time of another layer (nullptr: the media time) in this layer's time.
  double convertTime_fromLayer(double time, const CALayer* layer) const;
  // This layer's local time at a media time.
  double localTimeAtMediaTime(double mediaTime) const;
  // The value an animation of the key path gives at this moment (a scalar
  // animated by a basic or key-frame animation with double, float or int
  // values, e.g. "transform.rotation.z"), or nothing while none applies.
  std::optional<double> presentationScalarForKeyPath(const std::string& keyPath) const;
  // The transform shown at this moment while a basic or key-frame animation
  // of "transform" applies (it stands in for the model transform), or nothing.
  std::optional<CATransform3D> presentationTransform() const;

  // --- Animations ---
  // Adds an animation under a key (an empty key makes a key of its own; an
  // existing key's animation is replaced and stops unfinished).
  void addAnimation_forKey(const std::shared_ptr<CAAnimation>& animation, const std::string& key = "");
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();
  std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;

  // The view this layer belongs to, or nullptr for a standalone layer.
  UIView* delegateView() const { return view_; }

  // Used by UIView: binds the layer to its view.
  void bindToView(UIView* view) { view_ = view; }

 private:
  void animationEnded(const std::string& key, const CAAnimation* animation);
  // The newest applying animation of the key path at its value of this moment
  // (from the layer's local time, its repeats and timing curves).
  std::optional<std::any> presentationValueForKeyPath(const std::string& keyPath) const;
  // The model value a basic animation starts at (and ends at without a to value).
  std::any modelValueForKeyPath(const std::string& keyPath) const;
  void sublayersDidChange();

  UIView* view_ = nullptr;
  CALayer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<CALayer>> sublayers_;
  std::shared_ptr<std::map<unsigned long, std::function<void()>>> sublayersObservers_ =
      std::make_shared<std::map<unsigned long, std::function<void()>>>();
  unsigned long nextSublayersObserver_ = 1;

  // Standalone values (a view-backed layer reads and writes its view instead).
  CGRect frame_{};
  CATransform3D transform_ = CATransform3DIdentity;
  double opacity_ = 1;
  bool hidden_ = false;
  std::shared_ptr<UIColor> backgroundColor_;
  bool masksToBounds_ = false;

  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  std::shared_ptr<UIColor> borderColor_;
  std::shared_ptr<UIImage> contents_;
  std::string contentsGravity_ = "resize";
  std::shared_ptr<UIColor> shadowColor_;
  double shadowOpacity_ = 0;
  CGSize shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::shared_ptr<UIBezierPath> shadowPath_;
  std::string name_;

  struct Running {
    std::shared_ptr<CAAnimation> animation;
    std::shared_ptr<NSTimer> timer;
    // The local time the animation began at; fixed when the turn that added
    // it ends (as a transaction commits), unset until then.
    std::optional<double> start;
  };
  double parentTimeAtMediaTime(double mediaTime) const;
  double speed_ = 1;
  double timeOffset_ = 0;
  double beginTime_ = 0;
  std::map<std::string, Running> animations_;
  std::vector<std::string> animationOrder_;
  unsigned long nextAnimationId_ = 1;
};

// The media time that layer timing reads: the main run loop's clock.
double CACurrentMediaTime();
