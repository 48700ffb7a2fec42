#pragma once

#include <memory>
#include <string>

#include "Common/Base/XBBaseViewController.h"

class UIImage;

// Base of every screen: the common look of the navigation bar, applied again
// by every screen that loads, and the destruction log.
class KDBaseViewController : public XBBaseViewController {
 public:
  KDBaseViewController() = default;
  // Logs "<class> Dealloc" at the info level and switches the network
  // activity indicator off.
  ~KDBaseViewController() override;

  // The navigation bar's background: a white image as wide as the screen's
  // application frame and 64 points high, made once for the process.
  static std::shared_ptr<UIImage> navImage();

  // Applies the common look; every subclass calls it first in its own:
  // keyboard manager off, white view, the bar's white background, main-colour
  // tint and 20-point main-colour title, toolbar hidden.
  void viewDidLoad() override;

 private:
  // The concrete class's name, known once the view has loaded.
  std::string className_;
};
