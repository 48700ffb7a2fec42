#pragma once

#include <memory>

class UIView;

// The progress overlay the news screens put on the application window for a
// load and take off after its reply.
namespace NewsProgressOverlay {
// AppDelegate's window, else the application's first window; nullptr before
// there is any.
std::shared_ptr<UIView> hostWindow();
// Puts an overlay (animated) on the window.
void show();
// Removes every overlay from the window (animated).
void hideAll();
}  // namespace NewsProgressOverlay
