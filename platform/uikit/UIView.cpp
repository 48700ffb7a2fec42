/*
 * Implements the view tree. It keeps geometry as an origin plus bounds with an optional transform,
 * and manages the subview list with its window-move notifications, autoresizing and constraint
 * bookkeeping. It also does coordinate conversion, hit testing, gesture recognizer ownership, and
 * animations whose blocks apply at once. setNeedsLayout puts the view in a process-wide pending
 * set and registers a single end-of-turn run-loop observer, which calls layoutAllPendingViews to
 * lay views out shallowest first. Frame and bounds changes go through applyBoundsChange, which
 * autoresizes subviews, marks layout and calls the size and origin hooks. A constraint is owned by
 * its first item's view and listed in its second item's incoming_, so either end can detach the
 * other when it is destroyed or moved.
 */
#include "uikit/UIView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <typeinfo>
#include <unordered_set>

#include "foundation/NSLog.h"
#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"
#include "foundation/TypeName.h"
#include "graphics/UIColor.h"
#include "uikit/CALayer.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

using uikit_internal::sharedOrAlias;

// ---------------------------------------------------------------- layout queue

namespace {

// pending holds raw pointers. Views erase themselves in their destructor and in runLayout, so no
// entry outlives its view. observing records that the end-of-turn observer is registered, and
// observer holds that subscription.
struct LayoutQueue {
  std::unordered_set<UIView*> pending;
  Subscription observer;
  bool observing = false;
};

LayoutQueue& layoutQueue() {
  // The queue is never freed, so a view destroyed late in shutdown can still erase itself from it.
  static LayoutQueue* queue = new LayoutQueue();  // lives as long as the run loop
  return *queue;
}

void ensureEndOfTurnLayout() {
  auto& q = layoutQueue();
  // The observer is registered only on the first call; nothing in this file clears observing, so
  // later calls only add to pending.
  if (q.observing) return;
  q.observing = true;
  q.observer = RunLoop::main().addEndOfTurnObserver([] { UIView::layoutAllPendingViews(); });
}

int depthOf(const UIView* view) {
  int depth = 0;
  // Counts ancestors: a top view has depth 0 and its direct subview has depth 1.
  for (auto* v = view->superviewPtr(); v; v = v->superviewPtr()) ++depth;
  return depth;
}

struct AnimationState {
  bool enabled = true;
  int pending = 0;
  unsigned long generation = 0;  // completions of an earlier generation were reset away
};
AnimationState& animationState() {
  static AnimationState state;
  return state;
}

}  // namespace

// Each pass snapshots pending, sorts it by depth so parents lay out before children, and lays out
// every view still pending. A parent's layout may resize its children and mark them again. Views
// marked during a pass are handled by the next pass; after 1000 passes whatever remains is logged
// and dropped.
void UIView::layoutAllPendingViews() {
  auto& q = layoutQueue();
  for (int pass = 0; pass < 1000 && !q.pending.empty(); ++pass) {
    std::vector<std::pair<int, UIView*>> order;
    order.reserve(q.pending.size());
    for (auto* v : q.pending) order.emplace_back(depthOf(v), v);
    // std::sort is not stable, so views of equal depth run in no fixed order.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::weak_ptr<NSObject>> handles;
    handles.reserve(order.size());
    for (auto& [depth, v] : order) handles.push_back(v->weak_from_this());
    for (std::size_t i = 0; i < order.size(); ++i) {
      UIView* v = order[i].second;
      // A view destroyed or laid out by an earlier one in this pass is no longer pending.
      if (!q.pending.count(v)) continue;
      // Locking keeps the view alive during its own layout. A view not owned by a shared_ptr fails
      // the lock and is only removed from pending, never laid out.
      auto keep = handles[i].lock();
      if (!keep) {
        q.pending.erase(v);
        continue;
      }
      v->runLayout();
    }
  }
  if (!q.pending.empty()) {
    NSLog("UIView: layout did not settle after 1000 passes");
    q.pending.clear();
  }
}

