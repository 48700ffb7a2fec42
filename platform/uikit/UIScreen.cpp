/*
 * Holds the screen's size and scale as one shared instance that starts from an environment
 * setting. Every size change goes through setSize, which also passes the scale to the graphics
 * layer for image contexts. resetToSetting reads the setting and falls back to 320 × 568 at scale
 * 2. applicationFrame asks the application whether the status bar is hidden and, while it shows,
 * drops 20 points from the top.
 */
#include "uikit/UIScreen.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "foundation/NumberText.h"
#include "graphics/CGContext.h"
#include "uikit/UIApplication.h"

UIScreen::UIScreen() { resetToSetting(); }

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
  // A function-local static is built once, on the first call, so every caller shares the same
  // instance.
  static const auto screen = std::make_shared<UIScreen>();
  return screen;
}

CGRect UIScreen::applicationFrame() const {
  const bool statusBarHidden = UIApplication::sharedApplication()->isStatusBarHidden();
  if (statusBarHidden) return bounds_;
  // For example, with 320 × 568 bounds and the status bar showing, the result is (0, 20, 320,
  // 548).
  return CGRectMake(0, 20, bounds_.size.width, bounds_.size.height - 20);
}

void UIScreen::setSize(CGSize size, double scale) {
  bounds_ = CGRectMake(0, 0, size.width, size.height);
  // Zero or negative scales become 1.
  scale_ = scale > 0 ? scale : 1.0;
  // Image contexts opened with scale 0 draw at the screen's scale.
  UIGraphicsSetScreenScale(scale_);
}

void UIScreen::resetToSetting() {
  // These defaults stay when the variable is unset or its width and height don't parse.
  double w = 320, h = 568, s = 2;
  if (const char* setting = std::getenv("ORBENTA_SCREEN")) {
    // "WIDTHxHEIGHT[@SCALE]"
    std::string_view rest = setting;
    // The number next in rest, after the separator when one is given.
    const auto read = [&rest](char separator) -> std::optional<double> {
      if (separator) {
        if (rest.empty() || rest.front() != separator) return std::nullopt;
        rest.remove_prefix(1);
      }
      std::size_t used = 0;
      const double value = NumberText::leading(rest, &used);
      if (!used) return std::nullopt;
      rest.remove_prefix(used);
      return value;
    };
    // The width has no separator before it. For "375x667@3", the reads take 375, then 667 after
    // 'x', then 3 after '@'. Anything after the last number read is ignored.
    const auto sw = read('\0');
    const auto sh = sw ? read('x') : std::nullopt;
    // Both numbers must be positive. Otherwise all three defaults stay, including the scale.
    if (sh && *sw > 0 && *sh > 0) {
      w = *sw;
      h = *sh;
      // A missing or non-positive scale keeps 2.
      if (const auto ss = read('@'); ss && *ss > 0) s = *ss;
    }
  }
  setSize({w, h}, s);
}
