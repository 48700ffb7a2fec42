#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "graphics/TextMeasure.h"

class UIColor;
class UIFont;

// A range of characters (Unicode code points) in a text.
struct NSRange {
  std::size_t location = 0;
  std::size_t length = 0;
  friend bool operator==(const NSRange&, const NSRange&) = default;
};
inline constexpr std::size_t NSNotFound = static_cast<std::size_t>(-1);
inline NSRange NSMakeRange(std::size_t location, std::size_t length) { return {location, length}; }

// Number of characters (code points) of a UTF-8 text.
std::size_t NSStringLength(const std::string& text);
// The byte offset of a character index in a UTF-8 text (the length for an
// index past the end).
std::size_t NSStringByteOffset(const std::string& text, std::size_t index);
// The range of the text's last character as a person sees it (an emoji with
// its joiners, a letter with its combining marks), in code points; empty for
// an empty text. What the delete key removes.
NSRange NSRangeOfLastCharacter(const std::string& text);

// How the lines of a paragraph are laid out. Mutable (the platform's mutable
// paragraph style is the same class here).
class NSParagraphStyle : public NSObject {
 public:
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double v) { lineSpacing_ = v; }

 private:
  double lineSpacing_ = 0;
};
using NSMutableParagraphStyle = NSParagraphStyle;

// Text attributes (the platform's attribute dictionary, with its keys as
// fields: font, foreground colour, background colour, paragraph style,
// kerning, underline). An absent field is an absent key.
struct NSAttributes {
  std::shared_ptr<UIFont> font;
  std::shared_ptr<UIColor> foregroundColor;
  std::shared_ptr<UIColor> backgroundColor;
  std::shared_ptr<NSParagraphStyle> paragraphStyle;
  std::optional<double> kern;
  std::optional<int> underlineStyle;

  // The fields set in `other` replace these.
  void merge(const NSAttributes& other);
  bool empty() const;
};

// A text with attributes on ranges of it.
class NSAttributedString : public NSObject {
 public:
  struct Run {
    NSRange range;  // in characters
    NSAttributes attributes;
  };

  NSAttributedString() = default;
  explicit NSAttributedString(std::string text, NSAttributes attributes = {});

  const std::string& string() const { return text_; }
  // Length in characters.
  std::size_t length() const { return length_; }
  // Runs covering the whole text in order (one run per attribute change).
  const std::vector<Run>& runs() const { return runs_; }
  // The attributes at a character index (empty past the end); the run's
  // range when asked.
  NSAttributes attributesAtIndex(std::size_t index, NSRange* effectiveRange = nullptr) const;
  // The paragraph style of the first character, if any.
  std::shared_ptr<NSParagraphStyle> firstParagraphStyle() const;

  std::string description() const override { return text_; }

 protected:
  void applyAttributes(const NSAttributes& attributes, NSRange range, bool replace);
  std::string text_;
  std::size_t length_ = 0;
  std::vector<Run> runs_;
};

class NSMutableAttributedString : public NSAttributedString {
 public:
  using NSAttributedString::NSAttributedString;
  // Adds (merges) attributes on a range (clamped to the text).
  void addAttributes_range(const NSAttributes& attributes, NSRange range);
  // Replaces the attributes of a range.
  void replaceCharactersInRange_withString(NSRange range, const std::string& text);
};