// ---------------------------------------------------------------- life

UIView::UIView() = default;

// The frame size becomes the bounds with origin (0,0). With the identity transform, origin_ is
// simply the frame origin.
UIView::UIView(const CGRect& frame) {
  origin_ = frame.origin;
  bounds_ = CGRectMake(0, 0, frame.size.width, frame.size.height);
}

// Clears every pointer back to this view held elsewhere. Subviews lose their superview, and
// recognizers and the layer lose their view. Owned constraints leave the second item's incoming
// list and are deactivated and marked dead. Constraints of other views that name this one lose
// their second item and are marked dead.
UIView::~UIView() {
  layoutQueue().pending.erase(this);
  for (auto& sub : subviews_) {
    if (sub->superview_ == this) sub->superview_ = nullptr;
  }
  for (auto& r : recognizers_) {
    if (r->viewPtr() == this) r->setViewPtr(nullptr);
  }
  if (layer_ && layer_->delegateView() == this) layer_->bindToView(nullptr);
  for (auto& c : constraints_) {
    if (c->second_ && c->second_ != this) {
      auto& in = c->second_->incoming_;
      in.erase(std::remove(in.begin(), in.end(), c.get()), in.end());
    }
    c->active_ = false;
    c->first_ = nullptr;
    c->dead_ = true;
  }
  for (auto* c : incoming_) {
    c->second_ = nullptr;
    c->dead_ = true;
  }
}

// ---------------------------------------------------------------- geometry

