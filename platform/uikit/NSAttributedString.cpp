/*
 * Counts UTF-8 text in code points and keeps attributes as an ordered list of runs over code-point
 * ranges. A new string has one run over its text, or none when the text is empty. applyAttributes
 * splits runs at a range's edges and merges or swaps the attributes inside it. Replacing
 * characters rewrites the bytes and shifts the later runs, and the new text takes the attributes
 * of the character before it.
 */
#include "uikit/NSAttributedString.h"

#include <algorithm>

#include "foundation/UTF8.h"

std::size_t NSStringLength(const std::string& text) { return UTF8::count(text); }

std::size_t NSStringByteOffset(const std::string& text, std::size_t index) { return UTF8::byteOffset(text, index); }

NSRange NSRangeOfLastCharacter(const std::string& text) {
  // The offsets are used as byte positions of cursor stops. The second-to-last one is where the
  // last visible character starts, and the bytes before and after it are counted in code points.
  const auto offsets = TextMeasure::cursorOffsets(text);
  if (offsets.size() < 2) return {0, 0};
  const std::string_view view(text);
  const std::size_t start = offsets[offsets.size() - 2];
  return {UTF8::count(view.substr(0, start)), UTF8::count(view.substr(start))};
}

void NSAttributes::merge(const NSAttributes& other) {
  if (other.font) font = other.font;
  if (other.foregroundColor) foregroundColor = other.foregroundColor;
  if (other.backgroundColor) backgroundColor = other.backgroundColor;
  if (other.paragraphStyle) paragraphStyle = other.paragraphStyle;
  // Optional fields are tested for presence, so a kern of 0 in other still overrides this one.
  if (other.kern) kern = other.kern;
  if (other.underlineStyle) underlineStyle = other.underlineStyle;
}

bool NSAttributes::empty() const {
  return !font && !foregroundColor && !backgroundColor && !paragraphStyle && !kern && !underlineStyle;
}

NSAttributedString::NSAttributedString(std::string text, NSAttributes attributes)
    : text_(std::move(text)), length_(NSStringLength(text_)) {
  if (length_ > 0) runs_.push_back({{0, length_}, std::move(attributes)});
}

NSAttributes NSAttributedString::attributesAtIndex(std::size_t index, NSRange* effectiveRange) const {
  for (const auto& run : runs_) {
    if (index >= run.range.location && index < run.range.location + run.range.length) {
      if (effectiveRange) *effectiveRange = run.range;
      return run.attributes;
    }
  }
  // Past the end, or on an empty text, the range is NSNotFound and the attributes are empty.
  if (effectiveRange) *effectiveRange = {NSNotFound, 0};
  return {};
}

std::shared_ptr<NSParagraphStyle> NSAttributedString::firstParagraphStyle() const {
  return runs_.empty() ? nullptr : runs_.front().attributes.paragraphStyle;
}

void NSAttributedString::applyAttributes(const NSAttributes& attributes, NSRange range, bool replace) {
  // A range starting at or past the end changes nothing, and its end is clamped to the length. For
  // example, runs [0,10) A with B applied on {3,4} become [0,3) A, [3,7) A merged with B, and
  // [7,10) A.
  if (range.location >= length_) return;
  const std::size_t end = std::min(length_, range.location + range.length);
  std::vector<Run> result;
  for (const auto& run : runs_) {
    const std::size_t rs = run.range.location, re = rs + run.range.length;
    if (re <= range.location || rs >= end) {
      result.push_back(run);
      continue;
    }
    if (rs < range.location) result.push_back({{rs, range.location - rs}, run.attributes});
    const std::size_t ms = std::max(rs, range.location), me = std::min(re, end);
    NSAttributes changed = replace ? attributes : run.attributes;
    if (!replace) changed.merge(attributes);
    result.push_back({{ms, me - ms}, changed});
    if (re > end) result.push_back({{end, re - end}, run.attributes});
  }
  runs_ = std::move(result);
}

void NSMutableAttributedString::addAttributes_range(const NSAttributes& attributes, NSRange range) {
  applyAttributes(attributes, range, false);
}

void NSMutableAttributedString::replaceCharactersInRange_withString(NSRange range, const std::string& text) {
  if (range.location > length_) return;
  const std::size_t end = std::min(length_, range.location + range.length);
  // Byte offsets and the inherited attributes are taken before the edit changes the text and runs.
  // At location 0 the first character's attributes are inherited.
  const std::size_t b0 = NSStringByteOffset(text_, range.location), b1 = NSStringByteOffset(text_, end);
  const NSAttributes inherited = attributesAtIndex(range.location > 0 ? range.location - 1 : 0);
  text_.replace(b0, b1 - b0, text);
  const std::size_t added = NSStringLength(text);
  const std::size_t removed = end - range.location;
  std::vector<Run> result;
  bool inserted = false;
  for (const auto& run : runs_) {
    const std::size_t rs = run.range.location, re = rs + run.range.length;
    if (re <= range.location) {
      result.push_back(run);
      continue;
    }
    if (!inserted) {
      if (rs < range.location) result.push_back({{rs, range.location - rs}, run.attributes});
      if (added) result.push_back({{range.location, added}, inherited});
      inserted = true;
    }
    if (re > end) {
      const std::size_t keepStart = std::max(rs, end);
      // Runs after the removed span shift by added minus removed. For example, "abcdef" with runs
      // [0,3) A and [3,6) B, replacing {2,2} by "XYZ", gives [0,2) A, [2,5) A and [5,7) B.
      result.push_back({{keepStart - removed + added, re - keepStart}, run.attributes});
    }
  }
  // Appending at the end, or into an empty text, leaves no run past the location, so the new run
  // goes last.
  if (!inserted && added) result.push_back({{range.location, added}, inherited});
  runs_ = std::move(result);
  length_ = length_ - removed + added;
}
