#pragma once

#include <memory>
#include <string>

#include "uikit/UIView.h"

class UILabel;

// The caption strip of the banner: one white line of text on the left.
class AdInfoView : public UIView {
 public:
  AdInfoView();
  explicit AdInfoView(const CGRect& frame);

  void setText(const std::string& text);
  const std::shared_ptr<UILabel>& infoLabel() const { return infoLabel_; }

 private:
  std::shared_ptr<UILabel> infoLabel_;
};