CGRect UIView::frame() const {
  // Without a transform, the frame is origin_ plus the bounds size. With one, the four bounds
  // corners around the centre are transformed and the frame is their bounding box. For example, a
  // 100×50 view centred at (50,25) and rotated 90° gives a 50×100 frame at (25,−25).
  if (CGAffineTransformIsIdentity(transform_)) return {origin_, bounds_.size};
  const CGPoint c = center();
  const double hw = bounds_.size.width / 2, hh = bounds_.size.height / 2;
  const CGPoint corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
  for (const auto& p : corners) {
    const CGPoint t = CGPointApplyAffineTransform(p, transform_);
    minX = std::min(minX, c.x + t.x);
    maxX = std::max(maxX, c.x + t.x);
    minY = std::min(minY, c.y + t.y);
    maxY = std::max(maxY, c.y + t.y);
  }
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

void UIView::setFrame(const CGRect& frame) {
  const CGRect oldBounds = bounds_;
  if (CGAffineTransformIsIdentity(transform_)) {
    origin_ = frame.origin;
    bounds_.size = frame.size;
  } else {
    // With a transform the frame only moves the view (its size is in the bounds).
    origin_ = {CGRectGetMidX(frame) - bounds_.size.width / 2, CGRectGetMidY(frame) - bounds_.size.height / 2};
  }
  // The old bounds are compared after the change, so a pure move causes no autoresizing or layout.
  applyBoundsChange(oldBounds);
}

// The centre stays fixed. For example, centre (50,50) with new bounds 40×20 gives origin (30,40).
// A change of the bounds origin alone only reaches boundsOriginDidChange.
void UIView::setBounds(const CGRect& bounds) {
  const CGRect oldBounds = bounds_;
  const CGPoint c = center();
  bounds_ = bounds;
  origin_ = {c.x - bounds.size.width / 2, c.y - bounds.size.height / 2};
  applyBoundsChange(oldBounds);
}

CGPoint UIView::center() const { return {origin_.x + bounds_.size.width / 2, origin_.y + bounds_.size.height / 2}; }

void UIView::setCenter(const CGPoint& center) {
  // Only origin_ moves; the bounds stay, so no layout mark or hook follows.
  origin_ = {center.x - bounds_.size.width / 2, center.y - bounds_.size.height / 2};
}

// origin_ and bounds_ are left as they are; frame() and the point conversions read transform_
// directly.
void UIView::setTransform(const CGAffineTransform& transform) { transform_ = transform; }

// For a size change the order is: autoresize subviews (if enabled), mark layout, then the subclass
// hook. An origin change only calls boundsOriginDidChange.
void UIView::applyBoundsChange(const CGRect& oldBounds) {
  if (oldBounds.size != bounds_.size) {
    if (autoresizesSubviews_) resizeSubviewsWithOldSize(oldBounds.size);
    setNeedsLayout();
    boundsSizeDidChange(oldBounds.size);
  }
  if (oldBounds.origin != bounds_.origin) boundsOriginDidChange(oldBounds.origin);
}

namespace {
// Shares a change of the parent's length among the flexible parts of one axis
// in proportion to their current lengths (equally when they are all zero).
void autoresizeAxis(double oldParent, double newParent, bool flexLead, bool flexSize, bool flexTrail, double& pos,
                    double& size) {
  const double delta = newParent - oldParent;
  // No change, or no flexible part, leaves the view untouched.
  if (delta == 0 || (!flexLead && !flexSize && !flexTrail)) return;
  const double lead = pos, trail = oldParent - pos - size;
  double sum = 0;
  int count = 0;
  if (flexLead) sum += lead, ++count;
  if (flexSize) sum += size, ++count;
  if (flexTrail) sum += trail, ++count;
  // The trailing share is never added explicitly; it is whatever remains between the new pos +
  // size and the new parent length.
  double dLead = 0, dSize = 0;
  if (sum > 0) {
    // Example: parent 300 becomes 400, with a flexible left margin of 50 and a flexible width of
    // 200, and a fixed right margin of 50. The sum is 250, so dLead is 20 and dSize is 80, giving
    // pos 70 and size 280; the right margin stays 50.
    if (flexLead) dLead = delta * lead / sum;
    if (flexSize) dSize = delta * size / sum;
  } else {
    // If all flexible lengths are zero, each flexible part gets an equal share; for example, two
    // parts and a delta of 100 give 50 each.
    if (flexLead) dLead = delta / count;
    if (flexSize) dSize = delta / count;
  }
  pos += dLead;
  size += dSize;
}
}  // namespace

void UIView::resizeSubviewsWithOldSize(const CGSize& oldSize) {
  const CGSize newSize = bounds_.size;
  // A copy is iterated, so hooks that add or remove subviews cannot invalidate the loop.
  auto subviews = subviews_;
  for (auto& sub : subviews) {
    const unsigned m = sub->autoresizingMask_;
    // Views with no mask, or with translation off because constraints place them, are skipped.
    if (m == UIViewAutoresizingNone || !sub->translatesAutoresizing_) continue;
    CGRect f{sub->origin_, sub->bounds_.size};
    autoresizeAxis(oldSize.width, newSize.width, m & UIViewAutoresizingFlexibleLeftMargin,
                   m & UIViewAutoresizingFlexibleWidth, m & UIViewAutoresizingFlexibleRightMargin, f.origin.x,
                   f.size.width);
    autoresizeAxis(oldSize.height, newSize.height, m & UIViewAutoresizingFlexibleTopMargin,
                   m & UIViewAutoresizingFlexibleHeight, m & UIViewAutoresizingFlexibleBottomMargin, f.origin.y,
                   f.size.height);
    const CGRect oldBounds = sub->bounds_;
    sub->origin_ = f.origin;
    sub->bounds_.size = f.size;
    // This goes through the subview's own applyBoundsChange, so when its size changed its subviews
    // are autoresized in turn.
    sub->applyBoundsChange(oldBounds);
  }
}

// ---------------------------------------------------------------- hierarchy

std::shared_ptr<UIView> UIView::superview() const { return sharedOrAlias(superview_); }

UIWindow* UIView::windowPtr() const {
  const UIView* top = this;
  while (top->superview_) top = top->superview_;
  // The view has a window only when the root of its tree is a UIWindow.
  return dynamic_cast<UIWindow*>(const_cast<UIView*>(top));
}

std::shared_ptr<UIWindow> UIView::window() const { return sharedOrAlias(windowPtr()); }

bool UIView::isDescendantOfViewPtr(const UIView* view) const {
  if (!view) return false;
  for (const UIView* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

bool UIView::isDescendantOfView(const std::shared_ptr<UIView>& view) const { return isDescendantOfViewPtr(view.get()); }

// Walks depth first, parent before children, in both the will and did phases. Each view is kept
// alive and its subviews are copied so callbacks may change the tree. The controller only learns
// whether there is a new window.
void UIView::notifyWindowChange(UIView* view, UIWindow* oldWindow, UIWindow* newWindow, bool before) {
  auto keep = view->weak_from_this().lock();
  if (before) {
    view->willMoveToWindow(newWindow);
  } else {
    view->didMoveToWindow();
    if (view->controller_) view->controller_->viewDidMoveWindow(newWindow != nullptr);
  }
  auto subviews = view->subviews_;
  for (auto& sub : subviews) notifyWindowChange(sub.get(), oldWindow, newWindow, before);
}

void UIView::removeSubviewEntry(UIView* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](const auto& s) { return s.get() == view; });
  if (it != subviews_.end()) subviews_.erase(it);
}

void UIView::insertSubviewEntry(const std::shared_ptr<UIView>& view, std::size_t index) {
  // Null, the view itself and any ancestor of this view are refused silently, which keeps the tree
  // free of cycles.
  if (!view || view.get() == this || isDescendantOfViewPtr(view.get())) return;
  auto keep = view;
  UIWindow* oldWindow = view->windowPtr();
  // Moving within the same parent changes only the order: no hooks, window notifications or layout
  // marks.
  if (view->superview_ == this) {
    // Reordering only.
    removeSubviewEntry(view.get());
    // The index is clamped after removal, so an index past the end appends.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    return;
  }
  // The view is detached from its old parent first so that parent gets its removal callbacks;
  // oldWindow was read before this.
  if (view->superview_) view->removeFromSuperview();
  UIWindow* newWindow = windowPtr();
  // Order: willMoveToSuperview, then window-will, insert and link, mark both views for layout,
  // window-did, didMoveToSuperview, and finally didAddSubview.
  view->willMoveToSuperview(this);
  if (oldWindow != newWindow) notifyWindowChange(view.get(), oldWindow, newWindow, true);
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
  view->superview_ = this;
  view->setNeedsLayout();
  setNeedsLayout();
  if (oldWindow != newWindow) notifyWindowChange(view.get(), oldWindow, newWindow, false);
  view->didMoveToSuperview();
  didAddSubview(view);
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  // Adding a view that is already a subview only moves it to the front.
  if (view && view->superview_ == this) {
    bringSubviewToFront(view);
    return;
  }
  insertSubviewEntry(view, subviews_.size());
}

void UIView::insertSubview_atIndex(const std::shared_ptr<UIView>& view, std::size_t index) {
  insertSubviewEntry(view, index);
}

void UIView::insertSubview_belowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
  if (!view) return;
  // If the sibling is missing, belongs to another view or is the view itself, the view is added on
  // top instead.
  if (!sibling || sibling->superview_ != this || sibling == view) {
    addSubview(view);
    return;
  }
  if (view->superview_ == this) {
    auto keep = view;
    removeSubviewEntry(view.get());
    // The sibling is found after the removal, so its position is correct.
    subviews_.insert(std::find(subviews_.begin(), subviews_.end(), sibling), view);
    return;
  }
  const auto at = std::find(subviews_.begin(), subviews_.end(), sibling);
  insertSubviewEntry(view, static_cast<std::size_t>(at - subviews_.begin()));
}

