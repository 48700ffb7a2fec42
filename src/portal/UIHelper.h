#pragma once

#include <memory>

class UIView;

// Small views the list rows share.
class UIHelper {
 public:
  UIHelper() = delete;

  // A new hairline: frame (0, 0, width of the main screen's application
  // frame, 0.5), grey 205, 205, 205.
  static std::shared_ptr<UIView> separatorLine();
};
