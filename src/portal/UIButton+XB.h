#pragma once

#include <memory>

class UIButton;

namespace UIButton_XB {

// Sizes the button to fit, then moves the image to the right of the title
// by the title and image edge insets.
void moveImageToRightSide(const std::shared_ptr<UIButton>& button);

}  // namespace UIButton_XB