void UIView::insertSubview_aboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
  if (!view) return;
  if (!sibling || sibling->superview_ != this || sibling == view) {
    addSubview(view);
    return;
  }
  if (view->superview_ == this) {
    auto keep = view;
    removeSubviewEntry(view.get());
    subviews_.insert(std::find(subviews_.begin(), subviews_.end(), sibling) + 1, view);
    return;
  }
  const auto at = std::find(subviews_.begin(), subviews_.end(), sibling);
  // The +1 places the view just above the sibling.
  insertSubviewEntry(view, static_cast<std::size_t>(at - subviews_.begin()) + 1);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
  if (!view || view->superview_ != this) return;
  auto keep = view;
  removeSubviewEntry(view.get());
  subviews_.push_back(view);
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
  if (!view || view->superview_ != this) return;
  auto keep = view;
  removeSubviewEntry(view.get());
  subviews_.insert(subviews_.begin(), view);
}

// Order: willRemoveSubview on the parent, then willMoveToSuperview(nullptr), window-will,
// resigning first responder, unlinking, dropping outside constraints, marking the parent for
// layout, window-did, and didMoveToSuperview.
void UIView::removeFromSuperview() {
  UIView* parent = superview_;
  if (!parent) return;
  auto keep = weak_from_this().lock();
  auto self = sharedOrAlias(this);
  UIWindow* oldWindow = windowPtr();
  parent->willRemoveSubview(self);
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(this, oldWindow, nullptr, true);
  // A first responder leaving the window stops being one.
  if (oldWindow) {
    if (auto responder = UIResponder::currentFirstResponder()) {
      if (auto* view = dynamic_cast<UIView*>(responder.get()); view && view->isDescendantOfViewPtr(this)) {
        // This is done before unlinking, while the responder is still inside the window.
        responder->resignFirstResponder();
      }
    }
  }
  parent->removeSubviewEntry(this);
  superview_ = nullptr;
  // This runs after superview_ is cleared, so constraints to the old parent and other outside
  // views are removed.
  dropConstraintsOutside();
  parent->setNeedsLayout();
  if (oldWindow) notifyWindowChange(this, oldWindow, nullptr, false);
  didMoveToSuperview();
}

