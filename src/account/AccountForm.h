#pragma once

#include <memory>
#include <string>

#include "graphics/CGGeometry.h"

class UIButton;
class UIColor;
class UITextField;
class UIView;

// The pieces the account forms share.
namespace AccountForm {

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
