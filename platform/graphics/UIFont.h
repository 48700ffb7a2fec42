#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "foundation/NSObject.h"

// A font: a name, a size in points and a weight. Every face is drawn with the
// bundled CJK family "WenQuanYi Micro Hei", which holds Latin and Chinese
// glyphs alike; names that say "Bold" are drawn bold. Fonts are immutable.
class UIFont : public NSObject {
 public:
  UIFont(std::string fontName, double pointSize, bool bold);

  static std::shared_ptr<UIFont> systemFontOfSize(double pointSize);
  static std::shared_ptr<UIFont> boldSystemFontOfSize(double pointSize);
  // Any name answers a font (the platform's missing faces fall back to the
  // system face); an empty name answers nullptr.
  static std::shared_ptr<UIFont> fontWithName_size(const std::string& fontName, double pointSize);

  // The same face at another size.
  std::shared_ptr<UIFont> fontWithSize(double pointSize) const;

  const std::string& fontName() const { return fontName_; }
  double pointSize() const { return pointSize_; }
  bool isBold() const { return bold_; }

  // Metrics in points, measured from the face.
  double ascender() const;
  double descender() const;  // negative, below the baseline
  double lineHeight() const;

  // The pango description text of this font ("WenQuanYi Micro Hei Bold 17px").
  std::string pangoDescription() const;

  bool isEqual(const UIFont& other) const;
  std::string description() const override;

  // The family every face is drawn with.
  static const char* drawingFamily();

 private:
  void measure() const;
  std::string fontName_;
  double pointSize_;
  bool bold_;
  mutable std::once_flag measured_;
  mutable double ascender_ = 0, descender_ = 0, lineHeight_ = 0;
};
