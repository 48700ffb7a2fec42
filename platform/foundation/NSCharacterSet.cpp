#include "foundation/NSCharacterSet.h"

#include <cstddef>

bool NSCharacterSetIsWhitespaceOrNewline(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// The character at `i` and its length in bytes; a byte that begins no valid
// sequence reads as U+FFFD of length 1.
char32_t decodeAt(const std::string& text, std::size_t i, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[i]);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t count = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3;
    value = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  if (i + count >= text.size()) return 0xFFFD;  // cut short
  for (std::size_t k = 1; k <= count; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    if ((byte & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (byte & 0x3F);
  }
  length = count + 1;
  return value;
}

}  // namespace

std::string NSStringByTrimmingWhitespaceAndNewlines(const std::string& text) {
  // Walk forward once, remembering where the last character that is not
  // white space ends.
  std::size_t start = text.size();
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    const char32_t c = decodeAt(text, i, length);
    if (!NSCharacterSetIsWhitespaceOrNewline(c)) {
      if (start == text.size()) start = i;
      end = i + length;
    }
    i += length;
  }
  if (start == text.size()) return "";
  return text.substr(start, end - start);
}
