#pragma once

#include <memory>

#include "Common/Base/KDBaseViewController.h"

class UIImageView;
class UILabel;

// The QR page of the personal centre: the picture of the code that installs
// the application, with its caption. Laid out once, from the view's size when
// it loads.
class VQErWeiMaViewController : public KDBaseViewController {
 public:
  VQErWeiMaViewController() = default;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  const std::shared_ptr<UIImageView>& iosEWMImg() const { return iosEWMImg_; }
  const std::shared_ptr<UILabel>& iosText() const { return iosText_; }

 private:
  std::shared_ptr<UIImageView> iosEWMImg_;
  std::shared_ptr<UILabel> iosText_;
};
