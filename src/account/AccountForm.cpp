/*
 * Small builders shared by the account forms: a password length rule, a guarded pop of the current
 * screen, and factories for the form's field, button, colours and section spacer. Each function
 * stands alone, and none keeps state between calls.
 */
#include "account/AccountForm.h"

#include "foundation/NSString.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/UIColor+QELA.h"
#include "uikit/CALayer.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITextField.h"

namespace AccountForm {

namespace {
constexpr std::size_t kMinimumPasswordLength = 6;
}  // namespace

// Length is counted in UTF-16 units, so a character outside the basic plane counts as 2. Three
// such characters therefore meet the 6-unit minimum.
bool isLongEnoughPassword(const std::string& text) { return NSStringUTF16Length(text) >= kMinimumPasswordLength; }

bool popIfOnTop(UIViewController& screen, bool animated) {
  // The strong reference keeps the screen alive through popViewControllerAnimated, which may drop
  // its last owner. A screen that no shared_ptr owns gives an empty lock, and the function then
  // returns false.
  auto keep = screen.weak_from_this().lock();  // the pop releases the screen
  auto nav = screen.navigationController();
  // The screen is popped only when it is the top controller, so a call from a screen lower in the
  // stack does nothing.
  if (!keep || !nav || nav->topViewController().get() != &screen) return false;
  nav->popViewControllerAnimated(animated);
  return true;
}

std::shared_ptr<UITextField> roundedField(const CGRect& frame, const std::string& placeholder, bool secure) {
  auto field = std::make_shared<UITextField>(frame);
  field->setBorderStyle(UITextBorderStyleRoundedRect);
  field->setPlaceholder(placeholder);
  field->setSecureTextEntry(secure);
  return field;
}

std::shared_ptr<UIButton> blueButton(const CGRect& frame, const std::string& title) {
  auto button = UIButton::buttonWithType(UIButtonTypeSystem);
  button->setFrame(frame);
  button->setTitle_forState(title, UIControlStateNormal);
  button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(18));
  button->setBackgroundColor(UIColor_QELA::buttonBackColor());
  button->layer()->setCornerRadius(4);
  return button;
}

std::shared_ptr<UIColor> editorBackgroundColor() {
  return UIColor::colorWithRed_green_blue_alpha(239 / 255.0, 239 / 255.0, 244 / 255.0, 1);
}

std::shared_ptr<UIView> sectionSpacer(double width) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, width, 10));
  view->setBackgroundColor(editorBackgroundColor());
  return view;
}

std::shared_ptr<UIColor> saveTintColor() { return UIColor::colorWithRed_green_blue_alpha(0, 190 / 255.0, 0, 1); }

}  // namespace AccountForm
