#include "uikit/UIScreen.h"

#include <cstdio>
#include <cstdlib>

#include "graphics/CGContext.h"
#include "uikit/UIApplication.h"

UIScreen::UIScreen() { resetToSetting(); }

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
  static const auto screen = std::make_shared<UIScreen>();
  return screen;
}

CGRect UIScreen::applicationFrame() const {
  const bool statusBarHidden = UIApplication::sharedApplication()->isStatusBarHidden();
  if (statusBarHidden) return bounds_;
  return CGRectMake(0, 20, bounds_.size.width, bounds_.size.height - 20);
}

void UIScreen::setSize(CGSize size, double scale) {
  bounds_ = CGRectMake(0, 0, size.width, size.height);
  scale_ = scale > 0 ? scale : 1.0;
  // Image contexts opened with scale 0 draw at the screen's scale.
  UIGraphicsSetScreenScale(scale_);
}

void UIScreen::resetToSetting() {
  double w = 320, h = 568, s = 2;
  if (const char* setting = std::getenv("ORBENTA_SCREEN")) {
    double sw = 0, sh = 0, ss = 0;
    const int n = std::sscanf(setting, "%lfx%lf@%lf", &sw, &sh, &ss);
    if (n >= 2 && sw > 0 && sh > 0) {
      w = sw;
      h = sh;
      if (n == 3 && ss > 0) s = ss;
    }
  }
  setSize({w, h}, s);
}
