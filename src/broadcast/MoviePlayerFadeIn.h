#pragma once
// How the hosts of the live movie player bring it in: the movie view starts
// transparent and, 0.3 s after the host built it, the host lays the player
// out and the view fades in over 0.3 s; then the host's bar buttons are
// enabled. Nothing runs once the host is gone.
#include <functional>
#include <memory>

class UIView;
class UIViewController;

namespace MoviePlayerFadeIn {

inline constexpr double kSeconds = 0.3;

// `layOut` runs first (on the host, which is alive then).
void schedule(const std::shared_ptr<UIViewController>& host, const std::shared_ptr<UIView>& movie,
              std::function<void()> layOut);

}  // namespace MoviePlayerFadeIn
