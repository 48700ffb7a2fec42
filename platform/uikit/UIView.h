#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/CGGeometry.h"
#include "uikit/UIResponder.h"

class CALayer;
class NSLayoutConstraint;
class UIColor;
class UIEvent;
class UIGestureRecognizer;
class UIViewController;
class UIWindow;
class ViewDrawing;

// Which margins and sizes follow a change of the superview's size.
enum UIViewAutoresizing : unsigned {
  UIViewAutoresizingNone = 0,
  UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
  UIViewAutoresizingFlexibleWidth = 1 << 1,
  UIViewAutoresizingFlexibleRightMargin = 1 << 2,
  UIViewAutoresizingFlexibleTopMargin = 1 << 3,
  UIViewAutoresizingFlexibleHeight = 1 << 4,
  UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

// How content (an image) is placed in the bounds.
enum UIViewContentMode {
  UIViewContentModeScaleToFill = 0,
  UIViewContentModeScaleAspectFit = 1,
  UIViewContentModeScaleAspectFill = 2,
  UIViewContentModeRedraw = 3,
  UIViewContentModeCenter = 4,
  UIViewContentModeTop = 5,
  UIViewContentModeBottom = 6,
  UIViewContentModeLeft = 7,
  UIViewContentModeRight = 8,
  UIViewContentModeTopLeft = 9,
  UIViewContentModeTopRight = 10,
  UIViewContentModeBottomLeft = 11,
  UIViewContentModeBottomRight = 12,
};

// Options of view animations (kept; every curve runs the same on the clock).
enum UIViewAnimationOptions : unsigned {
  UIViewAnimationOptionLayoutSubviews = 1 << 0,
  UIViewAnimationOptionAllowUserInteraction = 1 << 1,
  UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
  UIViewAnimationOptionRepeat = 1 << 3,
  UIViewAnimationOptionAutoreverse = 1 << 4,
  UIViewAnimationOptionCurveEaseInOut = 0 << 16,
  UIViewAnimationOptionCurveEaseIn = 1 << 16,
  UIViewAnimationOptionCurveEaseOut = 2 << 16,
  UIViewAnimationOptionCurveLinear = 3 << 16,
  UIViewAnimationOptionTransitionNone = 0 << 20,
  UIViewAnimationOptionTransitionCrossDissolve = 5 << 20,
};

// "No intrinsic size" in one dimension.
inline constexpr double UIViewNoIntrinsicMetric = -1;

// A rectangle on the screen: geometry, hierarchy, appearance, layout, hit
// testing and gesture recognizers. Views are made with std::make_shared and
// own their subviews; a subview's link to its superview is a back link that
// never keeps the superview alive.
//
// Layout: setNeedsLayout marks a view; pending layouts run at the end of every
// run-loop turn (or at layoutIfNeeded), parents before children. A change of
// a view's size resizes its subviews by their autoresizing masks at once and
// marks it for layout. The base layoutSubviews places the subviews that have
// layout constraints (the constraint shortcuts of UIView+AutoLayout.h).
//
// Animations apply their values at once; the completion runs through the run
// loop after the duration on its clock.
class UIView : public UIResponder {
 public:
  UIView();
  explicit UIView(const CGRect& frame);
  ~UIView() override;

  // --- Geometry ---
  // The frame in the superview's coordinates (the bounding box of the
  // transformed bounds when a transform is set).
  CGRect frame() const;
  virtual void setFrame(const CGRect& frame);
  // The view's own coordinate space; its origin is the scroll offset of
  // scroll views.
  const CGRect& bounds() const { return bounds_; }
  virtual void setBounds(const CGRect& bounds);
  CGPoint center() const;
  void setCenter(const CGPoint& center);
  const CGAffineTransform& transform() const { return transform_; }
  void setTransform(const CGAffineTransform& transform);

