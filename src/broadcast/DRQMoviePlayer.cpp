/*
 * Wraps the platform movie player with overlaid controls and a full screen built by hand.
 * setControls and setFrame keep the controls sized to the movie view, and setContentURL, which
 * needs controls, hands the URL on, posts DRQMoviePlayerContentURLDidChangeNotification and plays.
 * Entering full screen fades a black backdrop in on the app window, moves the movie view onto it,
 * turns both to landscape and fades the movie in, then hides the status bar and follows status bar
 * turns; leaving fades the movie and then the backdrop out. Every deferred step holds the player
 * weakly and checks a request counter, so only the latest request goes on.
 */
#include "broadcast/DRQMoviePlayer.h"

#include <cmath>

#include "broadcast/DRQMoviePlayerControls.h"
#include "broadcast/DRQMoviePlayerDelegate.h"
#include "broadcast/UIApplication+PXAppDimensions.h"
#include "broadcast/UIDevice+PXSystemVersion.h"
#include "foundation/NSException.h"
#include "graphics/UIColor.h"
#include "uikit/UIApplication.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {

constexpr double kMovieFadeSeconds = 0.3;
constexpr unsigned kMovieFadeCurve = UIViewAnimationOptionCurveLinear;  // 0x30000

void postMovieNotification(const char* name) { NSNotificationCenter::defaultCenter().postNotificationName(name); }

// Gives a view turned by a quarter or half turn the frame (bounding box) it
// should cover: its bounds take the frame's size, turned with the view.
void setFrameOfTurnedView(UIView& view, const CGRect& frame, bool quarterTurn) {
  // The frame is the box as seen on screen, so for a quarter turn its width and height swap to
  // give the bounds: a frame 520 wide and 360 tall gives bounds of 360×520, which cover the
  // 520×360 box once turned.
  const CGSize size = quarterTurn ? CGSize{frame.size.height, frame.size.width} : frame.size;
  view.setBounds({0, 0, size.width, size.height});
  // Only bounds and centre are set, because a view's frame is not meaningful while it carries a
  // rotation transform.
  view.setCenter({CGRectGetMidX(frame), CGRectGetMidY(frame)});
}

}  // namespace

DRQMoviePlayer::DRQMoviePlayer() : DRQMoviePlayer(CGRectZero) {}

DRQMoviePlayer::DRQMoviePlayer(const CGRect& frame) {
  view()->setFrame(frame);
  view()->setBackgroundColor(UIColor::blackColor());
  setControlStyle(MPMovieControlStyleNone);
  movieFullscreen_ = false;
  if (!movieBackgroundView_) {
    movieBackgroundView_ = std::make_shared<UIView>();
    movieBackgroundView_->setAlpha(0.0);
    movieBackgroundView_->setBackgroundColor(UIColor::blackColor());
  }
}

DRQMoviePlayer::~DRQMoviePlayer() {
  // The orientation subscription is cancelled so the notification center keeps no handler for this
  // player once it is gone.
  delegate_.reset();
  orientationObserver_.cancel();
  // A player that goes while in full screen takes its backdrop off the
  // window and gives the status bar back.
  if (movieBackgroundView_->superview()) movieBackgroundView_->removeFromSuperview();
  if (movieFullscreen_) {
    UIApplication::sharedApplication()->setStatusBarHidden_withAnimation(false, UIStatusBarAnimationNone);
  }
}

void DRQMoviePlayer::setControls(const std::shared_ptr<DRQMoviePlayerControls>& controls) {
  if (controls == controls_) return;
  controls_ = controls;
  if (!controls_) return;
  const CGRect movie = view()->frame();
  controls_->setFrame({0, 0, movie.size.width, movie.size.height});
  view()->addSubview(controls_);
}

void DRQMoviePlayer::setContentURL(const std::shared_ptr<NSURL>& url) {
  // raise throws, so without controls the URL never reaches the player and nothing is posted or
  // played.
  if (!controls_) {
    NSException::exceptionWithName_reason_userInfo("DRQMoviePlayer Exception", "Set contentURL after setting controls.")
        .raise();
  }
  MPMoviePlayerController::setContentURL(url);
  // Posted with the player as object: each controls view observes only its own player and reacts
  // by hiding its bars and entering the loading state.
  NSNotificationCenter::defaultCenter().postNotificationName(DRQMoviePlayerContentURLDidChangeNotification,
                                                             shared_from_this());
  play();
}