std::shared_ptr<UIView> UIView::viewWithTag(long tag) {
  // Searches depth first, this view before its subviews; the first match in subview order wins.
  if (tag_ == tag) return sharedOrAlias(this);
  for (auto& sub : subviews_) {
    if (auto found = sub->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// ---------------------------------------------------------------- appearance

void UIView::setHidden(bool hidden) { hidden_ = hidden; }
// For example, 1.5 becomes 1 and −0.2 becomes 0.
void UIView::setAlpha(double alpha) { alpha_ = std::clamp(alpha, 0.0, 1.0); }
void UIView::setBackgroundColor(std::shared_ptr<UIColor> color) { backgroundColor_ = std::move(color); }
void UIView::setContentMode(UIViewContentMode mode) { contentMode_ = mode; }

std::shared_ptr<UIColor> UIView::tintColor() const {
  // Walks up to the nearest view with its own tint; if there is none, a single fixed default
  // colour is shared by all calls.
  for (const UIView* v = this; v; v = v->superview_) {
    if (v->tintColor_) return v->tintColor_;
  }
  static const auto systemBlue = UIColor::colorWithRed_green_blue_alpha(0, 122.0 / 255, 1, 1);
  return systemBlue;
}

void UIView::setTintColor(std::shared_ptr<UIColor> color) { tintColor_ = std::move(color); }

std::shared_ptr<CALayer> UIView::layer() {
  // The layer is created on first access and bound to this view; the destructor unbinds it only if
  // it still points here.
  if (!layer_) {
    layer_ = std::make_shared<CALayer>();
    layer_->bindToView(this);
  }
  return layer_;
}

// ---------------------------------------------------------------- layout

void UIView::setNeedsLayout() {
  needsLayout_ = true;
  // pending is a set, so marking a view twice queues it once.
  layoutQueue().pending.insert(this);
  ensureEndOfTurnLayout();
}

void UIView::runLayout() {
  // The flag is cleared before layoutSubviews, so a layout that marks the view again queues it for
  // a later pass.
  needsLayout_ = false;
  layoutQueue().pending.erase(this);
  UIViewController* controller = controller_;
  if (controller) controller->viewWillLayoutSubviews();
  layoutSubviews();
  // The controller is captured first, and did-layout goes only to that same controller if it is
  // still attached.
  if (controller_ == controller && controller) controller->viewDidLayoutSubviews();
}

void UIView::layoutIfNeeded() {
  auto keep = weak_from_this().lock();
  // Ancestors that wait for a layout go first: they may move or resize this view.
  std::vector<UIView*> chain;
  for (UIView* v = superview_; v; v = v->superview_) {
    if (v->needsLayout_) chain.push_back(v);
  }
  // Outermost ancestors go first. Each is checked again because laying out an outer one may
  // already have laid out an inner one.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->needsLayout_) (*it)->runLayout();
  }
  if (needsLayout_) runLayout();
  auto subviews = subviews_;
  // A copy of the subview list is used, and each subview repeats the ancestor check for itself.
  for (auto& sub : subviews) sub->layoutIfNeeded();
}

// The base layout only resolves the constraints of subviews.
void UIView::layoutSubviews() { resolveConstraintsOfSubviews(); }

// By default a view fits exactly its current size.
CGSize UIView::sizeThatFits(const CGSize& size) const { return bounds_.size; }

void UIView::sizeToFit() {
  // The origin of the frame is kept and only its size is replaced.
  const CGSize size = sizeThatFits(bounds_.size);
  CGRect f = frame();
  f.size = size;
  setFrame(f);
}

CGSize UIView::intrinsicContentSize() const { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }

// ---------------------------------------------------------------- constraints

void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& c) {
  // Only a constraint whose first item is this view, that is not dead and that is not already
  // present is accepted; a repeat add is ignored.
  if (!c || c->first_ != this || c->dead_) return;
  if (std::find(constraints_.begin(), constraints_.end(), c) != constraints_.end()) return;
  constraints_.push_back(c);
  c->active_ = true;
  // The second item lists the constraint in incoming_ so it can detach it when destroyed; a
  // constraint to the view itself is not listed.
  if (c->second_ && c->second_ != this) c->second_->incoming_.push_back(c.get());
  setNeedsLayout();
  // The superview is marked because its layoutSubviews resolves its subviews' constraints.
  if (superview_) superview_->setNeedsLayout();
}

void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& c) {
  auto it = std::find(constraints_.begin(), constraints_.end(), c);
  if (it == constraints_.end()) return;
  auto keep = *it;
  constraints_.erase(it);
  keep->active_ = false;
  if (keep->second_ && keep->second_ != this) {
    auto& in = keep->second_->incoming_;
    in.erase(std::remove(in.begin(), in.end(), keep.get()), in.end());
  }
  // Removal marks only the superview for layout, not this view.
  if (superview_) superview_->setNeedsLayout();
}

