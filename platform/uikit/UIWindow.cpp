#include "uikit/UIWindow.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "uikit/UIApplication.h"
#include "uikit/UIControl.h"
#include "uikit/UIEvent.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UITouch.h"
#include "uikit/UIViewController.h"

struct UIWindow::TouchState {
  std::shared_ptr<UITouch> touch;
  std::shared_ptr<UIEvent> event;
  std::shared_ptr<UIView> view;
  std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
  bool viewCancelled = false;
  CGPoint start{};
  // The scroll views the touch is in, innermost first, each with the number
  // of recognizers (from the hit view up to and including its own) that see
  // a move before it may take the touch over as a drag.
  struct Scroller {
    std::weak_ptr<UIScrollView> view;
    std::size_t after = 0;
    bool sideways = true;  // a sideways move may be its (no row inside takes swipes)
    bool upright = true;   // likewise for an up or down move
  };
  std::vector<Scroller> scrollers;
  std::shared_ptr<UIScrollView> scrolling;  // the scroll view the touch drags
  CGPoint lastScrollPoint{};
};

namespace {
// Taps in a row: each within this many seconds of the last and points of it.
constexpr double kWindowMultiTapInterval = 0.35;
constexpr double kWindowMultiTapDistance = 20;
// A finger moves this far before a scroll view takes its touch as a drag.
constexpr double kWindowScrollSlop = 10;

bool windowRecognizerClaimedTouch(const UIGestureRecognizer& r) {
  const auto s = r.state();
  return s == UIGestureRecognizerStateBegan || s == UIGestureRecognizerStateChanged ||
         s == UIGestureRecognizerStateEnded;
}

// Whether the scroll view can move along the axis under a finger.
bool windowScrollsAlong(const UIScrollView& view, bool sideways) {
  if (!view.isScrollEnabled()) return false;
  const CGPoint min = view.minimumContentOffset(), max = view.maximumContentOffset();
  if (sideways) return max.x - min.x > 0.5 || view.alwaysBounceHorizontal();
  return max.y - min.y > 0.5 || view.alwaysBounceVertical();
}

// Whether the scroll view takes the touch over as a drag on this move; it
// then begins dragging and the touch's other receivers are told.
template <class State>
bool windowScrollTakesTouch(State& state, std::size_t index, const CGPoint& point) {
  const auto& scroller = state.scrollers[index];
  auto view = scroller.view.lock();
  if (!view || view->isDragging()) return false;
  const double dx = point.x - state.start.x, dy = point.y - state.start.y;
  if (std::hypot(dx, dy) < kWindowScrollSlop) return false;
  const bool sideways = std::abs(dx) > std::abs(dy);
  if (!(sideways ? scroller.sideways : scroller.upright) || !windowScrollsAlong(*view, sideways)) return false;
  for (const auto& r : state.recognizers) {
    if (windowRecognizerClaimedTouch(*r)) return false;
  }
  if (!view->beginDragging()) return false;
  // The drag owns the touch from now on: the recognizers fail, the view's touch is cancelled.
  state.scrolling = view;
  state.lastScrollPoint = point;
  for (auto& r : state.recognizers) {
    if (r->state() == UIGestureRecognizerStatePossible) r->fail();
  }
  if (!state.viewCancelled) {
    state.viewCancelled = true;
    state.view->touchesCancelled_withEvent({state.touch}, state.event);
  }
  view->dragBy({dx, dy});
  return true;
}

// Whether a sideways swipe on the cell shows or hides its delete button: a
// row that can be deleted, in editing or with a data source that commits.
bool windowRowTakesSwipes(UITableViewCell& cell) {
  auto* table = cell.tableViewPtr();
  if (!table) return false;
  auto self = std::static_pointer_cast<UITableView>(table->shared_from_this());
  auto ip = table->indexPathForCell(std::static_pointer_cast<UITableViewCell>(cell.shared_from_this()));
  auto ds = table->dataSource();
  if (!ip || !ds || !ds->tableView_canEditRowAtIndexPath(self, *ip)) return false;
  auto d = table->delegate();
  const auto style = d ? d->tableView_editingStyleForRowAtIndexPath(self, *ip) : UITableViewCellEditingStyleDelete;
  return style == UITableViewCellEditingStyleDelete && (table->isEditing() || ds->implementsCommitEditingStyle());
}

}  // namespace

UIWindow::UIWindow() { UIView::setHidden(true); }

UIWindow::UIWindow(const CGRect& frame) : UIView(frame) { UIView::setHidden(true); }