void DRQMoviePlayer::setFrame(const CGRect& frame) {
  view()->setFrame(frame);
  if (controls_) controls_->setFrame({0, 0, frame.size.width, frame.size.height});
}

// ---------------------------------------------------------------- full screen

void DRQMoviePlayer::setFullscreen_animated(bool fullscreen, bool animated) {
  // movieFullscreen_ changes when a transition starts, not when it ends, so this compares with the
  // state last requested rather than the one on screen.
  if (fullscreen == movieFullscreen_) return;
  const double duration = animated ? kMovieFadeSeconds : 0.0;
  // The counter rises before either branch runs, and every deferred step compares it with the
  // number it captured: an exit requested as number 3 while entry number 2 is still fading leaves
  // entry's later steps doing nothing.
  const auto generation = ++fullscreenGeneration_;
  if (fullscreen) {
    enterFullscreen(duration, generation);
  } else {
    exitFullscreen(duration, generation);
  }
}

void DRQMoviePlayer::enterFullscreen(double duration, unsigned long generation) {
  movieFullscreen_ = true;
  postMovieNotification(MPMoviePlayerWillEnterFullscreenNotification);
  auto window = UIApplication::sharedApplication()->delegateWindowOrFirst();
  if (window) {
    // Only a backdrop whose frame is still zero takes the window's bounds; after that the rotation
    // sets its bounds and centre.
    if (movieBackgroundView_->frame() == CGRectZero) movieBackgroundView_->setFrame(window->bounds());
    window->addSubview(movieBackgroundView_);
  }
  std::weak_ptr<DRQMoviePlayer> weak = std::static_pointer_cast<DRQMoviePlayer>(shared_from_this());
  // current() yields the player only while it still exists and no newer request has come; each
  // step stops when it yields null.
  auto current = [weak, generation]() -> std::shared_ptr<DRQMoviePlayer> {
    auto self = weak.lock();
    return self && self->fullscreenGeneration_ == generation ? self : nullptr;
  };
  auto backdrop = movieBackgroundView_;
  UIView::animateWithDuration_delay_options_animations_completion(
      duration, 0, kMovieFadeCurve, [backdrop] { backdrop->setAlpha(1.0); },
      [current, duration](bool) {
        auto self = current();
        if (!self) return;
        auto movie = self->view();
        // The movie turns transparent before it moves onto the backdrop and turns, so neither step
        // shows; the fade-in comes after the turn.
        movie->setAlpha(0.0);
        self->movieBackgroundView_->addSubview(movie);
        self->rotateMoviePlayerForOrientation_animated_completion(
            UIInterfaceOrientationLandscapeRight, false, [current, duration, movie] {
              UIView::animateWithDuration_delay_options_animations_completion(
                  duration, 0, kMovieFadeCurve, [movie] { movie->setAlpha(1.0); },
                  [current](bool) {
                    auto self = current();
                    if (!self) return;
                    postMovieNotification(MPMoviePlayerDidEnterFullscreenNotification);
                    std::weak_ptr<DRQMoviePlayer> weakPlayer = self;
                    // Held in orientationObserver_, which exitFullscreen and the destructor
                    // cancel, so status bar turns are followed only while fully in full screen.
                    self->orientationObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
                        UIApplicationWillChangeStatusBarOrientationNotification,
                        [weakPlayer](const NSNotification& note) {
                          if (auto player = weakPlayer.lock()) player->statusBarOrientationWillChange(note);
                        });
                    UIApplication::sharedApplication()->setStatusBarHidden_withAnimation(true,
                                                                                         UIStatusBarAnimationNone);
                  });
            });
      });
}

