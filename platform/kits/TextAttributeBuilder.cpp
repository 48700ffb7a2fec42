/*
 * Chains text attributes: each setter stores its value in attributes_ and returns the builder, and
 * the static helper chains both setters on a temporary and returns a copy of the result.
 */
#include "kits/TextAttributeBuilder.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"

TextAttributeBuilder& TextAttributeBuilder::textColor(std::shared_ptr<UIColor> color) {
  attributes_.foregroundColor = std::move(color);
  return *this;
}

TextAttributeBuilder& TextAttributeBuilder::font(std::shared_ptr<UIFont> font) {
  attributes_.font = std::move(font);
  return *this;
}

NSAttributes TextAttributeBuilder::attributesWithTextColor_font(std::shared_ptr<UIColor> color,
                                                                std::shared_ptr<UIFont> font) {
  return TextAttributeBuilder().textColor(std::move(color)).font(std::move(font)).attributes();
}