  // --- Hierarchy ---
  std::shared_ptr<UIView> superview() const;
  // The superview without taking a reference (nullptr at the top).
  UIView* superviewPtr() const { return superview_; }
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  // The window at the top of this view's chain, or nullptr.
  std::shared_ptr<UIWindow> window() const;
  UIWindow* windowPtr() const;
  // Adds on top of the other subviews; a view that has a superview leaves it
  // first. Adding a view to itself or to one of its descendants is ignored.
  void addSubview(const std::shared_ptr<UIView>& view);
  void insertSubview_atIndex(const std::shared_ptr<UIView>& view, std::size_t index);
  void insertSubview_belowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
  void insertSubview_aboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
  void bringSubviewToFront(const std::shared_ptr<UIView>& view);
  void sendSubviewToBack(const std::shared_ptr<UIView>& view);
  // Leaves the superview (nothing happens without one).
  void removeFromSuperview();
  // True for the view itself and its descendants.
  bool isDescendantOfView(const std::shared_ptr<UIView>& view) const;
  bool isDescendantOfViewPtr(const UIView* view) const;
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<UIView> viewWithTag(long tag);

  // Hooks of hierarchy changes.
  virtual void didAddSubview(const std::shared_ptr<UIView>& subview) {}
  virtual void willRemoveSubview(const std::shared_ptr<UIView>& subview) {}
  virtual void willMoveToSuperview(UIView* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(UIWindow* newWindow) {}
  virtual void didMoveToWindow() {}

  // --- Appearance ---
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  const std::shared_ptr<UIColor>& backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(std::shared_ptr<UIColor> color);
  // Changes nothing here: a view is drawn by what its background colour and
  // content cover, never assumed opaque.
  void setOpaque(bool) {}
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
  UIViewContentMode contentMode() const { return contentMode_; }
  virtual void setContentMode(UIViewContentMode mode);
  // The tint: this view's own, else the superview's, else the system blue.
  std::shared_ptr<UIColor> tintColor() const;
  virtual void setTintColor(std::shared_ptr<UIColor> color);
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }

  // The view's layer (made on first use).
  std::shared_ptr<CALayer> layer();
  // The layer if it was made, else nullptr (for drawing without making one).
  const std::shared_ptr<CALayer>& existingLayer() const { return layer_; }

  // --- Layout ---
  // Places the subviews; the base resolves the layout constraints of the
  // subviews. Overrides call the base first.
  virtual void layoutSubviews();
  void setNeedsLayout();
  // Runs the pending layout of this view and its subtree now.
  void layoutIfNeeded();
  bool needsLayout() const { return needsLayout_; }
  // The size that fits the given size; the base answers the current size.
  virtual CGSize sizeThatFits(const CGSize& size) const;
  // Resizes to sizeThatFits(current size), keeping the origin.
  void sizeToFit();
  // The natural size, or UIViewNoIntrinsicMetric per dimension.
  virtual CGSize intrinsicContentSize() const;
  // Marks the content for redrawing (kept as a counter for the renderer).
  void setNeedsDisplay() { ++displayGeneration_; }
  unsigned long displayGeneration() const { return displayGeneration_; }
  // Custom drawing: views that draw themselves override both; the renderer
  // calls drawRect with the current graphics context set.
  virtual bool hasCustomDrawing() const { return false; }
  virtual void drawRect(const CGRect& rect) {}
  // Drawing (ViewDrawing.h): what this kind of view draws of its own (text,
  // a picture, a control's parts) in bounds coordinates, over its colour and
  // layer contents and under its subviews; drawRect runs after it. The base
  // draws nothing.
  virtual void draw(ViewDrawing& drawing) const {}
  // What it draws over its subviews (a table row's separator).
  virtual void drawOverSubviews(ViewDrawing& drawing) const {}
  // Where it may draw, given where its colour, shadow and layer may (`reach`,
  // in its own coordinates: the top left of its bounds at 0, 0): that
  // widened by what it draws of its own, or nothing when that cannot be told
  // without drawing. The base draws nothing of its own.
  virtual std::optional<CGRect> drawingReach(const CGRect& reach) const { return reach; }
  // Whether draw draws the layer's shadow itself (following its glyphs), so
  // the shadow of the view's rectangle is not drawn.
  virtual bool drawsLayerShadow() const { return false; }