void DRQMoviePlayer::exitFullscreen(double duration, unsigned long generation) {
  movieFullscreen_ = false;
  // Leaving shows the status bar and stops following turns at once, before any fade, while
  // entering does both at the end.
  UIApplication::sharedApplication()->setStatusBarHidden_withAnimation(false, UIStatusBarAnimationNone);
  postMovieNotification(MPMoviePlayerWillExitFullscreenNotification);
  orientationObserver_.cancel();
  std::weak_ptr<DRQMoviePlayer> weak = std::static_pointer_cast<DRQMoviePlayer>(shared_from_this());
  auto current = [weak, generation]() -> std::shared_ptr<DRQMoviePlayer> {
    auto self = weak.lock();
    return self && self->fullscreenGeneration_ == generation ? self : nullptr;
  };
  auto movie = view();
  UIView::animateWithDuration_delay_options_animations_completion(
      duration, 0, kMovieFadeCurve, [movie] { movie->setAlpha(0.0); },
      [current, duration](bool) {
        auto self = current();
        if (!self) return;
        // The delegate hears this after the movie has faded out; the movie view's alpha returns to
        // 1 right after, while the backdrop is still opaque.
        if (auto delegate = self->delegate()) delegate->moviePlayerWillMoveFromWindow();
        self->view()->setAlpha(1.0);
        auto backdrop = self->movieBackgroundView_;
        UIView::animateWithDuration_delay_options_animations_completion(
            duration, 0, kMovieFadeCurve, [backdrop] { backdrop->setAlpha(0.0); },
            [current](bool) {
              auto self = current();
              if (!self) return;
              self->movieBackgroundView_->removeFromSuperview();
              postMovieNotification(MPMoviePlayerDidExitFullscreenNotification);
            });
      });
}

// ---------------------------------------------------------------- rotation

double DRQMoviePlayer::statusBarHeightInOrientation(long) const {
  // From system 7 the status bar is laid over the content and takes no room; below 7 it takes 20
  // points while shown.
  if (UIDevice_PXSystemVersion::iOSVersion() >= 7.0f) return 0.0;
  return UIApplication::sharedApplication()->isStatusBarHidden() ? 0.0 : 20.0;
}

void DRQMoviePlayer::rotateMoviePlayerForOrientation_animated_completion(long orientation, bool animated,
                                                                         std::function<void()> completion) {
  const CGSize size = UIApplication_PXAppDimensions::sizeInOrientation(orientation);
  const double w = size.width;
  const double h = size.height;
  double angle = 0;
  CGRect frame{};
  if (orientation == UIInterfaceOrientationLandscapeLeft) {
    const double s = statusBarHeightInOrientation(orientation);
    angle = -M_PI / 2;
    // LandscapeLeft shifts the box along x by the status bar room and the portrait branch along y;
    // the other two orientations ignore it.
    frame = {s - 20, -20, h + 40, w + 40};
  } else if (orientation == UIInterfaceOrientationLandscapeRight) {
    angle = M_PI / 2;
    frame = {-20, -20, h + 40, w + 40};
  } else if (orientation == UIInterfaceOrientationPortraitUpsideDown) {
    angle = M_PI;
    frame = {-20, -20, w + 40, h + 40};
  } else {
    const double s = statusBarHeightInOrientation(orientation);
    frame = {-20, s - 20, w + 40, h + 40};
  }
  const bool quarterTurn =
      orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
  std::weak_ptr<DRQMoviePlayer> weak = std::static_pointer_cast<DRQMoviePlayer>(shared_from_this());
  auto apply = [weak, angle, frame, quarterTurn, w, h] {
    auto self = weak.lock();
    if (!self) return;
    self->movieBackgroundView_->setTransform(CGAffineTransformMakeRotation(angle));
    setFrameOfTurnedView(*self->movieBackgroundView_, frame, quarterTurn);
    // The backdrop's box overshoots the screen by 20 points on each side and the movie sits 20
    // points in, so it fills w×h: with w 320 and h 480 a landscape box is 520 wide and 360 tall at
    // (-20, -20), its turned bounds are 360×520, and the movie is 320×480 at (20, 20) inside them.
    self->setFrame({20, 20, w, h});
  };
  // Animated turns use a fixed 0.3 s ease-in-out; the completion runs after the animation, or at
  // once when not animated.
  if (animated) {
    UIView::animateWithDuration_delay_options_animations_completion(
        kMovieFadeSeconds, 0, UIViewAnimationOptionCurveEaseInOut, apply, [completion](bool) {
          if (completion) completion();
        });
  } else {
    apply();
    if (completion) completion();
  }
}

void DRQMoviePlayer::statusBarOrientationWillChange(const NSNotification& notification) {
  // A missing orientation reads as 0, which matches none of the three named cases and takes the
  // portrait branch.
  const long orientation =
      static_cast<long>(notification.userInfoInteger(UIApplicationStatusBarOrientationUserInfoKey).value_or(0));
  rotateMoviePlayerForOrientation_animated_completion(orientation, true, nullptr);
}
