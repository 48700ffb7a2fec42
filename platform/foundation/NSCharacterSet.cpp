/*
 * Classifies code points as white space or line breaks and trims such characters from both ends of
 * UTF-8 text, decoding one character at a time with UTF8::decode.
 */
#include "foundation/NSCharacterSet.h"

#include <cstddef>

#include "foundation/UTF8.h"

bool NSCharacterSetIsWhitespaceOrNewline(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string NSStringByTrimmingWhitespaceAndNewlines(const std::string& text) {
  // Walk forward once, remembering where the last character that is not
  // white space ends.
  std::size_t start = text.size();
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 0;
    const char32_t c = UTF8::decode(text, i, &length);
    if (!NSCharacterSetIsWhitespaceOrNewline(c)) {
      // Only the first kept character sets start; text.size() serves as the not-yet-found mark.
      if (start == text.size()) start = i;
      end = i + length;
    }
    i += length;
  }
  // Empty text or text made only of white space never moves start, so the answer is empty.
  if (start == text.size()) return "";
  return text.substr(start, end - start);
}
