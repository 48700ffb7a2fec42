#pragma once

#include <memory>

#include "uikit/NSAttributedString.h"

class UIColor;
class UIFont;

// Builds the attribute dictionaries that titles take (a navigation bar's
// title text attributes, a bar button's title): a text colour and a font.
// An absent colour or font leaves that key out.
class TextAttributeBuilder {
 public:
  TextAttributeBuilder() = default;

  TextAttributeBuilder& textColor(std::shared_ptr<UIColor> color);
  TextAttributeBuilder& font(std::shared_ptr<UIFont> font);
  const NSAttributes& attributes() const { return attributes_; }

  // The attributes of a title in that colour and font.
  static NSAttributes attributesWithTextColor_font(std::shared_ptr<UIColor> color, std::shared_ptr<UIFont> font);

 private:
  NSAttributes attributes_;
};
