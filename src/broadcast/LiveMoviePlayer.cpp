/*
 * Creates a DRQMoviePlayer, wires live-style controls to it and puts its view into the host's
 * view, then hands the layout and fade to the main run loop. The deferred step and the animation's
 * completion hold the host and the movie view only weakly, so a screen closed during the wait is
 * not kept alive by them. The caller gets the player back at once, while its view is still
 * transparent.
 */
#include "broadcast/LiveMoviePlayer.h"

#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControls.h"
#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

std::shared_ptr<DRQMoviePlayer> LiveMoviePlayer::addToHost(const std::shared_ptr<UIViewController>& host,
                                                           std::weak_ptr<DRQMoviePlayerDelegate> delegate,
                                                           const CGRect& frame, std::function<void()> layOut) {
  auto player = std::make_shared<DRQMoviePlayer>(frame);
  // The delayed animation raises this 0 to 1; without it the view would show before `layOut` has
  // placed it.
  player->view()->setAlpha(0);
  player->setDelegate(std::move(delegate));
  auto controls =
      DRQMoviePlayerControls::initWithMoviePlayer_live_style(player, true, DRQMoviePlayerControlsStyleDefault);
  // 195/255 ≈ 0.76 red and 29/255 ≈ 0.11 green and blue give a dark red at half opacity.
  controls->setBarColor(UIColor::colorWithRed_green_blue_alpha(195 / 255.0, 29 / 255.0, 29 / 255.0, 0.5));
  controls->setTimeRemainingDecrements(true);
  player->setControls(controls);
  controls->setIsLive(true);
  host->view()->addSubview(player->view());

  std::weak_ptr<UIViewController> weakHost = host;
  std::weak_ptr<UIView> weakMovie = player->view();
  // `layOut` is moved into the closure, so it runs once, on the main loop, kFadeSeconds after this
  // call.
  RunLoop::main().dispatchAfter(kFadeSeconds, [weakHost, weakMovie, layOut = std::move(layOut)] {
    auto screen = weakHost.lock();
    auto movie = weakMovie.lock();
    // A host or view released during the 0.3 s wait ends the step here, before `layOut` can touch
    // the host.
    if (!screen || !movie) return;
    if (layOut) layOut();
    UIView::animateWithDuration_delay_options_animations_completion(
        kFadeSeconds, 0, 0, [movie] { movie->setAlpha(1.0); },
        [weakHost](bool) {
          // The host is locked again because it may go away during the 0.3 s animation.
          auto screen = weakHost.lock();
          if (!screen) return;
          auto item = screen->navigationItem();
          if (auto left = item->leftBarButtonItem()) left->setEnabled(true);
          if (auto right = item->rightBarButtonItem()) right->setEnabled(true);
        });
  });
  return player;
}