UIWindow::~UIWindow() = default;

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
  if (controller == root_) return;
  auto keepSelf = weak_from_this().lock();
  const bool visible = !isHidden();
  auto old = root_;
  if (old) {
    if (visible) old->beginAppearanceTransition_animated(false, false);
    if (auto view = old->viewIfLoaded(); view && view->superviewPtr() == this) view->removeFromSuperview();
    if (visible) old->endAppearanceTransition();
  }
  root_ = std::move(controller);
  if (root_) {
    auto view = root_->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    insertSubview_atIndex(view, 0);
    if (visible) {
      root_->beginAppearanceTransition_animated(true, false);
      root_->endAppearanceTransition();
    }
  }
}

void UIWindow::makeKeyAndVisible() {
  makeKeyWindow();
  setHidden(false);
}

void UIWindow::makeKeyWindow() {
  auto self = std::dynamic_pointer_cast<UIWindow>(weak_from_this().lock());
  if (!self) return;
  UIApplication::sharedApplication()->windowBecameKey(self);
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow().get() == this; }

void UIWindow::setHidden(bool hidden) {
  if (hidden == isHidden()) return;
  auto keepSelf = weak_from_this().lock();
  if (!hidden) {
    if (auto self = std::dynamic_pointer_cast<UIWindow>(keepSelf)) {
      UIApplication::sharedApplication()->registerWindow(self);
    }
  }
  auto root = root_;
  if (root) root->beginAppearanceTransition_animated(!hidden, false);
  UIView::setHidden(hidden);
  if (root) root->endAppearanceTransition();
}

UIResponder* UIWindow::nextResponder() const { return UIApplication::sharedApplication().get(); }

// ---------------------------------------------------------------- touches

std::shared_ptr<UITouch> UIWindow::beginTouchAtPoint(const CGPoint& point) {
  auto self = std::dynamic_pointer_cast<UIWindow>(weak_from_this().lock());
  if (!self) return nullptr;
  // A touch while a screen moves in or out is dropped; one under way goes on.
  if (UIApplication::sharedApplication()->isIgnoringInteractionEvents()) return nullptr;
  if (active_) cancelTouch(active_->touch);
  layoutIfNeeded();
  auto hit = hitTest_withEvent(point, nullptr);
  if (!hit) return nullptr;
  const double now = RunLoop::main().now();
  auto state = std::make_shared<TouchState>();
  state->touch = std::make_shared<UITouch>(self, hit, point);
  // A tap soon after another near it continues the row (a double tap).
  if (lastTapTime_ >= 0 && now - lastTapTime_ <= kWindowMultiTapInterval &&
      std::hypot(point.x - lastTapPoint_.x, point.y - lastTapPoint_.y) <= kWindowMultiTapDistance) {
    state->touch->setTapCount(lastTapCount_ + 1);
  }
  state->event = std::make_shared<UIEvent>(UIEventTypeTouches, UIEventSubtypeNone);
  state->view = hit;
  state->start = point;

  // Recognizers from the hit view up; a tap recognizer above a control does
  // not take the control's touch. Every scroll view on the way may drag
  // with the touch, except where a slider follows the finger or (sideways)
  // a table row takes swipes.
  bool controlBelow = false;
  bool inSlider = false;
  bool inSwipingRow = false;
  for (UIView* v = hit.get(); v; v = v->superviewPtr()) {
    for (const auto& r : v->gestureRecognizers()) {
      if (!r->isEnabled()) continue;
      if (controlBelow && dynamic_cast<UITapGestureRecognizer*>(r.get())) continue;
      if (auto d = r->delegate(); d && !d->gestureRecognizer_shouldReceiveTouch(r, state->touch)) continue;
      state->recognizers.push_back(r);
    }
    if (auto* control = dynamic_cast<UIControl*>(v); control && control->isEnabled()) controlBelow = true;
    if (dynamic_cast<UISlider*>(v)) inSlider = true;
    if (auto* cell = dynamic_cast<UITableViewCell*>(v)) {
      if (windowRowTakesSwipes(*cell)) inSwipingRow = true;
    }
    if (auto* scroll = dynamic_cast<UIScrollView*>(v); scroll && !inSlider) {
      TouchState::Scroller scroller;
      scroller.view = std::static_pointer_cast<UIScrollView>(scroll->shared_from_this());
      scroller.after = state->recognizers.size();
      scroller.sideways = !inSwipingRow;
      state->scrollers.push_back(std::move(scroller));
    }
  }
  active_ = state;
  std::weak_ptr<UIWindow> weakSelf = self;
  for (auto& r : state->recognizers) {
    r->reset();
    r->setRecognizeHook([weakSelf](UIGestureRecognizer& recognizer) {
      if (auto window = weakSelf.lock()) window->recognizerDidRecognize(recognizer);
    });
  }
  const UITouchSet touches{state->touch};
  for (auto& r : state->recognizers) {
    if (r->state() == UIGestureRecognizerStatePossible) r->touchesBegan_withEvent(touches, state->event);
  }
  if (!state->viewCancelled) hit->touchesBegan_withEvent(touches, state->event);
  return state->touch;
}

