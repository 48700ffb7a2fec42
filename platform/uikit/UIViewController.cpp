/*
 * Gives each screen controller a view made on first use, a four-state appearance cycle, a
 * parent/children tree, and modal presentation built on top of that tree. Appearance calls come in
 * pairs: beginAppearanceTransition_animated moves the controller to Appearing or Disappearing, and
 * endAppearanceTransition completes the move to Appeared or Disappeared. Each step is forwarded to
 * the children whose views sit inside this controller's view. Presentation state is read and
 * written on the root of the parent chain (presentationContext): its presented_ holds the shown
 * controller strongly, and the shown controller holds its presenter weakly. Animated presentations
 * and dismissals finish after UIModalTransitionDuration on the main run loop; unanimated ones
 * finish at once.
 */
#include "uikit/UIViewController.h"

#include <algorithm>

#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "foundation/TypeName.h"
#include "uikit/UIApplication.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

using uikit_internal::sharedOrAlias;

UIViewController::UIViewController() = default;

// Clears back-pointers into this controller that the view and the children still hold. It clears
// only pointers still aimed here, since another controller may have adopted the view or child.
UIViewController::~UIViewController() {
  if (view_ && view_->viewControllerPtr() == this) view_->setViewControllerPtr(nullptr);
  for (auto& child : children_) {
    if (child->parent_ == this) child->parent_ = nullptr;
  }
}

// ---------------------------------------------------------------- view

std::shared_ptr<UIView> UIViewController::view() {
  // loadingView_ blocks re-entry: a loadView that calls view() gets the current, possibly null,
  // view_ instead of recursing. keep holds the controller alive while overridable code runs; it is
  // null when no shared_ptr owns the controller.
  if (!view_ && !loadingView_) {
    auto keep = weak_from_this().lock();
    loadingView_ = true;
    loadView();
    // The qualified call skips virtual dispatch, so an override that leaves view_ null still ends
    // with the base's screen-sized view before viewDidLoad runs.
    if (!view_) UIViewController::loadView();
    loadingView_ = false;
    viewDidLoad();
  }
  return view_;
}

// Setting the same pointer returns early, so the view's controller pointer is not cleared and set
// again. The old view loses its pointer only if it still points here.
void UIViewController::setView(std::shared_ptr<UIView> view) {
  if (view_ == view) return;
  if (view_ && view_->viewControllerPtr() == this) view_->setViewControllerPtr(nullptr);
  view_ = std::move(view);
  if (view_) view_->setViewControllerPtr(this);
}

// A plain view of the screen's size that follows its container's size (as a
// page inside a paging container that is laid out smaller later).
void UIViewController::loadView() {
  auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
  view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  setView(std::move(view));
}

// ---------------------------------------------------------------- appearance

void UIViewController::beginAppearanceTransition_animated(bool isAppearing, bool animated) {
  auto keep = weak_from_this().lock();
  if (isAppearing) {
    // A begin toward the state already entered or reached is ignored, with no will-call and no
    // forwarding. For example, Appeared plus begin(true) does nothing. A fresh controller starts
    // Disappeared, so begin(false) on it does nothing.
    if (appearState_ == UIAppearState::Appearing || appearState_ == UIAppearState::Appeared) return;
    // Loads the view before viewWillAppear so overrides can use it, and so
    // childrenForAppearanceForwarding has a view_ to test children against.
    view();
    appearState_ = UIAppearState::Appearing;
    // Remembered so endAppearanceTransition can pass the same flag to the did-method.
    appearanceAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearState_ == UIAppearState::Disappearing || appearState_ == UIAppearState::Disappeared) return;
    appearState_ = UIAppearState::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // Children get their begin after this controller's own will-call, so a parent's will always
  // precedes its children's.
  if (shouldAutomaticallyForwardAppearanceMethods()) {
    for (auto& child : childrenForAppearanceForwarding())
      child->beginAppearanceTransition_animated(isAppearing, animated);
  }
}

