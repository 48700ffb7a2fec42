/*
 * Fonts record a name, a size and a bold flag, but every face is drawn with one family, so the
 * name only decides boldness through a substring test. Metrics are measured lazily, once per font,
 * by laying out a sample text with pango on the calling thread's context. std::call_once guards
 * that measurement, so concurrent callers of ascender, descender or lineHeight wait for a single
 * result.
 */
#include "graphics/UIFont.h"

#include <cstdio>

#include "foundation/NumberText.h"
#include "graphics/PangoText.h"

namespace {
constexpr const char* kSystemFontName = "HelveticaNeue";
constexpr const char* kBoldSystemFontName = "HelveticaNeue-Bold";

// The checks are case-sensitive: "Foo-Bold" and "foobold" count as bold, but "FOO-BOLD" does not.
bool nameSaysBold(const std::string& name) {
  return name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos ||
         name.find("Heavy") != std::string::npos || name.find("Black") != std::string::npos;
}
}  // namespace

// Zero, negative and NaN sizes are all stored as 0, because NaN fails the > 0 test.
UIFont::UIFont(std::string fontName, double pointSize, bool bold)
    : fontName_(std::move(fontName)), pointSize_(pointSize > 0 ? pointSize : 0), bold_(bold) {}

const char* UIFont::drawingFamily() { return "WenQuanYi Micro Hei"; }

std::shared_ptr<UIFont> UIFont::systemFontOfSize(double pointSize) {
  return std::make_shared<UIFont>(kSystemFontName, pointSize, false);
}

std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(double pointSize) {
  return std::make_shared<UIFont>(kBoldSystemFontName, pointSize, true);
}

std::shared_ptr<UIFont> UIFont::fontWithName_size(const std::string& fontName, double pointSize) {
  // An empty name yields nullptr rather than a system font.
  if (fontName.empty()) return nullptr;
  return std::make_shared<UIFont>(fontName, pointSize, nameSaysBold(fontName));
}

std::shared_ptr<UIFont> UIFont::fontWithSize(double pointSize) const {
  return std::make_shared<UIFont>(fontName_, pointSize, bold_);
}

void UIFont::measure() const {
  // The metric fields are mutable and written only inside this call_once, so later reads see one
  // finished measurement.
  std::call_once(measured_, [this] {
    PangoLayoutPtr layout(pango_layout_new(PangoText::threadContext()));
    auto desc = PangoText::fontDescription(*this);
    pango_layout_set_font_description(layout.get(), desc.get());
    // "Ag" holds both a tall letter and a descending one, so the logical extent covers the face's
    // full line.
    pango_layout_set_text(layout.get(), "Ag", -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    lineHeight_ = double(logical.height) / PANGO_SCALE;
    ascender_ = double(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
    // The result is negative: with a line height of 20 and a baseline at 16, the descender is -4.
    descender_ = ascender_ - lineHeight_;
  });
}

double UIFont::ascender() const {
  measure();
  return ascender_;
}

double UIFont::descender() const {
  measure();
  return descender_;
}

double UIFont::lineHeight() const {
  measure();
  return lineHeight_;
}

std::string UIFont::pangoDescription() const {
  // The size is given in px, so the point size maps one to one onto layout units, e.g. "WenQuanYi
  // Micro Hei Bold 17px".
  return std::string(drawingFamily()) + (bold_ ? " Bold " : " ") + NumberText::general(pointSize_) + "px";
}

bool UIFont::isEqual(const UIFont& other) const {
  // Sizes are compared exactly, so 17 and 17.0001 make different fonts.
  return fontName_ == other.fontName_ && pointSize_ == other.pointSize_ && bold_ == other.bold_;
}

std::string UIFont::description() const {
  return "<UIFont " + fontName_ + " " + NumberText::general(pointSize_) + "pt" + (bold_ ? " bold" : "") + ">";
}
