#pragma once

#include <functional>
#include <memory>

#include "foundation/NSNotificationCenter.h"
#include "graphics/CGGeometry.h"
#include "media/MPMoviePlayerController.h"

class DRQMoviePlayerControls;
class DRQMoviePlayerDelegate;
class UIView;

// Posted each time a content URL is set (object: the player).
inline constexpr const char* DRQMoviePlayerContentURLDidChangeNotification =
    "DRQMoviePlayerContentURLDidChangeNotification";

// The system's video player: the platform's movie player with its own
// controls laid over the movie view, a strict set-up order (controls before
// any content URL; a URL plays at once) and a full screen of its own (the
// movie view moves onto a black backdrop on the application window, turned
// to landscape, with the status bar hidden). Main thread only.
class DRQMoviePlayer : public MPMoviePlayerController {
 public:
  DRQMoviePlayer();
  explicit DRQMoviePlayer(const CGRect& frame);
  ~DRQMoviePlayer() override;

  std::shared_ptr<DRQMoviePlayerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DRQMoviePlayerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<DRQMoviePlayerControls>& controls() const { return controls_; }
  // Keeps the controls and lays them over the movie view (the same object
  // again changes nothing; a previous one stays where it is).
  void setControls(const std::shared_ptr<DRQMoviePlayerControls>& controls);
  const std::shared_ptr<UIView>& movieBackgroundView() const { return movieBackgroundView_; }
  bool movieFullscreen() const { return movieFullscreen_; }

  // Hands the URL over, announces it and plays. Throws NSException
  // ("DRQMoviePlayer Exception") while no controls are attached.
  void setContentURL(const std::shared_ptr<NSURL>& url) override;
  // The movie view's frame; the controls follow its size.
  void setFrame(const CGRect& frame);

  bool isFullscreen() const override { return movieFullscreen_; }
  void setFullscreen(bool fullscreen) override { setFullscreen_animated(fullscreen, false); }
  // Enters or leaves the player's own full screen (0.3 s fades when animated).
  // Asking for the state already asked for does nothing; a new request while
  // a change runs takes over from it.
  void setFullscreen_animated(bool fullscreen, bool animated) override;

  // Room of the status bar: 20 below system 7 while it shows, else 0.
  double statusBarHeightInOrientation(long orientation) const;
  // Turns and sizes the backdrop and the movie for the orientation.
  void rotateMoviePlayerForOrientation_animated_completion(long orientation, bool animated,
                                                           std::function<void()> completion);
  // The status bar is about to turn (observed while in full screen).
  void statusBarOrientationWillChange(const NSNotification& notification);

 private:
  void enterFullscreen(double duration, unsigned long generation);
  void exitFullscreen(double duration, unsigned long generation);

  std::weak_ptr<DRQMoviePlayerDelegate> delegate_;
  std::shared_ptr<DRQMoviePlayerControls> controls_;
  std::shared_ptr<UIView> movieBackgroundView_;
  bool movieFullscreen_ = false;
  // Counts full-screen requests; a step of an older request does nothing.
  unsigned long fullscreenGeneration_ = 0;
  Subscription orientationObserver_;
};
