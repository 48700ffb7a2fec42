#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/UIInterfaceOrientation.h"
#include "uikit/UIResponder.h"

class UINavigationController;
class UINavigationItem;
class UIView;

enum UIInterfaceOrientationMask : unsigned {
  UIInterfaceOrientationMaskPortrait = 1 << UIInterfaceOrientationPortrait,
  UIInterfaceOrientationMaskLandscapeLeft = 1 << UIInterfaceOrientationLandscapeLeft,
  UIInterfaceOrientationMaskLandscapeRight = 1 << UIInterfaceOrientationLandscapeRight,
  UIInterfaceOrientationMaskPortraitUpsideDown = 1 << UIInterfaceOrientationPortraitUpsideDown,
  UIInterfaceOrientationMaskLandscape =
      UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight,
  UIInterfaceOrientationMaskAll = UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape |
                                  UIInterfaceOrientationMaskPortraitUpsideDown,
  UIInterfaceOrientationMaskAllButUpsideDown = UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape,
};

enum UIRectEdge : unsigned {
  UIRectEdgeNone = 0,
  UIRectEdgeTop = 1 << 0,
  UIRectEdgeLeft = 1 << 1,
  UIRectEdgeBottom = 1 << 2,
  UIRectEdgeRight = 1 << 3,
  UIRectEdgeAll = 15,
};

// Where a controller is in its appearance cycle.
enum class UIAppearState { Disappeared, Appearing, Appeared, Disappearing };

// Seconds the animated transitions take on the run loop's clock.
inline constexpr double UINavigationControllerTransitionDuration = 0.35;
inline constexpr double UIModalTransitionDuration = 0.4;

// A screen: its view (made on first use by loadView, then viewDidLoad), its
// appearance calls, its children, its navigation item, and modal
// presentation.
//
// Appearance: beginAppearanceTransition/endAppearanceTransition move the
// controller through will- and did-appear or disappear (a repeated call for
// the state it is already going to is ignored). While
// shouldAutomaticallyForwardAppearanceMethods answers true, the calls are
// passed on to the children whose views are inside this controller's view.
// Windows, navigation controllers and presentation make these calls; an
// animated transition calls the "did" methods after its duration on the run
// loop's clock, an unanimated one at once.
class UIViewController : public UIResponder {
 public:
  UIViewController();
  ~UIViewController() override;

  // --- The view ---
  // The view, loading it first when needed.
  std::shared_ptr<UIView> view();
  // The view if loaded, else nullptr (never loads).
  std::shared_ptr<UIView> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<UIView> view);
  // Makes the view: a plain view of the screen's size, flexible in width and
  // height (subclasses may make another).
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}

  // --- Appearance ---
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  void beginAppearanceTransition_animated(bool isAppearing, bool animated);
  void endAppearanceTransition();
  virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
  UIAppearState appearState() const { return appearState_; }
  bool isBeingDismissed() const { return beingDismissed_; }

  virtual void didReceiveMemoryWarning() {}

  // --- Title and bars ---
  const std::optional<std::string>& title() const { return title_; }
  // Also the navigation item's title.
  virtual void setTitle(std::optional<std::string> title);
  std::shared_ptr<UINavigationItem> navigationItem();
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool v) { adjustsInsets_ = v; }
  unsigned edgesForExtendedLayout() const { return edges_; }
  void setEdgesForExtendedLayout(unsigned edges) { edges_ = edges; }

  // --- Containment ---
  // Adds a child (it is told willMoveToParentViewController first). Its view
  // is the caller's to place; the caller tells it didMoveToParentViewController.
  void addChildViewController(const std::shared_ptr<UIViewController>& child);
  // Leaves the parent (then told didMoveToParentViewController(nullptr)).
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) {}
  virtual void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) {}
  const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
  std::shared_ptr<UIViewController> parentViewController() const;
  // The nearest navigation controller among this controller's parents.
  std::shared_ptr<UINavigationController> navigationController() const;

  // --- Modal presentation ---
  // Covers the screen with `controller` (its view fills the window of this
  // controller's screen). A controller that already presents one does not
  // present a second. The completion runs once the transition is over.
  void presentViewController_animated_completion(const std::shared_ptr<UIViewController>& controller, bool animated,
                                                 std::function<void()> completion);
  // Takes away what this controller presents, or, for a presented
  // controller, itself. Nothing happens (and no completion) when there is
  // nothing to dismiss.
  void dismissViewControllerAnimated_completion(bool animated, std::function<void()> completion);
  // The controller that this one's screen presents (also for children), or nullptr.
  std::shared_ptr<UIViewController> presentedViewController() const;
  // The controller that presented this one, or nullptr.
  std::shared_ptr<UIViewController> presentingViewController() const;

  // --- Rotation and the status bar (portrait phones) ---
  virtual bool shouldAutorotate() const { return true; }
  virtual unsigned supportedInterfaceOrientations() const { return UIInterfaceOrientationMaskAllButUpsideDown; }
  virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return orientation == UIInterfaceOrientationPortrait;
  }
  virtual bool prefersStatusBarHidden() const { return false; }

  UIResponder* nextResponder() const override;

  // Used by UIView: this controller's view entered or left a window. A child
  // of an appearing or appeared container that forwards appearance appears
  // (or disappears) with it, as the platform does for views added later.
  void viewDidMoveWindow(bool inWindow);

 protected:
  // Whether children whose views enter or leave the window while this
  // controller shows get appearance calls (see viewDidMoveWindow). The base
  // answers shouldAutomaticallyForwardAppearanceMethods; navigation
  // controllers make those calls themselves.
  virtual bool appearsChildrenWhenViewsMove() const { return shouldAutomaticallyForwardAppearanceMethods(); }
  // The children that get forwarded appearance calls; the base answers the
  // children whose loaded views are inside this controller's view.
  virtual std::vector<std::shared_ptr<UIViewController>> childrenForAppearanceForwarding() const;

 private:
  friend class UINavigationController;
  // The controller at the top of this one's parent chain.
  UIViewController* presentationContext();

  std::shared_ptr<UIView> view_;
  bool loadingView_ = false;
  std::optional<std::string> title_;
  std::shared_ptr<UINavigationItem> navigationItem_;
  UIAppearState appearState_ = UIAppearState::Disappeared;
  bool beingDismissed_ = false;
  bool adjustsInsets_ = true;
  unsigned edges_ = UIRectEdgeAll;

  UIViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<UIViewController>> children_;

  std::shared_ptr<UIViewController> presented_;
  std::weak_ptr<UIViewController> presenting_;
  // The presenter's view, hidden while a full-screen presentation covers it.
  std::weak_ptr<UIView> coveredView_;
  bool coveredViewWasHidden_ = false;
  bool disappearedForPresentation_ = false;
  bool appearanceAnimated_ = false;
};
