#pragma once

#include <memory>
#include <string>

#include "graphics/CGGeometry.h"

class UIButton;
class UIColor;
class UITextField;
class UIView;
class UIViewController;

// The pieces the account forms share.
namespace AccountForm {

// Whether a password is long enough: 6 characters or more, counted in
// UTF-16 units as the platform counts them.
bool isLongEnoughPassword(const std::string& text);
// Pops the screen, animated or not, when it is the top of its navigation
// stack; answers whether it did. The screen lives until the call returns.
bool popIfOnTop(UIViewController& screen, bool animated);

// A rounded-rect text field with its placeholder, secure when asked.
std::shared_ptr<UITextField> roundedField(const CGRect& frame, const std::string& placeholder, bool secure = false);
// The blue form button: a system button with a white title in the system
// font of 18, the button background colour and corners of radius 4.
std::shared_ptr<UIButton> blueButton(const CGRect& frame, const std::string& title);
// 239, 239, 244: the grey behind the profile editors.
std::shared_ptr<UIColor> editorBackgroundColor();
// A section header or footer of the editors' tables: the width given, 10
// points high, in the editors' grey.
std::shared_ptr<UIView> sectionSpacer(double width);
// 0, 190, 0: the tint of the editors' save buttons.
std::shared_ptr<UIColor> saveTintColor();

}  // namespace AccountForm
