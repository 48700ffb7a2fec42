#pragma once
// The live movie player of the TV page and the live player screen: a movie
// player with live controls (translucent red bars, remaining time counting
// down) in the host's view, transparent at first. 0.3 s after the host built
// it, the host lays the player out and the view fades in over 0.3 s; then
// the host's bar buttons are enabled. Nothing runs once the host is gone.
#include <functional>
#include <memory>

#include "graphics/CGGeometry.h"

class DRQMoviePlayer;
class DRQMoviePlayerDelegate;
class UIViewController;

namespace LiveMoviePlayer {

inline constexpr double kFadeSeconds = 0.3;

// Makes the player with `frame`, adds its view to the host's view and
// schedules the fade-in; `layOut` runs first then (the host is alive).
std::shared_ptr<DRQMoviePlayer> addToHost(const std::shared_ptr<UIViewController>& host,
                                          std::weak_ptr<DRQMoviePlayerDelegate> delegate, const CGRect& frame,
                                          std::function<void()> layOut);

}  // namespace LiveMoviePlayer
