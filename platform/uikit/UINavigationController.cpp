/*
 * Keeps a stack of child screens under a navigation bar that is created on first use, and moves
 * between them with push, pop, pop-to and wholesale replacement. Before changing the stack, each
 * of these finishes any transition in flight, then updates stack_ and the bar's items. It then
 * hands the leaving screen, the coming screen and any removed screens to runTransition.
 * runTransition installs the coming view and starts appearance calls while on screen, then runs
 * the finishing closure at once or parks it in pending_ behind a run-loop timer. contentFrame
 * derives the area every installed screen fills from the bar, status-bar and toolbar flags.
 */
#include "uikit/UINavigationController.h"

#include <algorithm>

#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "uikit/UIApplication.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

using uikit_internal::sharedOrAlias;

// An animated transition's deferred work: the finishing closure, and the timer that runs it unless
// finishPendingTransition gets there first.
struct UINavigationController::Pending {
  std::shared_ptr<NSTimer> timer;
  std::function<void()> finish;
  // Touches wait while the screens move (also ended when this goes unfinished).
  uikit_internal::InteractionPause pause;
};

UINavigationController::UINavigationController() = default;

// A null root leaves the stack empty; otherwise the root becomes a child, its item goes on the bar
// without animation, and it gets didMove.
UINavigationController::UINavigationController(std::shared_ptr<UIViewController> rootViewController) {
  if (!rootViewController) return;
  addChildViewController(rootViewController);
  stack_.push_back(rootViewController);
  navigationBar()->pushNavigationItem_animated(rootViewController->navigationItem(), false);
  rootViewController->didMoveToParentViewController(sharedOrAlias<UIViewController>(this));
}

// The back action and the timer callback both hold a raw this, so the timer is invalidated and the
// action dropped before the object goes.
UINavigationController::~UINavigationController() {
  if (pending_ && pending_->timer) pending_->timer->invalidate();
  if (bar_) bar_->setBackAction(nullptr);
}

std::shared_ptr<UINavigationController> UINavigationController::selfPtr() { return sharedOrAlias(this); }

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
  if (!bar_) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // Placed 20 points down for the status bar; loadView moves it to 0 when the status bar is
    // hidden.
    bar_ = std::make_shared<UINavigationBar>(CGRectMake(0, 20, screen.size.width, 44));
    bar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // The bar forgets this action when this controller goes (see the destructor).
    UINavigationController* raw = this;
    bar_->setBackAction([raw] {
      // Holds the controller for the length of the pop when it is owned by a shared_ptr.
      auto keep = raw->weak_from_this().lock();
      raw->popViewControllerAnimated(true);
    });
  }
  return bar_;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
  if (auto presented = presentedViewController()) return presented;
  return topViewController();
}