void UIWindow::recognizerDidRecognize(UIGestureRecognizer& recognizer) {
  auto state = active_;
  if (!state) return;
  auto self = std::static_pointer_cast<UIGestureRecognizer>(recognizer.shared_from_this());
  for (auto& other : state->recognizers) {
    if (other.get() == &recognizer) continue;
    auto d = recognizer.delegate();
    const bool together = d && d->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(self, other);
    if (!together) other->fail();
  }
  if (recognizer.cancelsTouchesInView() && !state->viewCancelled) {
    state->viewCancelled = true;
    state->view->touchesCancelled_withEvent({state->touch}, state->event);
  }
}

void UIWindow::moveTouch(const std::shared_ptr<UITouch>& touch, const CGPoint& point) {
  auto state = active_;
  if (!state || state->touch != touch) return;
  auto keepSelf = weak_from_this().lock();
  touch->update(point);
  if (auto scrolling = state->scrolling) {
    scrolling->dragBy({point.x - state->lastScrollPoint.x, point.y - state->lastScrollPoint.y});
    state->lastScrollPoint = point;
    return;
  }
  const UITouchSet touches{touch};
  // Each scroll view sees the move after the recognizers below it and its own.
  std::size_t nextScroller = 0;
  auto scrollersUpTo = [&](std::size_t delivered) {
    for (; nextScroller < state->scrollers.size() && state->scrollers[nextScroller].after <= delivered;
         ++nextScroller) {
      if (windowScrollTakesTouch(*state, nextScroller, point)) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < state->recognizers.size(); ++i) {
    if (scrollersUpTo(i)) return;
    auto& r = state->recognizers[i];
    const auto s = r->state();
    if (s == UIGestureRecognizerStatePossible || s == UIGestureRecognizerStateBegan ||
        s == UIGestureRecognizerStateChanged) {
      r->touchesMoved_withEvent(touches, state->event);
    }
  }
  if (scrollersUpTo(state->recognizers.size())) return;
  if (!state->viewCancelled) {
    state->view->touchesMoved_withEvent(touches, state->event);
  }
}

void UIWindow::endTouch(const std::shared_ptr<UITouch>& touch) {
  auto state = active_;
  if (!state || state->touch != touch) return;
  auto keepSelf = weak_from_this().lock();
  if (auto scrolling = state->scrolling) {
    touch->lift();
    lastTapTime_ = -1;
    finishTouch();
    scrolling->endDragging();
    return;
  }
  const CGPoint begin = state->start;
  touch->lift();
  const CGPoint end = touch->locationInView(nullptr);
  if (std::hypot(end.x - begin.x, end.y - begin.y) <= kWindowMultiTapDistance) {
    lastTapPoint_ = end;
    lastTapTime_ = RunLoop::main().now();
    lastTapCount_ = touch->tapCount();
  } else {
    lastTapTime_ = -1;
  }
  const UITouchSet touches{touch};
  for (auto& r : state->recognizers) {
    const auto s = r->state();
    if (s == UIGestureRecognizerStatePossible || s == UIGestureRecognizerStateBegan ||
        s == UIGestureRecognizerStateChanged) {
      r->touchesEnded_withEvent(touches, state->event);
    }
  }
  if (!state->viewCancelled) {
    state->view->touchesEnded_withEvent(touches, state->event);
  }
  finishTouch();
}

void UIWindow::cancelTouch(const std::shared_ptr<UITouch>& touch) {
  auto state = active_;
  if (!state || state->touch != touch) return;
  auto keepSelf = weak_from_this().lock();
  if (auto scrolling = state->scrolling) {
    finishTouch();
    scrolling->endDragging();
    return;
  }
  const UITouchSet touches{touch};
  for (auto& r : state->recognizers) r->touchesCancelled_withEvent(touches, state->event);
  if (!state->viewCancelled) {
    state->viewCancelled = true;
    state->view->touchesCancelled_withEvent(touches, state->event);
  }
  finishTouch();
}

void UIWindow::finishTouch() {
  auto state = active_;
  active_ = nullptr;
  if (!state) return;
  for (auto& r : state->recognizers) r->reset();
}

std::shared_ptr<UIView> UIWindow::tapAtPoint(const CGPoint& point) {
  auto touch = beginTouchAtPoint(point);
  if (!touch) return nullptr;
  auto view = touch->view();
  endTouch(touch);
  return view;
}