void UIViewController::endAppearanceTransition() {
  auto keep = weak_from_this().lock();
  // Only a transition in progress completes. An end in a settled state returns before forwarding,
  // so an unpaired end does nothing.
  if (appearState_ == UIAppearState::Appearing) {
    appearState_ = UIAppearState::Appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearState_ == UIAppearState::Disappearing) {
    appearState_ = UIAppearState::Disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  if (shouldAutomaticallyForwardAppearanceMethods()) {
    for (auto& child : childrenForAppearanceForwarding()) child->endAppearanceTransition();
  }
}

// A child counts only when its view is loaded and lies inside this view. A child whose view is not
// placed yet gets nothing here; viewDidMoveWindow can catch it up later.
std::vector<std::shared_ptr<UIViewController>> UIViewController::childrenForAppearanceForwarding() const {
  std::vector<std::shared_ptr<UIViewController>> list;
  if (!view_) return list;
  for (const auto& child : children_) {
    if (auto v = child->viewIfLoaded(); v && v->isDescendantOfViewPtr(view_.get())) list.push_back(child);
  }
  return list;
}

// ---------------------------------------------------------------- title and items

void UIViewController::setTitle(std::optional<std::string> title) {
  // Stored first so that, if navigationItem() creates the item here, it already starts with the
  // new title.
  title_ = title;
  navigationItem()->setTitle(std::move(title));
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
  if (!navigationItem_) {
    navigationItem_ = std::make_shared<UINavigationItem>();
    navigationItem_->setTitle(title_);
  }
  return navigationItem_;
}

// ---------------------------------------------------------------- containment

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
  // Refuses null, this controller itself, and a controller that is already a child here.
  if (!child || child.get() == this || child->parent_ == this) return;
  // Walks this controller's ancestors. For example, if A is B's parent, B.addChild(A) finds A on
  // the walk and returns.
  for (UIViewController* p = parent_; p; p = p->parent_) {
    if (p == child.get()) return;  // would make a cycle
  }
  // Leaving the old parent first means the child hears didMoveToParentViewController(nullptr) from
  // that removal before it hears willMoveToParentViewController for this parent.
  if (child->parent_) child->removeFromParentViewController();
  child->willMoveToParentViewController(sharedOrAlias(this));
  children_.push_back(child);
  child->parent_ = this;
}

void UIViewController::removeFromParentViewController() {
  // Copied first because parent_ is cleared below while the parent's list is still being edited.
  UIViewController* parent = parent_;
  if (!parent) return;
  auto keep = weak_from_this().lock();
  auto& list = parent->children_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
  // holder carries the list's reference to the end of the function, so the erase cannot destroy
  // this controller before didMoveToParentViewController runs.
  std::shared_ptr<UIViewController> holder;
  if (it != list.end()) {
    holder = *it;
    list.erase(it);
  }
  // Cleared even when the parent's list no longer held this controller.
  parent_ = nullptr;
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<UIViewController> UIViewController::parentViewController() const { return sharedOrAlias(parent_); }

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
  // Starts at the parent, not at this controller, and returns the nearest match.
  for (UIViewController* p = parent_; p; p = p->parent_) {
    if (auto* nav = dynamic_cast<UINavigationController*>(p)) return sharedOrAlias(nav);
  }
  return nullptr;
}

// ---------------------------------------------------------------- presentation

UIViewController* UIViewController::presentationContext() {
  // Walks to the root of the parent chain, so a child and its ancestors all share one presented_
  // and one presenting_.
  UIViewController* c = this;
  while (c->parent_) c = c->parent_;
  return c;
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
  // const_cast is needed only because presentationContext is not const; the state is only read
  // here.
  return const_cast<UIViewController*>(this)->presentationContext()->presented_;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
  return const_cast<UIViewController*>(this)->presentationContext()->presenting_.lock();
}