bool UINavigationController::isOnScreen() const {
  // runTransition sends appearance calls only when this is true.
  return appearState() == UIAppearState::Appeared || appearState() == UIAppearState::Appearing;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::childrenForAppearanceForwarding() const {
  // Only the top screen receives forwarded appearance events; an empty stack forwards to none.
  if (auto top = topViewController()) return {top};
  return {};
}

// Example: bounds 320×480, bar shown, status bar visible, toolbar hidden gives top 64, bottom 0,
// so (0, 64, 320, 416); a hidden status bar makes top 44. The height never goes below 0.
CGRect UINavigationController::contentFrame() {
  auto v = viewIfLoaded();
  const CGRect b = v ? v->bounds() : UIScreen::mainScreen()->bounds();
  const bool statusBarHidden = UIApplication::sharedApplication()->isStatusBarHidden();
  double top = 0;
  if (!barHidden_) top = statusBarHidden ? 44 : 64;
  double bottom = toolbarHidden_ ? 0 : 44;
  return CGRectMake(0, top, b.size.width, std::max(0.0, b.size.height - top - bottom));
}

void UINavigationController::loadView() {
  auto v = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
  setView(v);
  auto bar = navigationBar();
  const bool statusBarHidden = UIApplication::sharedApplication()->isStatusBarHidden();
  bar->setFrame(CGRectMake(0, statusBarHidden ? 0 : 20, v->bounds().size.width, 44));
  bar->setHidden(barHidden_);
  v->addSubview(bar);
  // Installed after the bar is added, so install places the screen below the bar.
  if (auto top = topViewController()) install(top, false);
}

void UINavigationController::viewWillLayoutSubviews() {
  // Keep the bar on top of the screens, and only of them: a view added over
  // the whole navigation view (a popup's shade) stays in front of the bar.
  auto v = viewIfLoaded();
  if (!v || !bar_ || bar_->superviewPtr() != v.get()) return;
  const auto& subviews = v->subviews();
  std::shared_ptr<UIView> topScreen;
  // Picks the child screen view that sits highest among the direct subviews, comparing positions
  // found by std::find.
  for (const auto& child : childViewControllers()) {
    auto screen = child->viewIfLoaded();
    if (!screen || screen->superviewPtr() != v.get()) continue;
    if (!topScreen ||
        std::find(subviews.begin(), subviews.end(), screen) > std::find(subviews.begin(), subviews.end(), topScreen)) {
      topScreen = screen;
    }
  }
  // The bar is moved only when it sits below that screen, and then goes directly above it.
  if (topScreen &&
      std::find(subviews.begin(), subviews.end(), topScreen) > std::find(subviews.begin(), subviews.end(), bar_)) {
    v->insertSubview_aboveSubview(bar_, topScreen);
  }
}

// Sets the frame on every call, even for a view already present; below puts the view at index 0,
// behind the leaving screen, which pops use so the old screen covers the new one until it is
// removed.
void UINavigationController::install(const std::shared_ptr<UIViewController>& controller, bool below) {
  auto v = viewIfLoaded();
  if (!v || !controller) return;
  auto child = controller->view();
  child->setFrame(contentFrame());
  child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // Already a subview: only the frame and mask are refreshed.
  if (child->superviewPtr() == v.get()) return;
  if (below && !v->subviews().empty()) {
    v->insertSubview_atIndex(child, 0);
  } else if (bar_ && bar_->superviewPtr() == v.get()) {
    v->insertSubview_belowSubview(child, bar_);
  } else {
    v->addSubview(child);
  }
}

// Rebuilds all bar items from the stack without animation, for changes that touch several screens
// at once.
void UINavigationController::syncBarItems() {
  std::vector<std::shared_ptr<UINavigationItem>> items;
  for (auto& c : stack_) items.push_back(c->navigationItem());
  navigationBar()->setItems_animated(std::move(items), false);
}

void UINavigationController::finishPendingTransition() {
  // pending_ is cleared before finish runs, so a finish that reaches back into this controller
  // sees no transition in flight; invalidating the timer keeps finish from also running from the
  // timer.
  auto pending = pending_;
  if (!pending) return;
  pending_ = nullptr;
  if (pending->timer) pending->timer->invalidate();
  pending->pause.end();
  if (pending->finish) pending->finish();
}

void UINavigationController::runTransition(std::shared_ptr<UIViewController> from, std::shared_ptr<UIViewController> to,
                                           bool animated, std::vector<std::shared_ptr<UIViewController>> removed,
                                           bool pushing) {
  auto self = selfPtr();
  // Read once and captured, so each begin call made here is matched by an end call in finish.
  const bool onScreen = isOnScreen();
  if (auto d = delegate()) d->navigationController_willShowViewController_animated(self, to, animated);
  // Pushes go on top under the bar; pops and replacements go underneath.
  if (to) install(to, !pushing);
  if (onScreen) {
    // When from and to are the same screen (a replacement that keeps the top), no appearance calls
    // are made.
    if (from && from != to) from->beginAppearanceTransition_animated(false, animated);
    if (to && from != to) to->beginAppearanceTransition_animated(true, animated);
  }
  std::weak_ptr<NSObject> weakSelf = weak_from_this();
  UINavigationController* raw = this;
  auto finish = [weakSelf, raw, from, to, removed, animated, onScreen, pushing] {
    auto keep = weakSelf.lock();
    if (from && from != to) {
      if (auto fv = from->viewIfLoaded(); fv && fv->superviewPtr() == raw->viewIfLoaded().get()) {
        fv->removeFromSuperview();
      }
      if (onScreen) from->endAppearanceTransition();
    }
    if (to && from != to && onScreen) to->endAppearanceTransition();
    // Every removed screen leaves the parent; its view is detached here unless it is from, whose
    // view was handled above.
    for (auto& gone : removed) {
      if (gone != from) {
        if (auto gv = gone->viewIfLoaded(); gv && gv->superviewPtr() == raw->viewIfLoaded().get()) {
          gv->removeFromSuperview();
        }
      }
      gone->removeFromParentViewController();
    }
    // Only pushes send didMove here; setViewControllers sends it for added screens itself.
    if (pushing && to) to->didMoveToParentViewController(sharedOrAlias<UIViewController>(raw));
    if (auto d = raw->delegate()) d->navigationController_didShowViewController_animated(raw->selfPtr(), to, animated);
  };
  if (animated) {
    auto pending = std::make_shared<Pending>();
    pending->finish = finish;
    pending_ = pending;
    std::weak_ptr<Pending> weakPending = pending;
    pending->timer =
        RunLoop::main().dispatchAfter(UINavigationControllerTransitionDuration, [weakSelf, raw, weakPending] {
          auto keep = weakSelf.lock();
          auto p = weakPending.lock();
          // Skipped when the controller is gone or when this pending was already finished or
          // replaced (pending_ no longer equals p).
          if (!keep || !p || raw->pending_ != p) return;
          raw->pending_ = nullptr;
          p->pause.end();
          p->finish();
        });
  } else {
    finish();
  }
}

void UINavigationController::pushViewController_animated(const std::shared_ptr<UIViewController>& controller,
                                                         bool animated) {
  if (!controller) return;
  // Refuses a screen already in the stack and the controller itself.
  if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end() || controller.get() == this) {
    NSLog("Warning: pushing a screen that is already in the navigation stack is ignored");
    return;
  }
  auto keep = weak_from_this().lock();
  // Finished first so that from is the top of the settled stack.
  finishPendingTransition();
  auto from = topViewController();
  addChildViewController(controller);
  stack_.push_back(controller);
  navigationBar()->pushNavigationItem_animated(controller->navigationItem(), animated);
  runTransition(from, controller, animated, {}, true);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() < 2) return nullptr;
  auto keep = weak_from_this().lock();
  finishPendingTransition();
  // Checked again because the finished transition calls the delegate, which may have changed the
  // stack.
  if (stack_.size() < 2) return nullptr;
  auto from = stack_.back();
  // willMove comes now; removeFromParentViewController follows in finish through the removed list.
  from->willMoveToParentViewController(nullptr);
  stack_.pop_back();
  navigationBar()->popNavigationItemAnimated(animated);
  runTransition(from, stack_.back(), animated, {from}, false);
  return from;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController_animated(
    const std::shared_ptr<UIViewController>& controller, bool animated) {
  auto keep = weak_from_this().lock();
  finishPendingTransition();
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  // Empty result when controller is null, not in the stack, or already the top. Example: [A, B, C,
  // D] to B pops [C, D] with D leaving and stack [A, B].
  if (!controller || it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
  auto from = stack_.back();
  for (auto& c : popped) c->willMoveToParentViewController(nullptr);
  stack_.erase(it + 1, stack_.end());
  syncBarItems();
  runTransition(from, controller, animated, popped, false);
  return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  // With only the root on the stack, popToViewController_animated finds it on top and returns
  // nothing.
  return popToViewController_animated(stack_.front(), animated);
}

void UINavigationController::setViewControllers_animated(std::vector<std::shared_ptr<UIViewController>> controllers,
                                                         bool animated) {
  auto keep = weak_from_this().lock();
  finishPendingTransition();
  std::vector<std::shared_ptr<UIViewController>> list;
  for (auto& c : controllers) {
    // Drops nulls, this controller and repeats, keeping first occurrences: [A, null, B, A] becomes
    // [A, B].
    if (c && c.get() != this && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  }
  auto from = topViewController();
  std::vector<std::shared_ptr<UIViewController>> removed;
  for (auto& c : stack_) {
    if (std::find(list.begin(), list.end(), c) == list.end()) {
      c->willMoveToParentViewController(nullptr);
      removed.push_back(c);
    }
  }
  std::vector<std::shared_ptr<UIViewController>> added;
  for (auto& c : list) {
    if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) {
      addChildViewController(c);
      added.push_back(c);
    }
  }
  stack_ = list;
  syncBarItems();
  auto to = topViewController();
  // Animates only when the top changes; an empty list makes to null, so nothing is installed and
  // the old top is only removed.
  runTransition(from, to, animated && from != to, removed, false);
  // Sent right after runTransition starts, so with animation the added screens get didMove before
  // the transition finishes.
  for (auto& c : added) c->didMoveToParentViewController(sharedOrAlias<UIViewController>(this));
}

// The change is immediate; the animation flag is not read.
void UINavigationController::setNavigationBarHidden_animated(bool hidden, bool) {
  if (barHidden_ == hidden) return;
  barHidden_ = hidden;
  if (bar_) bar_->setHidden(hidden);
  relayoutTopView();
}

void UINavigationController::setToolbarHidden_animated(bool hidden, bool) {
  if (toolbarHidden_ == hidden) return;
  toolbarHidden_ = hidden;
  relayoutTopView();
}

void UINavigationController::relayoutTopView() {
  // Only a screen already shown in this controller's view is laid out again: a
  // screen whose view is still loading keeps the full screen until it is
  // installed (see install).
  auto v = viewIfLoaded();
  auto top = topViewController();
  if (!v || !top) return;
  // Frame comes from contentFrame, the same one install uses.
  if (auto tv = top->viewIfLoaded(); tv && tv->superviewPtr() == v.get()) tv->setFrame(contentFrame());
}
