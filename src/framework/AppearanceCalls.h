#pragma once
// Appearance calls a pager sends to the child it shows or hides itself.
#include <memory>

#include "uikit/UIViewController.h"

inline void sendAppear(const std::shared_ptr<UIViewController>& child) {
  child->beginAppearanceTransition_animated(true, true);
  child->endAppearanceTransition();
}

inline void sendDisappear(const std::shared_ptr<UIViewController>& child) {
  child->beginAppearanceTransition_animated(false, true);
  child->endAppearanceTransition();
}