void UIView::dropConstraintsOutside() {
  // Constraints of this view to views outside its subtree, and constraints of
  // outside views that name it, end when it leaves its superview.
  std::vector<std::shared_ptr<NSLayoutConstraint>> mine;
  // Matches are collected first because removeConstraint erases from constraints_.
  for (auto& c : constraints_) {
    if (c->second_ && !c->second_->isDescendantOfViewPtr(this)) mine.push_back(c);
  }
  for (auto& c : mine) removeConstraint(c);
  // incoming_ is copied because removing a constraint erases it from this list.
  auto incoming = incoming_;
  for (auto* c : incoming) {
    UIView* first = c->first_;
    // Constraints whose first item lies inside this subtree are kept.
    if (!first || first->isDescendantOfViewPtr(this)) continue;
    for (auto& owned : first->constraints_) {
      if (owned.get() == c) {
        auto keep = owned;
        first->removeConstraint(keep);
        break;
      }
    }
  }
}

// ---------------------------------------------------------------- coordinates

namespace {

CGPoint toSuperview(const UIView* v, const CGPoint& p) {
  const CGRect& b = v->bounds();
  const CGAffineTransform& t = v->transform();
  const CGRect f = v->frame();
  // Without a transform, subtract the bounds origin and add the frame origin. For example, bounds
  // origin (0,100) and frame origin (10,20) map (5,110) to (15,30).
  if (CGAffineTransformIsIdentity(t)) return {p.x - b.origin.x + f.origin.x, p.y - b.origin.y + f.origin.y};
  // With a transform, the point is taken relative to the bounds centre, transformed, and placed
  // around the view's centre in the superview.
  const CGPoint local{p.x - b.origin.x - b.size.width / 2, p.y - b.origin.y - b.size.height / 2};
  const CGPoint moved = CGPointApplyAffineTransform(local, t);
  const CGPoint c = v->center();
  return {c.x + moved.x, c.y + moved.y};
}

CGPoint fromSuperview(const UIView* v, const CGPoint& p) {
  const CGRect& b = v->bounds();
  const CGAffineTransform& t = v->transform();
  if (CGAffineTransformIsIdentity(t)) {
    const CGRect f = v->frame();
    return {p.x - f.origin.x + b.origin.x, p.y - f.origin.y + b.origin.y};
  }
  const CGPoint c = v->center();
  // The 2×2 part is inverted using its determinant after removing the centre and translation. A
  // singular transform, with det 0, maps every point to the bounds origin.
  const double det = t.a * t.d - t.b * t.c;
  if (det == 0) return {b.origin.x, b.origin.y};
  const double x = p.x - c.x - t.tx, y = p.y - c.y - t.ty;
  const CGPoint local{(t.d * x - t.c * y) / det, (-t.b * x + t.a * y) / det};
  return {local.x + b.origin.x + b.size.width / 2, local.y + b.origin.y + b.size.height / 2};
}

const UIView* topOf(const UIView* v) {
  while (v->superviewPtr()) v = v->superviewPtr();
  return v;
}

// A point of view v in the shared space of all top views (a top view's frame
// places it there, as windows are placed on the screen).
CGPoint toScreen(const UIView* v, CGPoint p) {
  for (; v; v = v->superviewPtr()) p = toSuperview(v, p);
  return p;
}

CGPoint fromScreen(const UIView* v, CGPoint p) {
  std::vector<const UIView*> chain;
  for (; v; v = v->superviewPtr()) chain.push_back(v);
  // Ancestors are applied from the top down, the reverse of toScreen.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuperview(*it, p);
  return p;
}

}  // namespace

