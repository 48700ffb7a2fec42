#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uikit/UISlider.h"

class NSTimer;
class UIColor;
class UIFont;
class UILabel;

// How the popup writes the value.
enum ValuePopupNumberStyle {
  ValuePopupNumberStyleDecimal = 0,  // "1.25"
  ValuePopupNumberStylePercent = 1,  // 1.0 as "100%"
};

// Seconds the popup stays after the finger lifts.
inline constexpr double ValuePopupHideDelay = 0.5;

// A slider with a popup over its thumb that shows the value, formatted,
// while it is dragged. The popup's text keeps the font it is given (name and
// size), and its colour goes along the given colours as the value goes from
// the minimum to the maximum.
class ValuePopupSlider : public UISlider {
 public:
  ValuePopupSlider();
  explicit ValuePopupSlider(const CGRect& frame);

  void setNumberStyle(ValuePopupNumberStyle style);
  const std::shared_ptr<UIFont>& font() const { return font_; }
  void setFont(std::shared_ptr<UIFont> font);
  // The colours the popup goes through along the range (one: a fixed colour).
  const std::vector<std::shared_ptr<UIColor>>& popUpViewAnimatedColors() const { return colors_; }
  void setPopUpViewAnimatedColors(std::vector<std::shared_ptr<UIColor>> colors);

  // The value as the popup writes it.
  std::string formattedValue() const;
  // The popup's colour at the current value.
  std::shared_ptr<UIColor> popUpViewColor() const;
  bool isPopUpShowing() const;

  bool beginTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                        const std::shared_ptr<UIEvent>& event) override;
  bool continueTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                           const std::shared_ptr<UIEvent>& event) override;
  void endTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                      const std::shared_ptr<UIEvent>& event) override;
  void cancelTrackingWithEvent(const std::shared_ptr<UIEvent>& event) override;
  void userSlideToValue(double value) override;
  std::string description() const override;

 private:
  void setUpPopUp();
  void showPopUp();
  void hidePopUpLater();
  void updatePopUp();

  ValuePopupNumberStyle numberStyle_ = ValuePopupNumberStyleDecimal;
  std::shared_ptr<UIFont> font_;
  std::shared_ptr<UIColor> textColor_;
  std::vector<std::shared_ptr<UIColor>> colors_;
  std::shared_ptr<UILabel> popUp_;
  std::shared_ptr<NSTimer> hideTimer_;
};
