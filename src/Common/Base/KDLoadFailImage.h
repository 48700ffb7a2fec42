#pragma once

#include <memory>

#include "uikit/UITargetAction.h"

class UIImageView;
class UIView;

namespace KDLoadFailImage {
// The full-view load-failure image of the table and grid bases: the
// load-failure picture (highlighted: its second picture) centred and
// unscaled over the view's bounds, clear, following the view's size, taking
// touches; a tap runs `action`. It starts hidden, and a hidden view takes no
// touches.
std::shared_ptr<UIImageView> make(const std::shared_ptr<UIView>& view, UITargetAction action);
}  // namespace KDLoadFailImage