CGPoint UIView::convertPoint_toView(const CGPoint& point, const std::shared_ptr<UIView>& view) const {
  // A null view means this view's top view, and converting to itself returns the point unchanged.
  const UIView* target = view ? view.get() : topOf(this);
  if (target == this) return point;
  return fromScreen(target, toScreen(this, point));
}

CGPoint UIView::convertPoint_fromView(const CGPoint& point, const std::shared_ptr<UIView>& view) const {
  const UIView* source = view ? view.get() : topOf(this);
  if (source == this) return point;
  return fromScreen(this, toScreen(source, point));
}

namespace {
CGRect boundingBox(const CGPoint (&pts)[4]) {
  double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const auto& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
}  // namespace

// All four corners are converted and their bounding box is returned, so under rotation the result
// grows to enclose the rectangle.
CGRect UIView::convertRect_toView(const CGRect& rect, const std::shared_ptr<UIView>& view) const {
  const double x0 = rect.origin.x, y0 = rect.origin.y, x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
  const CGPoint pts[4] = {convertPoint_toView({x0, y0}, view), convertPoint_toView({x1, y0}, view),
                          convertPoint_toView({x1, y1}, view), convertPoint_toView({x0, y1}, view)};
  return boundingBox(pts);
}

// ---------------------------------------------------------------- hit testing

bool UIView::pointInside_withEvent(const CGPoint& point, const std::shared_ptr<UIEvent>& event) const {
  // The hit area is the bounds, including any bounds origin, not the frame.
  return CGRectContainsPoint(bounds_, point);
}

std::shared_ptr<UIView> UIView::hitTest_withEvent(const CGPoint& point, const std::shared_ptr<UIEvent>& event) {
  // Hidden, non-interactive or nearly transparent views (alpha below 0.01) are never hit, and
  // neither is anything inside them.
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  if (!pointInside_withEvent(point, event)) return nullptr;
  auto subviews = subviews_;
  // The front-most subview, last in the list, is tried first, with the point converted into its
  // coordinates. If no subview claims the point, this view does.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    const CGPoint local = fromSuperview(it->get(), point);
    if (auto hit = (*it)->hitTest_withEvent(local, event)) return hit;
  }
  return sharedOrAlias(this);
}