  // --- Layout constraints ---
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool v) { translatesAutoresizing_ = v; }
  // Constraints whose first item is this view.
  const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const { return constraints_; }
  void addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
  void removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);

  // --- Coordinates ---
  // A point or rectangle of this view in another view's coordinates (nullptr:
  // the window's, or the top view's when there is no window), and back.
  CGPoint convertPoint_toView(const CGPoint& point, const std::shared_ptr<UIView>& view) const;
  CGPoint convertPoint_fromView(const CGPoint& point, const std::shared_ptr<UIView>& view) const;
  CGRect convertRect_toView(const CGRect& rect, const std::shared_ptr<UIView>& view) const;

  // --- Hit testing ---
  // The deepest view under the point (in this view's coordinates) that takes
  // touches: hidden views, views with alpha below 0.01 and views without user
  // interaction (with their subtrees) are skipped; subviews are tried front to
  // back. nullptr when the point is outside or nothing takes it.
  virtual std::shared_ptr<UIView> hitTest_withEvent(const CGPoint& point, const std::shared_ptr<UIEvent>& event);
  virtual bool pointInside_withEvent(const CGPoint& point, const std::shared_ptr<UIEvent>& event) const;

  // --- Gesture recognizers ---
  void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // --- Animations ---
  // Runs `animations` now (values apply at once) and `completion(true)`
  // through the run loop after delay + duration seconds on its clock.
  static void animateWithDuration_animations(double duration, const std::function<void()>& animations);
  static void animateWithDuration_animations_completion(double duration, const std::function<void()>& animations,
                                                        std::function<void(bool finished)> completion);
  static void animateWithDuration_delay_options_animations_completion(double duration, double delay, unsigned options,
                                                                      const std::function<void()>& animations,
                                                                      std::function<void(bool finished)> completion);
  static bool areAnimationsEnabled();
  // Animations whose completion has not run yet (for tests).
  static int pendingAnimationCount();

  // --- Responder chain ---
  UIResponder* nextResponder() const override;
  // The view controller whose root view this is, or nullptr.
  UIViewController* viewControllerPtr() const { return controller_; }
  // Used by UIViewController: marks this view as its root view.
  void setViewControllerPtr(UIViewController* controller) { controller_ = controller; }

  std::string description() const override;

  // Runs every pending layout (the end-of-turn pass); for tests and drawing.
  static void layoutAllPendingViews();

 protected:
  // Called after the bounds size changed (after autoresizing the subviews).
  virtual void boundsSizeDidChange(const CGSize& oldSize) {}
  // Called when the bounds origin changed (scroll views override).
  virtual void boundsOriginDidChange(const CGPoint& oldOrigin) {}

 private:
  friend class NSLayoutConstraint;
  void removeSubviewEntry(UIView* view);
  void insertSubviewEntry(const std::shared_ptr<UIView>& view, std::size_t index);
  void resizeSubviewsWithOldSize(const CGSize& oldSize);
  void applyBoundsChange(const CGRect& oldBounds);
  void runLayout();
  void resolveConstraintsOfSubviews();
  void dropConstraintsOutside();
  static void notifyWindowChange(UIView* view, UIWindow* oldWindow, UIWindow* newWindow, bool before);
  // This view's frame origin without the transform (the centre minus half the size).
  CGPoint origin_{};
  CGRect bounds_{};
  CGAffineTransform transform_ = CGAffineTransformIdentity;

  UIView* superview_ = nullptr;
  std::vector<std::shared_ptr<UIView>> subviews_;
  UIViewController* controller_ = nullptr;

  bool hidden_ = false;
  double alpha_ = 1.0;
  std::shared_ptr<UIColor> backgroundColor_;
  bool clipsToBounds_ = false;
  UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
  std::shared_ptr<UIColor> tintColor_;
  long tag_ = 0;
  bool userInteractionEnabled_ = true;
  bool exclusiveTouch_ = false;
  unsigned autoresizingMask_ = UIViewAutoresizingNone;
  bool autoresizesSubviews_ = true;
  std::string accessibilityIdentifier_;

  std::shared_ptr<CALayer> layer_;
  bool needsLayout_ = false;
  unsigned long displayGeneration_ = 0;

  bool translatesAutoresizing_ = true;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
  std::vector<NSLayoutConstraint*> incoming_;  // constraints of other views that name this one

  std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
};
