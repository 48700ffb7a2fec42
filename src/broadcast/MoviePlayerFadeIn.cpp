/*
 * Defers a movie view's layout and fade-in on the main run loop and holds the host and the view
 * only by weak pointers. The caller makes the view transparent beforehand; this code only raises
 * its alpha to 1.
 */
#include "broadcast/MoviePlayerFadeIn.h"

#include "foundation/RunLoop.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

void MoviePlayerFadeIn::schedule(const std::shared_ptr<UIViewController>& host, const std::shared_ptr<UIView>& movie,
                                 std::function<void()> layOut) {
  std::weak_ptr<UIViewController> weakHost = host;
  std::weak_ptr<UIView> weakMovie = movie;
  RunLoop::main().dispatchAfter(kSeconds, [weakHost, weakMovie, layOut = std::move(layOut)] {
    auto screen = weakHost.lock();
    auto view = weakMovie.lock();
    // If either the host or the view is gone after kSeconds, nothing runs, not even `layOut`.
    if (!screen || !view) return;
    if (layOut) layOut();
    UIView::animateWithDuration_delay_options_animations_completion(
        kSeconds, 0, 0, [view] { view->setAlpha(1.0); },
        [weakHost](bool) {
          // Locked again because the host may be released during the animation.
          auto screen = weakHost.lock();
          if (!screen) return;
          auto item = screen->navigationItem();
          if (auto left = item->leftBarButtonItem()) left->setEnabled(true);
          if (auto right = item->rightBarButtonItem()) right->setEnabled(true);
        });
  });
}
