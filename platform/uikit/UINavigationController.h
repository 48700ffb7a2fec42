#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "uikit/UIViewController.h"

class NSTimer;
class UINavigationBar;
class UINavigationController;

// Told when a navigation controller shows another screen.
class UINavigationControllerDelegate {
 public:
  virtual ~UINavigationControllerDelegate() = default;
  virtual void navigationController_willShowViewController_animated(
      const std::shared_ptr<UINavigationController>& navigationController,
      const std::shared_ptr<UIViewController>& viewController, bool animated) {}
  virtual void navigationController_didShowViewController_animated(
      const std::shared_ptr<UINavigationController>& navigationController,
      const std::shared_ptr<UIViewController>& viewController, bool animated) {}
};

// A stack of screens under a navigation bar. A screen's view loads with the
// full screen's bounds; once installed in the stack it fills the area under
// the bar (64 points from the top while the bar and the status bar show), and
// follows that area when the bar or the toolbar is shown or hidden. Push and pop move the appearance of the screens:
// the leaving one gets will/did disappear, the coming one will/did appear (only while the navigation controller itself
// is on screen); animated transitions finish after UINavigationControllerTransitionDuration on the run loop's clock,
// and a new transition first finishes the one in flight. Children are added and removed with the containment calls
// (will/did move).
class UINavigationController : public UIViewController {
 public:
  UINavigationController();
  explicit UINavigationController(std::shared_ptr<UIViewController> rootViewController);
  ~UINavigationController() override;

  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers) {
    setViewControllers_animated(std::move(controllers), false);
  }
  void setViewControllers_animated(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated);
  std::shared_ptr<UIViewController> topViewController() const;
  // The top screen, or what it presents.
  std::shared_ptr<UIViewController> visibleViewController() const;

  // Pushes a screen (one already in the stack, or nullptr, is ignored).
  void pushViewController_animated(const std::shared_ptr<UIViewController>& controller, bool animated);
  // Pops the top screen; nullptr (nothing happens) when only the root is left.
  std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
  // Pops down to a screen of the stack; the screens popped (none when it is
  // not in the stack or already on top).
  std::vector<std::shared_ptr<UIViewController>> popToViewController_animated(
      const std::shared_ptr<UIViewController>& controller, bool animated);
  std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);

  std::shared_ptr<UINavigationBar> navigationBar();
  void setNavigationBarHidden(bool hidden) { setNavigationBarHidden_animated(hidden, false); }
  void setNavigationBarHidden_animated(bool hidden, bool animated);
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden) { setToolbarHidden_animated(hidden, false); }
  void setToolbarHidden_animated(bool hidden, bool animated);

  std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UINavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // Whether a transition is in flight.
  bool isTransitioning() const { return pending_ != nullptr; }
  // The area of the view the top screen fills.
  CGRect contentFrame();

  void loadView() override;
  void viewWillLayoutSubviews() override;

 protected:
  std::vector<std::shared_ptr<UIViewController>> childrenForAppearanceForwarding() const override;
  bool appearsChildrenWhenViewsMove() const override { return false; }

 private:
  struct Pending;
  void finishPendingTransition();
  void runTransition(std::shared_ptr<UIViewController> from, std::shared_ptr<UIViewController> to, bool animated,
                     std::vector<std::shared_ptr<UIViewController>> removed, bool pushing);
  void install(const std::shared_ptr<UIViewController>& controller, bool below);
  void syncBarItems();
  void relayoutTopView();
  bool isOnScreen() const;
  std::shared_ptr<UINavigationController> selfPtr();

  std::vector<std::shared_ptr<UIViewController>> stack_;
  std::shared_ptr<UINavigationBar> bar_;
  bool barHidden_ = false;
  bool toolbarHidden_ = true;
  std::weak_ptr<UINavigationControllerDelegate> delegate_;
  std::shared_ptr<Pending> pending_;
};