void UIViewController::presentViewController_animated_completion(const std::shared_ptr<UIViewController>& controller,
                                                                 bool animated, std::function<void()> completion) {
  if (!controller) return;
  UIViewController* ctx = presentationContext();
  // Only one presentation per context is allowed. A second one is logged and refused, and its
  // completion never runs.
  if (ctx->presented_) {
    NSLog("Warning: a presentation is already shown; " + TypeName::ofObject(*controller) + " is not presented");
    return;
  }
  // Refuses a controller that is a child, that is already presented, or that is the context
  // itself.
  if (controller->parent_ || controller->presenting_.lock() || controller.get() == ctx) {
    NSLog("Warning: " + TypeName::ofObject(*controller) + " is already on screen; it is not presented");
    return;
  }
  // The presenting_ link needs a shared owner of the context. Without one, nothing is presented
  // and the completion does not run.
  auto ctxShared = std::dynamic_pointer_cast<UIViewController>(ctx->weak_from_this().lock());
  if (!ctxShared) return;
  ctx->presented_ = controller;
  controller->presenting_ = ctxShared;

  std::shared_ptr<UIWindow> window;
  // The window comes from the context's view, or else from the key window. With neither, the
  // presented view is loaded but added nowhere.
  if (auto v = ctx->viewIfLoaded()) window = v->window();
  if (!window) window = UIApplication::sharedApplication()->keyWindow();
  // The screen presented covers the field being edited there: it gives up the keyboard.
  if (auto editing = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
      editing && window && editing->window() == window) {
    editing->resignFirstResponder();
  }
  auto view = controller->view();
  if (window) {
    view->setFrame(window->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->addSubview(view);
  }
  // The presenter disappears only if it was appearing or appeared. The flag tells dismissal
  // whether to make it appear again.
  const bool covering = ctx->appearState_ == UIAppearState::Appeared || ctx->appearState_ == UIAppearState::Appearing;
  ctx->disappearedForPresentation_ = covering;
  if (covering) ctx->beginAppearanceTransition_animated(false, animated);
  controller->beginAppearanceTransition_animated(true, animated);

  // The presenter is held weakly so a pending animated finish does not keep it alive. The
  // presented controller is held strongly until finish runs.
  std::weak_ptr<UIViewController> weakCtx = ctxShared;
  std::weak_ptr<UIWindow> weakWindow = window;
  // Touches wait while the screen comes in (also ended when the completion is dropped unrun).
  auto pause = animated ? std::make_shared<uikit_internal::InteractionPause>() : nullptr;
  // Order: touches resume, the presenter gets its did-disappear and its view is hidden, then the
  // presented controller gets its did-appear, and last the completion runs.
  auto finish = [weakCtx, controller, covering, weakWindow, pause, completion = std::move(completion)] {
    if (pause) pause->end();
    auto ctx = weakCtx.lock();
    if (ctx && covering) {
      ctx->endAppearanceTransition();
      // The covered screen stays in the tree but is hidden under the presentation.
      auto window = weakWindow.lock();
      // The presenter's view is hidden only if it lies in the same window. Its earlier hidden flag
      // is saved so dismissal can restore it.
      if (auto cv = ctx->viewIfLoaded(); cv && window && cv->isDescendantOfView(window)) {
        ctx->coveredView_ = cv;
        ctx->coveredViewWasHidden_ = cv->isHidden();
        cv->setHidden(true);
      }
    }
    controller->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated) {
    RunLoop::main().dispatchAfter(UIModalTransitionDuration, std::move(finish));
  } else {
    finish();
  }
}

void UIViewController::dismissViewControllerAnimated_completion(bool animated, std::function<void()> completion) {
  // Works from either side. Say A presents B. For A.dismiss, A's presented_ is B. For B.dismiss,
  // B's presented_ is null, so presenting_ leads to A, and A's presented_ is B.
  UIViewController* presenter = presentationContext();
  std::shared_ptr<UIViewController> presented = presenter->presented_;
  if (!presented) {
    auto presenting = presenter->presenting_.lock();
    if (!presenting) return;
    presenter = presenting->presentationContext();
    presented = presenter->presented_;
    if (!presented) return;
  }
  // A second dismissal while one is pending is ignored, and its completion is dropped.
  if (presented->beingDismissed_) return;
  auto presenterShared = std::dynamic_pointer_cast<UIViewController>(presenter->weak_from_this().lock());
  if (!presenterShared) return;
  // What the presented screen itself presents goes first, at once.
  if (presented->presented_) presented->dismissViewControllerAnimated_completion(false, nullptr);
  presented->beingDismissed_ = true;
  // Unhidden before the appearance calls begin, so the presenter's view is visible during the
  // transition.
  if (auto cv = presenter->coveredView_.lock()) {
    cv->setHidden(presenter->coveredViewWasHidden_);
    presenter->coveredView_.reset();
  }
  // The flag is cleared at once. The presenter appears again only if it disappeared for this
  // presentation.
  const bool uncover = presenter->disappearedForPresentation_;
  presenter->disappearedForPresentation_ = false;
  presented->beginAppearanceTransition_animated(false, animated);
  if (uncover) presenterShared->beginAppearanceTransition_animated(true, animated);
  // Touches wait while the screen goes (also ended when the completion is dropped unrun).
  auto pause = animated ? std::make_shared<uikit_internal::InteractionPause>() : nullptr;
  // The presenter is captured strongly here, so it lives until the presented controller is taken
  // down.
  auto finish = [presenterShared, presented, uncover, pause, completion = std::move(completion)] {
    if (pause) pause->end();
    if (auto v = presented->viewIfLoaded()) v->removeFromSuperview();
    presented->endAppearanceTransition();
    if (uncover) presenterShared->endAppearanceTransition();
    // presented_ is cleared only if it still points at the controller being dismissed.
    if (presenterShared->presented_ == presented) presenterShared->presented_ = nullptr;
    presented->presenting_.reset();
    presented->beingDismissed_ = false;
    if (completion) completion();
  };
  if (animated) {
    RunLoop::main().dispatchAfter(UIModalTransitionDuration, std::move(finish));
  } else {
    finish();
  }
}

// Mirrors the parent's state when this view joins or leaves a window. If the parent is Appeared,
// the full begin and end run at once, unanimated. If it is Appearing or Disappearing, only the
// begin runs, with the parent's animated flag, and the parent's forwarded endAppearanceTransition
// finishes it.
void UIViewController::viewDidMoveWindow(bool inWindow) {
  UIViewController* parent = parent_;
  // A parent can opt out through appearsChildrenWhenViewsMove, as navigation controllers do.
  if (!parent || !parent->appearsChildrenWhenViewsMove()) return;
  auto keep = weak_from_this().lock();
  const UIAppearState state = parent->appearState_;
  if (inWindow) {
    if (state == UIAppearState::Appeared) {
      beginAppearanceTransition_animated(true, false);
      endAppearanceTransition();
    } else if (state == UIAppearState::Appearing) {
      beginAppearanceTransition_animated(true, parent->appearanceAnimated_);
    }
  } else {
    if (state == UIAppearState::Appeared) {
      beginAppearanceTransition_animated(false, false);
      endAppearanceTransition();
    } else if (state == UIAppearState::Disappearing) {
      beginAppearanceTransition_animated(false, parent->appearanceAnimated_);
    }
  }
}

// ---------------------------------------------------------------- responder

UIResponder* UIViewController::nextResponder() const {
  // The view's superview comes first; a view with no superview, or no view at all, passes to the
  // parent controller.
  if (view_ && view_->superviewPtr()) return view_->superviewPtr();
  return parent_;
}
