#pragma once

#include <memory>
#include <string>

#include "uikit/UIView.h"

class UIImageView;
class UILabel;

// A navigation title: the logo "toptitle" on the left and a second title in
// the main colour 10 points to its right.
class VQTitleBaseView : public UIView {
 public:
  VQTitleBaseView();
  explicit VQTitleBaseView(const CGRect& frame);

  // Sets the second title.
  void setSecTitle(const std::string& title);
  // The logo (an image view, despite its name) and the second title.
  const std::shared_ptr<UIImageView>& fLabel() const { return fLabel_; }
  const std::shared_ptr<UILabel>& sLabel() const { return sLabel_; }

 private:
  std::shared_ptr<UIImageView> fLabel_;
  std::shared_ptr<UILabel> sLabel_;
};