// ---------------------------------------------------------------- recognizers

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view, so it is taken from its old view first.
  if (UIView* old = recognizer->viewPtr(); old && old != this) {
    old->removeGestureRecognizer(recognizer);
  }
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
  recognizers_.push_back(recognizer);
  recognizer->setViewPtr(this);
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
  if (it == recognizers_.end()) return;
  (*it)->setViewPtr(nullptr);
  recognizers_.erase(it);
}

// ---------------------------------------------------------------- animations

namespace {
void runAnimation(double duration, double delay, const std::function<void()>& animations,
                  std::function<void(bool)> completion) {
  // The animation block runs at once, so values jump to their final state and only the completion
  // waits. It waits for duration plus delay (negatives count as 0), or only until a later run-loop
  // turn when the total is 0 or animations are disabled; it always receives true.
  if (animations) animations();
  auto& state = animationState();
  ++state.pending;
  const double total = state.enabled ? std::max(0.0, duration) + std::max(0.0, delay) : 0.0;
  // The completion captures the current generation. After a reset it no longer decrements pending,
  // which the reset already set to zero, but it still runs.
  auto done = [completion = std::move(completion), generation = state.generation] {
    auto& s = animationState();
    if (s.generation == generation && s.pending > 0) --s.pending;
    if (completion) completion(true);
  };
  if (total <= 0) {
    RunLoop::main().post(std::move(done));
  } else {
    RunLoop::main().dispatchAfter(total, std::move(done));
  }
}
}  // namespace

void UIView::animateWithDuration_animations(double duration, const std::function<void()>& animations) {
  runAnimation(duration, 0, animations, nullptr);
}

void UIView::animateWithDuration_animations_completion(double duration, const std::function<void()>& animations,
                                                       std::function<void(bool)> completion) {
  runAnimation(duration, 0, animations, std::move(completion));
}

void UIView::animateWithDuration_delay_options_animations_completion(double duration, double delay, unsigned,
                                                                     const std::function<void()>& animations,
                                                                     std::function<void(bool)> completion) {
  runAnimation(duration, delay, animations, std::move(completion));
}

bool UIView::areAnimationsEnabled() { return animationState().enabled; }

int UIView::pendingAnimationCount() { return animationState().pending; }

// Re-enables animations, zeroes the pending count, advances the generation so earlier completions
// leave the count alone, and empties the layout queue.
void uikit_internal::resetViewStateForTesting() {
  auto& state = animationState();
  state.enabled = true;
  state.pending = 0;
  ++state.generation;
  layoutQueue().pending.clear();
}

// ---------------------------------------------------------------- responder

UIResponder* UIView::nextResponder() const {
  // A view's controller comes before its superview in the responder chain.
  if (controller_) return controller_;
  return superview_;
}

std::string UIView::description() const {
  const CGRect f = frame();
  char address[32];
  // The object's address tells apart descriptions of otherwise equal views, which read like
  // "<TypeName: address; frame = (0 0; 100 50)>".
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return "<" + TypeName::ofObject(*this) + ": " + address + "; frame = (" + NumberText::general(f.origin.x) +
         " " + NumberText::general(f.origin.y) + "; " + NumberText::general(f.size.width) + " " +
         NumberText::general(f.size.height) + ")>";
}
