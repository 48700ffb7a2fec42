#pragma once

#include <memory>

class ProgressHUD;
class UIView;

// The progress overlay a screen puts on the application window for a load
// and takes off after its reply.
namespace ProgressOverlay {
// The application delegate's window, else the application's first window;
// nullptr before there is any.
std::shared_ptr<UIView> hostWindow();
// Puts an overlay (animated) on the window; answers it (null without a window).
std::weak_ptr<ProgressHUD> show();
// Removes one overlay (animated) when it is still shown: a screen that goes
// before its reply takes its own overlay with it, so nothing stays over the
// window.
void hide(const std::weak_ptr<ProgressHUD>& overlay);
// Removes every overlay from the window (animated).
void hideAll();
}  // namespace ProgressOverlay
