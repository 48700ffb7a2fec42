#pragma once

#include <memory>
#include <string>

#include "uikit/UIView.h"

class UIColor;
class UILabel;

// A caption laid over a picture: one white line, 8 points from the left.
class VQLabelOnImage : public UIView {
 public:
  VQLabelOnImage();
  explicit VQLabelOnImage(const CGRect& frame);

  void setText(const std::string& text);
  void setTextColor(std::shared_ptr<UIColor> color);
  const std::shared_ptr<UILabel>& infoLabel() const { return infoLabel_; }

 private:
  std::shared_ptr<UILabel> infoLabel_;
};
