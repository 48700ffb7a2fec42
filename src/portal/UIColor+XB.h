#pragma once

#include <memory>
#include <optional>
#include <string>

class UIColor;

// Colours from and to hexadecimal text, and random colours.
namespace UIColor_XB {

// "#FC861A" or "FC861A" (two digits per component, divided by 255) or "FFF"
// (one digit per component, divided by 15); alpha 1. A component that does
// not read as hexadecimal counts as 0. nullptr for an empty text or any
// other length (after a leading "#" is dropped).
std::shared_ptr<UIColor> colorWithHexString(const std::string& text);
// Red, green and blue each uniformly random from 0 to 1; alpha 1.
std::shared_ptr<UIColor> randomColor();
// "fc861a": each of red, green and blue times 255, truncated, as two
// lower-case hexadecimal digits; no "#". Absent for an absent colour and for
// a pattern colour, which has no components.
std::optional<std::string> hexString(const std::shared_ptr<UIColor>& color);

}  // namespace UIColor_XB
